#pragma once

// What a camera program receives from the program, and the standby picture
// it receives while no source delivers: helpers the journeys share that
// compare it with the screen and with recordings.
#include "filter/FrameDelivery.h"
#include "tests/journeys/support/JourneyProgram.h"

#include <QImage>

#include <cstring>
#include <string>
#include <vector>

namespace client_picture {

// The standby picture as a camera program receives it, upright.
inline QImage standbyPicture(int width, int height)
{
    std::vector<std::uint8_t> bottomUp(std::size_t(width) * height * 4);
    FrameDelivery(nullptr).fill(bottomUp.data(), bottomUp.size(), width, height, FrameFitter::Format::Rgb32);
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.scanLine(y), bottomUp.data() + std::size_t(height - 1 - y) * width * 4, width * 4);
    return picture;
}

// The mean luma (BT.601, limited range) of the standby picture at a
// recording's size, as a decoder gives it for the recording's pictures.
inline double standbyLuma(int width, int height)
{
    const QImage picture = standbyPicture(width, height);
    double sum = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            sum += 16 + (65.481 * qRed(p) + 128.553 * qGreen(p) + 24.966 * qBlue(p)) / 255;
        }
    return sum / (double(picture.width()) * picture.height());
}

inline bool samePicture(const QImage& a, const QImage& b)
{
    if (a.isNull() || a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); y += 7)
        for (int x = 0; x < a.width(); x += 7)
            if (!nearColour(a.pixel(x, y), qRed(b.pixel(x, y)), qGreen(b.pixel(x, y)), qBlue(b.pixel(x, y)), 2))
                return false;
    return true;
}

// The last of a few pictures a camera program (vcam-probe) receives now.
inline QImage clientPicture(const JourneyProgram& program)
{
    static int run = 0;
    const std::string out = program.profile().root() + "/client-" + std::to_string(++run);
    if (program.runTool("vcam-probe", {"--size", "1280x720", "--format", "RGB32", "--frames", "3", "--out", out}) != 0)
        return {};
    return QImage(QString::fromStdString(out + "/frame-0002.png"));
}

} // namespace client_picture
