#pragma once

#include <QPointer>
#include <QWidget>

class ChannelMicroValueTip;
class OVSlider;
class QTimer;
class ToolButtonSlider;

// The small volume popup: a vertical 0..100 slider above a mute button. It
// closes itself once the pointer is outside it and shows the level in
// percent beside the slider while the user drags.
class ChannelMicroSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPollMs = 200;
    static constexpr int kTipMs = 400;

    explicit ChannelMicroSlider(QWidget* parent = nullptr);
    ~ChannelMicroSlider() override;

    void setRange(int minimum, int maximum);
    void setValue(int value);
    int value() const;
    void setVoiceOn(bool on);
    void popup();

    OVSlider* verticalSlider() const { return m_slider; }
    ToolButtonSlider* voiceButton() const { return m_btnvoice; }
    ChannelMicroValueTip* valueTip() const;
    bool popupTimerRunning() const { return m_popupTimer != nullptr; }

    // The mute button's tool tips.
    static QString turnOffText();
    static QString turnOnText();

signals:
    void sliderValueChanged(int value);
    void iconStateChange(bool muted);
    void eMircoVolumeBottomWidgetState(bool shown);

public slots:
    void hideWidget();
    void hideTipWidget();
    void sliderMove(int value);
    void onBtnclicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setupUi();

    OVSlider* m_slider = nullptr;
    ToolButtonSlider* m_btnvoice = nullptr;
    QTimer* m_popupTimer = nullptr;
    QPointer<ChannelMicroValueTip> m_tip; // lives in the parent, which may delete it first
    QTimer* m_tipTimer = nullptr;
};
