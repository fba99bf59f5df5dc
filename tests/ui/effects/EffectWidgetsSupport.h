#pragma once

class QWidget;

// The one application object of the effect widget tests.
void ensureWidgetApp();
// Saves what `widget` shows as <dir>/<name>.png when VANTIRO_SCREENSHOT_DIR
// names a folder, so a person can look at the screen.
void saveScreenshot(QWidget* widget, const char* name);
