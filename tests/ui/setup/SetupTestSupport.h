#pragma once

#include "app/shell/OvelaCameraApp.h"
#include "tests/support/WidgetTestApp.h"
#include "ui/setup/SetupEngine.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <vector>

class OvelaSetup;

// The main screen's confirm box as the settings dialog sees it: answers
// through eIsAgree(bool); keeps the texts it was given.
class TestConfirmTip : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    QStringList texts;

signals:
    void eIsAgree(bool agreed);
};

// A window that passes a confirmed language change on, as the main screen does.
class TestParentScreen : public QWidget {
    Q_OBJECT
signals:
    void eLanguageChgClose();
};

// Records what the dialog asks of the engine; lists the devices it is given.
class RecordingEngine : public SetupEngine {
public:
    std::vector<int> frameRates;
    int logo = -1;
    std::vector<Device> mics;
    std::vector<Device> speakers;
    QStringList captureDevices;
    int testCaptures = 0;
    int stops = 0;
    int micLevel = -1;
    int playerLevel = -1;

    void setFrameRate(int fps) override { frameRates.push_back(fps); }
    void setLogoPosition(int corner) override { logo = corner; }
    std::vector<Device> microphones() override { return mics; }
    std::vector<Device> loudspeakers() override { return speakers; }
    bool setCaptureDevice(const QString& name) override
    {
        captureDevices << name;
        return true;
    }
    void startTestCapture() override { ++testCaptures; }
    void endTestCapture() override { ++stops; }
    void setTestSoundInLevel(int) override { }
    void setTestSoundOutLevel(int) override { }
    int soundInWaves() override { return 0; }
    int soundOutWaves() override { return 0; }
    void setMicrophoneLevel(int level) override { micLevel = level; }
    void setPlayerLevel(int level) override { playerLevel = level; }
};

// The program's application object with the font the program starts with.
class ProgramApp : public OvelaCameraApp {
public:
    ProgramApp(int& argc, char** argv)
        : OvelaCameraApp(argc, argv)
    {
        useProgramFont();
    }
};

// The value the settings file holds under `key` ("group/name").
QVariant storedValue(const QString& key);

// Closes the dialog with its title bar's close button and waits until it
// is gone.
void closeDialog(OvelaSetup* dialog);
