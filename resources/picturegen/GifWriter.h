#pragma once

#include <QByteArray>
#include <QImage>

// Encodes a strip of equal frames side by side as a looping animated GIF:
// colours reduced to 3-3-2 bits, fully transparent pixels kept transparent.
// The compressed data uses only literal codes, reset before the code table
// would widen, which every decoder reads.
class GifWriter {
public:
    static QByteArray encode(const QImage& strip, int frames, int delayMs);
};
