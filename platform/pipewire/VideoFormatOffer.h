#pragma once

#include "platform/pipewire/VideoBufferLayout.h"

#include <cstdint>
#include <vector>

struct spa_pod;

// The formats a camera node offers its consumers: every size in I420 and in
// BGRx at one rate, one format object per pair, so that a consumer sees the
// exact pairs (a rectangle enum would read as every width with every
// height). I420 says it is BT.601 studio range: without it, consumers read
// frames taller than 576 lines as BT.709 and shift greens and reds.
// The format a link settles on comes from outside the program; only one
// that is exactly one of these pairs is taken.
class VideoFormatOffer {
public:
    struct Size {
        int width;
        int height;
    };

    VideoFormatOffer(std::vector<Size> sizes, int framesPerSecond);

    const std::vector<Size>& sizes() const { return sizes_; }
    int framesPerSecond() const { return framesPerSecond_; }

    // The EnumFormat objects, written into `storage`; they stay valid while
    // it is neither changed nor moved. Empty when they do not fit.
    std::vector<const spa_pod*> enumFormats(std::vector<std::uint8_t>& storage) const;

    // The buffer layout of a Format that is one of the offered pairs: video,
    // raw, I420 or BGRx, an offered size, the offered rate (and for I420 no
    // other colour matrix or range than the offered ones). Anything else,
    // also a value left open as a choice, gives an empty layout (size 0).
    VideoBufferLayout accept(const spa_pod* format) const;

private:
    std::vector<Size> sizes_;
    int framesPerSecond_;
};
