#pragma once

#include "app/qtpost/qt_post.h"
#include "app/settings/SettingConfig.h"
#include "app/shell/HalvaneInterface.h"
#include "app/shell/ShellScreens.h"
#include "platform/win32/NamedMutex.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FreshSettings.h"
#include "tests/support/ProgramFrameArea.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/support/WidgetTestApp.h"
#include "ui/mainscreen/CameraMainUI.h"

#include <gtest/gtest.h>

#include <QRgb>

#include <cstdlib>
#include <string>

#include <unistd.h>

inline constexpr int kWaitMs = 20000; // a bound only, so a broken engine cannot hang the run

// Whether a pixel is within 40 of the colour in each channel.
inline bool near(QRgb pixel, int r, int g, int b)
{
    return std::abs(qRed(pixel) - r) <= 40 && std::abs(qGreen(pixel) - g) <= 40 && std::abs(qBlue(pixel) - b) <= 40;
}

// The main screen as the engine holder makes it, on a profile, a frame area
// and a fake V4L2 camera of the test's own.
class EngineScreenTest : public ::testing::Test {
protected:
    // The camera is picked before the engine exists.
    void startEngineScreen(const char* fakeCamera)
    {
        setenv("VANTIRO_V4L2_FAKE", fakeCamera, 1);
        ASSERT_TRUE(programArea);
        freshSettings();
        const std::string versionDir = VANTIRO_VERSION_DIR;
        ASSERT_EQ(ChildProcess::run(versionDir + "/regsvr", {"/s", versionDir + "/libSorvex.so"}), 0);
        qt_post::instance().init();
        ShellScreens::instance().makeMainScreen = []() -> QWidget* { return new CameraMainUI(); };
        holder().init(1);
        screen = qobject_cast<CameraMainUI*>(holder().mainUi().get());
        ASSERT_NE(screen, nullptr);
    }

    void TearDown() override
    {
        // As the program ends: no recorder thread outlives the test.
        holder().end();
        qt_post::instance().shutdown();
        unsetenv("VANTIRO_V4L2_FAKE");
        unsetenv("VANTIRO_SHM_NAME");
    }

    static HalvaneInterface& holder() { return HalvaneInterface::instance(); }

    TempXdgEnv env;
    // The engine's camera filter keeps the frame area it found first.
    bool programArea = ProgramFrameArea::use();
    // A client's connection starts the program; with the instance lock held
    // here that start ends at once.
    NamedMutex instance {"OvVCamRun"};
    QApplication* app = ensureWidgetApp();
    CameraMainUI* screen = nullptr;
};
