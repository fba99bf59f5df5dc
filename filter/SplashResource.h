#pragma once

#include <cstddef>
#include <cstdint>

// The module's two splash bitmap resources, as drawn at build time: a
// 40-byte bitmap header followed by 24-bit rows (stored bottom-up, the
// picture upside down).
class SplashResource {
public:
    static constexpr int kLandscape = 105; // 640 × 480
    static constexpr int kPortrait = 108; // 360 × 640

    struct Bytes {
        const std::uint8_t* data;
        std::size_t size;
    };
    // Empty for an unknown id.
    static Bytes find(int id);
};
