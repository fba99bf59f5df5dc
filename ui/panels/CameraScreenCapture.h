#pragma once

#include <QWidget>

#include <functional>

class OVButton;
class QButtonGroup;
class QLabel;

// The Capture tab: picks what the screen capture records (0 the whole
// display, 1 one window, 2 an area) and starts or stops it through the main
// camera screen, which owns the source and stores the kind.
class CameraScreenCapture : public QWidget {
    Q_OBJECT
public:
    // The main camera screen's two operations the page calls.
    struct Control {
        std::function<void(int kind, bool force)> startScreenCapture;
        std::function<void()> stopScreenCapture;
    };

    // Without a control the page reaches the application's main camera screen.
    explicit CameraScreenCapture(QWidget* parent = nullptr, Control control = {});
    ~CameraScreenCapture() override;

    // Checks or unchecks the start button; starts and stops nothing.
    void setStartChecked(bool checked);
    int currentKind() const { return m_kind; }

    QButtonGroup* bigButtons() const { return m_bigGroup; }
    QButtonGroup* smallButtons() const { return m_smallGroup; }
    OVButton* startButton() const { return startBtn; }

public slots:
    void onGroupBtnClicked(int id);
    void onGroupRadioBtnClicked(int id);
    void onStartBtnClicked();

private:
    void buildForm();
    void initCaptureType();
    void changeCaptureType();
    static Control applicationControl();

    Control m_control;
    int m_kind = 2;
    QButtonGroup* m_bigGroup = nullptr;
    QButtonGroup* m_smallGroup = nullptr;
    QLabel* lbNumOne = nullptr;
    QLabel* lbNumTwo = nullptr;
    QLabel* lbNumThree = nullptr;
    OVButton* screenpushBtn = nullptr;
    OVButton* widgetpushBtn = nullptr;
    OVButton* areapushBtn = nullptr;
    QLabel* lab_display = nullptr;
    QLabel* lab_window = nullptr;
    QLabel* lab_area = nullptr;
    QLabel* lab_display_rec = nullptr;
    QLabel* lab_window_rec = nullptr;
    QLabel* lab_area_rec = nullptr;
    OVButton* btnScreen = nullptr;
    OVButton* btnWidget = nullptr;
    OVButton* btnArea = nullptr;
    OVButton* startBtn = nullptr;
};
