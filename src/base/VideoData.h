#pragma once

#include <QImage>

#include <cstdint>

// One video frame from a source. The picture is 32-bit ARGB with its rows
// bottom-up: the first row in memory is the bottom row as clients show it.
// Where a frame comes from. Frames carry it as a plain 32-bit number, the
// record's layout.
enum SourceType : std::int32_t {
    kSourceWebcam = 0,
    kSourceMediaFile = 1,
    kSourceCapture = 2, // a screen region, the full screen or a window
    kSourcePictures = 3,
};

struct VideoData {
    QImage image;
    // 100-ns units; the screen and window sources give milliseconds. A
    // played file's pictures give the moment they belong to on the file's
    // own clock, read on the capture clock.
    std::int64_t sampleTime = -1;
    // Milliseconds; a record carrying one has no picture and only moves the
    // pipeline's lyric clock.
    std::int64_t lyricTime = -1;
    std::int32_t reserved = 0;
    // A SourceType; -1 until a producer stamps it.
    std::int32_t sourceType = -1;
    // The producer's performance-counter reading in 100-ns units.
    std::int64_t captureTime = -1;
};
