#pragma once

class QWidget;

// The widget application every case of these tests runs in (offscreen
// without a display).
void ensureMainScreenApp();
// Saves a picture of the widget into $VANTIRO_SCREENSHOT_DIR when set.
void saveScreenshot(QWidget* widget, const char* name);
// Closes the next modal box that comes up, once the event loop runs.
void closeNextModalBox();
