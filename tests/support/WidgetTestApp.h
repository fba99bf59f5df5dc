#pragma once

class QApplication;
class QWidget;

// The one application object of a widget test, made on the first call (off
// screen when there is no display), with the program's application font.
QApplication* ensureWidgetApp();
// Gives the application the font the program starts with, so that texts take
// the room, and screenshots show the screens, as users see them.
void useProgramFont();
// Saves what `widget` shows as <dir>/<name>.png when VANTIRO_SCREENSHOT_DIR
// names a folder, so a person can look at the screen.
void saveScreenshot(QWidget* widget, const char* name);
