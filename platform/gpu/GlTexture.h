#pragma once

#include "platform/gpu/GlFunctions.h"

#include <cstdint>

namespace ov::gpu {

// An RGBA8 texture that takes and gives pictures whose bytes in memory are
// blue, green, red, alpha, with a framebuffer so it can be drawn into.
class GlTexture {
public:
    GlTexture(const GlFunctions& gl, int width, int height);
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    bool complete() const { return complete_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // stride in bytes between rows of `pixels`
    void upload(const uint8_t* pixels, int stride);
    void bind(GLuint unit) const;
    // Makes this texture the target of draws, viewport covering it.
    void bindAsTarget() const;
    void readBack(uint8_t* pixels, int stride) const;

private:
    const GlFunctions& gl_;
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
    int width_;
    int height_;
    bool complete_ = false;
};

} // namespace ov::gpu
