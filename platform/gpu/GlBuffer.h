/*
 * Declares an owning handle for a GL buffer that the processor can fill and read back and shaders
 * can reach by binding index.
 */
#pragma once

#include "platform/gpu/GlFunctions.h"

#include <cstddef>

namespace ov::gpu {

// A shader storage buffer of packed 32-bit pixels (or any words).
class GlBuffer {
public:
    GlBuffer(const GlFunctions& gl, size_t bytes);
    ~GlBuffer();
    GlBuffer(const GlBuffer&) = delete;
    GlBuffer& operator=(const GlBuffer&) = delete;

    GLuint id() const { return buffer_; }
    size_t size() const { return bytes_; }
    void write(const void* data, size_t bytes, size_t offset = 0);
    void read(void* data, size_t bytes, size_t offset = 0) const;
    void copyFrom(const GlBuffer& source);
    void bindStorage(GLuint index) const;
    void bindUniform(GLuint index) const;

private:
    // Held by reference, so the function table must outlive the buffer, whose destructor still
    // calls through it.
    const GlFunctions& gl_;
    GLuint buffer_ = 0;
    size_t bytes_;
};

} // namespace ov::gpu
