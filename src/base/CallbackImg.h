#pragma once

#include <cstdint>
#include <string>

// A processed frame scaled for the GUI preview: 32-bit pixels B, G, R, A,
// rows bottom-up like the frame, and the size sent to the virtual camera.
struct CallbackImg {
    std::string pixels;
    std::int32_t previewWidth = 0;
    std::int32_t previewHeight = 0;
    std::int32_t outputWidth = 0;
    std::int32_t outputHeight = 0;
};
