#pragma once

#include "ui/setup/SetupEngine.h"
#include "widgets/BasalWidget.h"

#include <vector>

class OVButton;
class OVComboBox;
class LevelMeterSlider;
class QLabel;
class QTimer;
class SettingConfig;

// The sound page of the settings dialog: the microphone and the loudspeaker
// with their volumes, and the microphone's level on both volume sliders
// while the dialog's test capture plays it back. OK stores the choice,
// Cancel (or the close button) puts back what was stored; either way the
// page deletes itself and says so.
class soundsetupwidget : public BasalWidget {
    Q_OBJECT
public:
    explicit soundsetupwidget(QWidget* parent = nullptr);
    ~soundsetupwidget() override;

    void loadMicDevices();
    void loadSpeakerDevices();
    // Esc is Cancel, as in every dialog of the program.
    void onEscapeKey() override;

signals:
    void micDeviceChanged(const QString& device);
    void audioDeviceChanged(const QString& device);
    void sglSoundWidgetDeleted();

public slots:
    void micDeviceIndexChanged(int index);
    void audioDeviceIndexChanged(int index);
    void microphoneValueChanged(int value);
    void soundValueChanged(int value);
    void settingOK();
    void settingCancel();
    void sltLevelTimeout();

private:
    void setupForm();
    // Lists the devices; the stored one, when listed, is chosen, else the
    // first, which is stored only when none was.
    void loadDevices(OVComboBox* list, const std::vector<SetupEngine::Device>& devices, const QString& stored,
        void (SettingConfig::*store)(const QString&));
    bool hasChanges() const;
    void closePage();

public:
    OVComboBox* soundset_cbx = nullptr;
    LevelMeterSlider* slider_mic = nullptr;
    OVComboBox* soundset_cbx_2 = nullptr;
    LevelMeterSlider* slider_loudspeaker = nullptr;
    OVButton* soundsetoktbn = nullptr;
    OVButton* soundcanceltbn = nullptr;

private:
    int m_micVolume = -1;
    int m_loudspeakerVolume = -1;
    QTimer* m_levelTimer = nullptr;
    // Whether the user chose an item after loading: only then does a stored
    // device that is not plugged in now give way to another one.
    bool m_loading = false;
    bool m_micChosen = false;
    bool m_speakerChosen = false;
    bool m_closed = false;
};
