#pragma once

#include <cstdint>

// The format of PCM sound as the mixer and the converter describe it.
struct SoundFormat {
    std::int16_t channels = 0;
    std::int16_t bits = 0; // bits per sample
    std::int32_t rate = 0; // samples per second per channel

    friend bool operator==(const SoundFormat&, const SoundFormat&) = default;
};
