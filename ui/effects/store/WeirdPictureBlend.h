#pragma once

#include <QImage>

// Combines the pictures of the applied weird effects into one overlay
// picture: each channel (alpha too) moves toward the new picture by the new
// pixel's alpha, c = (c * 256 + (n - c) * a) >> 8.
class WeirdPictureBlend {
public:
    // Blends `picture` over `combined` where both pictures have pixels; the
    // rest of `combined` stays. A null picture changes nothing. Downloaded
    // packages decide the sizes, so no size is assumed.
    static void blendOver(QImage& combined, const QImage& picture);
    // The first loadable picture as it is, each further one blended over it.
    static QImage combine(const QVector<QString>& paths);
};
