#pragma once

#include <QImage>

#include <cstdint>

// One video frame from a source. The picture is 32-bit ARGB with its rows
// bottom-up: the first row in memory is the bottom row as clients show it.
struct VideoData {
    QImage image;
    // 100-ns units; the screen and window sources give milliseconds.
    std::int64_t sampleTime = -1;
    // Milliseconds; a record carrying one has no picture and only moves the
    // pipeline's lyric clock.
    std::int64_t lyricTime = -1;
    std::int32_t reserved = 0;
    // 0 webcam, 1 media file, 2 screen or window capture, 3 still pictures.
    std::int32_t sourceType = -1;
    // The producer's performance-counter reading in 100-ns units.
    std::int64_t captureTime = -1;
};
