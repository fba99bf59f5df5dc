/*
 * Owns a fixed-size texture and a framebuffer attached to it, and moves pixels between them and
 * memory as 4-byte BGRA. The constructor makes both objects and records in complete_ whether they
 * can be drawn into. The other methods change OpenGL bindings: upload() and bind() leave the
 * texture bound, bindAsTarget() leaves the framebuffer bound.
 */
#include "platform/gpu/GlTexture.h"

namespace ov::gpu {

GlTexture::GlTexture(const GlFunctions& gl, int width, int height)
    : gl_(gl)
    , width_(width)
    , height_(height)
{
    gl_.GenTextures(1, &texture_);
    gl_.BindTexture(GL_TEXTURE_2D, texture_);
    // Only level 0 exists, and the default minifying filter expects mipmaps, without which the
    // texture could not be sampled.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The null pointer reserves storage only; the contents are undefined until an upload or a
    // draw.
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl_.GenFramebuffers(1, &framebuffer_);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    complete_ = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && gl_.GetError() == GL_NO_ERROR;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

GlTexture::~GlTexture()
{
    gl_.DeleteFramebuffers(1, &framebuffer_);
    gl_.DeleteTextures(1, &texture_);
}

void GlTexture::upload(const uint8_t* pixels, int stride)
{
    gl_.BindTexture(GL_TEXTURE_2D, texture_);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row length is in pixels, so a stride of 7680 bytes becomes 1920; the stride must be a
    // multiple of 4. It goes back to 0 afterwards because the setting is context-wide.
    gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, stride / 4);
    gl_.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GlTexture::bind(GLuint unit) const
{
    gl_.ActiveTexture(GL_TEXTURE0 + unit);
    gl_.BindTexture(GL_TEXTURE_2D, texture_);
}

void GlTexture::bindAsTarget() const
{
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_.Viewport(0, 0, width_, height_);
}

void GlTexture::readBack(uint8_t* pixels, int stride) const
{
    // Binding only the read side leaves the current draw target in place.
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl_.ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_.PixelStorei(GL_PACK_ROW_LENGTH, stride / 4);
    gl_.ReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    gl_.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

} // namespace ov::gpu
