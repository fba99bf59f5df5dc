#pragma once

#include "tests/support/WidgetTestApp.h"

#include <QImage>
#include <QPoint>
#include <QString>

class QWidget;

// A resource picture's frame k of n side by side, as ARGB32.
QImage resourceFrame(const QString& path, int frame, int frames);
// The share of the overlay's opaque pixels found unchanged in the canvas at `at`.
double overlayMatch(const QImage& canvas, QPoint at, const QImage& overlay);
