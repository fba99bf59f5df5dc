#pragma once

class QApplication;
class QWidget;

// The one application object of a widget test, made on the first call (off
// screen when there is no display).
QApplication* ensureWidgetApp();
// Saves what `widget` shows as <dir>/<name>.png when VANTIRO_SCREENSHOT_DIR
// names a folder, so a person can look at the screen.
void saveScreenshot(QWidget* widget, const char* name);
