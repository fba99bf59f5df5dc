#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

class QWidget;

// The one application object of the panels' tests (off screen when no display is given).
void ensurePanelApp();
// Saves a grab of the widget when VANTIRO_SCREENSHOT_DIR is set.
void savePanelScreenshot(QWidget* widget, const char* name);
// A resource picture's frame k of n side by side, as ARGB32.
QImage resourceFrame(const QString& path, int frame, int frames);
// The share of the overlay's opaque pixels found unchanged in the canvas at `at`.
double overlayMatch(const QImage& canvas, QPoint at, const QImage& overlay);
