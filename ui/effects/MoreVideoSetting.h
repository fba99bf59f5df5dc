#pragma once

#include "ui/effects/store/video_setting_effect.h"

#include "widgets/BasalWidget.h"

class OVButton;
class OVSlider;
class QLabel;
class TitleBar;

// The "Advanced Color Matching" window: six sliders that shift the camera
// picture's colours, each sent out at once while it moves, a reset button
// per slider, one for all, and OK, which (like the close button) hands the
// whole set back and hides the window.
class MoreVideoSetting : public BasalWidget {
    Q_OBJECT
public:
    explicit MoreVideoSetting(QWidget* parent = nullptr);
    ~MoreVideoSetting() override;

    // Moves the sliders (each within its range); UsedConfig is ignored.
    void setMoreSettingData(video_setting_effect values);

signals:
    void HueModiyEffect(int value);
    void SaturationModiyEffect(int value);
    void CyanModiyEffect(int value);
    void MagentaModiyEffect(int value);
    void YellowModiyEffect(int value);
    void eContrastChange(int value);
    void eStateChanged();
    void eSaveMoreSettingData(video_setting_effect values);

public slots:
    void RecoverAllChanged();
    void onChangeHueSlot(int value);
    void onChangeSaturationSlot(int value);
    void onChangeContrastSlot(int value);
    void onChangeCyanSlot(int value);
    void onChangeMagentaSlot(int value);
    void onChangeYellowSlot(int value);
    void onRecoverSlot();
    void saveData();

protected:
    void onEscapeKey() override;

private:
    struct Row {
        QLabel* label;
        OVSlider* slider;
        QLabel* strip;
        OVButton* reset;
    };
    Row makeRow(int y, const char* labelName, const char* text, const char* sliderName, int range,
                const char* stripName, const char* picture, const char* resetName);

    Row m_cyan;
    Row m_magenta;
    Row m_yellow;
    Row m_contrast;
    Row m_saturation;
    Row m_hue;
    OVButton* RecoverAllBtn;
    OVButton* btnSure;
    TitleBar* m_title = nullptr;
};
