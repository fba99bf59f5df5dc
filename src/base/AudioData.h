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
    // When the first sample was taken, on the monotonic clock in 100-ns
    // units, as a source that knows tells it; -1 when it does not.
    std::int64_t captureTime = -1;
    // The first block of a capture opened anew: its sound does not go on
    // from the block before, however close their times are.
    bool opensCapture = false;
    // The first block after its source was told to hand no sound (it hung,
    // or was unplugged): sound that comes with and right after it, the
    // source held back while it handed nothing.
    bool afterStall = false;
};
