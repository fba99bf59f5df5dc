/*
 * Embeds two bitmap files in read-only data at assembly time and returns a pointer and length for
 * the one an id selects. The bytes are static, so a caller reads them in place and never frees
 * them.
 */
#include "filter/SplashResource.h"

// The bitmaps are linked in as they came from the build's painter.
asm(".section .rodata\n"
    ".balign 16\n"
    ".hidden ov_splash_105_begin\n"
    "ov_splash_105_begin:\n"
    ".incbin \"" OV_SPLASH_105 "\"\n"
    ".hidden ov_splash_105_end\n"
    "ov_splash_105_end:\n"
    ".balign 16\n"
    ".hidden ov_splash_108_begin\n"
    "ov_splash_108_begin:\n"
    ".incbin \"" OV_SPLASH_108 "\"\n"
    ".hidden ov_splash_108_end\n"
    "ov_splash_108_end:\n"
    ".previous\n");

extern "C" {
extern const std::uint8_t ov_splash_105_begin[];
extern const std::uint8_t ov_splash_105_end[];
extern const std::uint8_t ov_splash_108_begin[];
extern const std::uint8_t ov_splash_108_end[];
}

SplashResource::Bytes SplashResource::find(int id)
{
    switch (id) {
    case kLandscape:
        // The end label comes before the next .balign, so alignment padding is not counted in the
        // size.
        return {ov_splash_105_begin, std::size_t(ov_splash_105_end - ov_splash_105_begin)};
    case kPortrait:
        return {ov_splash_108_begin, std::size_t(ov_splash_108_end - ov_splash_108_begin)};
    default:
        return {nullptr, 0};
    }
}
