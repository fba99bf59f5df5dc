#pragma once

#include <QWidget>

class MessageTipWidget;
class OVButton;
class OVComboBox;
class OVLineEdit;
class QLabel;
class QTimer;

// The Live page of the main screen's tab panel: bit rate, output size and
// server address of the live push, one toggle button that starts and stops
// it, and the push's duration once the recorder reports it running. The
// three inputs are saved whenever they change.
class PushDataStream : public QWidget {
    Q_OBJECT
public:
    explicit PushDataStream(QWidget* parent = nullptr);
    ~PushDataStream() override;

    // The recorder's answer to a start, on the GUI thread: 0 started,
    // 1 failed to start, 2 sending failed during the push, 3 failed to start
    // because the server asks for a login, 4 failed to start because the
    // rtmps:// server's certificate is not trusted, 5 the address is too
    // long, 6 the server refused the stream key, 7 the address carries a
    // login in front of its host, 8 a blank or control character stands in
    // front of its path, 9 it names an IPv6 address.
    void onPushResult(int result);

    // Read back by the tab panel and by tests.
    OVButton* startButton() const { return btnStartPush; }
    OVLineEdit* codeRateEdit() const { return leCodeRate; }
    OVLineEdit* streamUrlEdit() const { return leStreamUrl; }
    OVComboBox* resolutionBox() const { return cbxResolution; }
    QLabel* timeLabel() const { return lbTimeShow; }
    QTimer* timer() const { return durationTimer; }
    MessageTipWidget* tip() const { return failTip; }

signals:
    void ePushStreamState(bool pushing);

public slots:
    void onStartPushStream();
    void onSaveData();
    void onUpdateTime();

private:
    void buildForm();
    void loadStoredValues();
    void startPush();
    void stopPush();
    void setInputsEnabled(bool enabled);
    void showFailTip(const QString& text);

    QLabel* lbPush = nullptr;
    QLabel* lbLine = nullptr;
    QLabel* lbCodeRate = nullptr;
    OVLineEdit* leCodeRate = nullptr;
    QLabel* lbResolution = nullptr;
    OVComboBox* cbxResolution = nullptr;
    QLabel* lbStreamUrl = nullptr;
    OVLineEdit* leStreamUrl = nullptr;
    QLabel* lbTime = nullptr;
    QLabel* lbTimeShow = nullptr;
    OVButton* btnStartPush = nullptr;

    int pushSeconds = 0;
    QTimer* durationTimer = nullptr;
    MessageTipWidget* failTip = nullptr;
};
