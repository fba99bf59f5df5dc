/*
 * Replaces the shell's main-screen maker with one that calls the former maker and gives the
 * resulting camera screen its tab panel, wired to that screen's capture start and stop.
 */
#include "ui/panels/TabPanelHooks.h"

#include "ui/panels/CameraSubMainScreen.h"

#include "app/shell/ShellScreens.h"
#include "ui/mainscreen/CameraMainUI.h"

void registerTabPanelHooks()
{
    ShellScreens& screens = ShellScreens::instance();
    // Copied before the replacement: a lambda reading the member when called would call itself
    // without end.
    auto makeScreen = screens.makeMainScreen;
    screens.makeMainScreen = [makeScreen]() -> QWidget* {
        QWidget* made = makeScreen ? makeScreen() : nullptr;
        auto* screen = qobject_cast<CameraMainUI*>(made);
        // No screen, or one of another type, is handed back unchanged.
        if (!screen)
            return made;
        // The panel fills the screen's panel area and asks the screen for
        // its capture source.
        CameraSubMainScreen::Parts parts;
        parts.captureControl.startScreenCapture = [screen](int kind, bool force) {
            screen->startScreenCapture(kind, force);
        };
        parts.captureControl.stopScreenCapture = [screen] { screen->stopScreenCapture(); };
        screen->setTabPanel(new CameraSubMainScreen(screen, parts));
        return screen;
    };
}
