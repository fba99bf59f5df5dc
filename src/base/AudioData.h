#pragma once

#include <QBuffer>

#include <cstdint>

// One block of PCM sound as a source delivers it.
struct AudioData {
    QBuffer pcm;
    std::int16_t channels = 0;
    std::int16_t bitsPerSample = 0;
    std::int32_t sampleRate = 0;
    std::int32_t sourceType = -1;
};
