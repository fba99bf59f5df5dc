#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

// The one application object of the kit's tests (on the X server when one
// is there, else off screen).
void ensureKitApp();

// A frame of a resource picture of `frames` equal frames side by side.
QImage pictureFrame(const QString& path, int frames, int index);

// What a widget paints, as straight ARGB pixels (a hidden window's own
// background left out).
QImage grabImage(QWidget* widget);

// Whether `area` of `shot` shows `expected` pixel for pixel (within a small
// tolerance for blending).
bool sameRegion(const QImage& shot, const QRect& area, const QImage& expected);
