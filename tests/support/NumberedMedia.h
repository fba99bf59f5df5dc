#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Pictures that carry their own number and a sound that marks every second,
// for tests that follow each picture and the sound through a recording or a
// push, and the reader that gets both back out of a media file.
namespace numbered_media {

constexpr int kRate = 32000; // the mixer's sound
constexpr int kBeepMs = 100;
constexpr int kBeepHz = 1000;

// The number (0 to 1023) is a row of blocks across the middle of the
// picture, so that it reads the same way up and upside down; a flash makes
// the rest of the picture white, else it is dark.
QImage picture(QSize size, int number, bool flash);
// The number a decoded picture's luma carries; -1 when it cannot be read.
int readNumber(const std::uint8_t* luma, int stride, int width, int height);

// Stereo 16-bit samples from sample `first` on: a beep in the first
// kBeepMs of every second of the sound, silence between.
std::vector<std::int16_t> tone(std::int64_t first, int count);

// Writes an MP4 clip of those pictures (H.264, `perSecond` a second, picture
// n numbered n and flashing at each whole second) and that sound (AAC); false
// when it cannot. A `grain` above 0 puts noise of that many levels either
// way on everything but the number's band, new in every picture, as a
// camera's sensor does: a picture as hard to encode as a real one.
bool writeClip(const std::string& path, QSize size, int seconds, int perSecond, int grain = 0);

} // namespace numbered_media

// A media file decoded as a player does (edit lists applied).
struct DecodedMedia {
    struct Picture {
        double time;
        double luma; // mean of the whole picture
        int number; // numbered_media::readNumber
    };
    std::vector<Picture> pictures;
    std::vector<double> soundPacketTimes; // as the container stores them, in file order
    std::vector<std::pair<double, float>> sound; // (time, first channel)
    double duration = 0;
    double soundSeconds() const { return sound.empty() ? 0 : sound.back().first - sound.front().first; }

    // Times of the pictures brighter than `level`.
    std::vector<double> flashes(double level = 128) const;
    // Where each beep starts: the first loud sample after at least `quiet`
    // seconds without one.
    std::vector<double> beepOnsets(float loud = 0.1f, double quiet = 0.3) const;
    // The longest stretch of silence (no sample above `loud`) in the sound.
    double longestSilence(float loud = 0.02f) const;
};

DecodedMedia decodeMedia(const std::string& path);
