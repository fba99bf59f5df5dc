/*
 * Wraps one GL buffer object of fixed size, created in the constructor and deleted in the
 * destructor. Every method calls GL directly, so the owning context must be current throughout,
 * destruction included.
 */
#include "platform/gpu/GlBuffer.h"

namespace ov::gpu {

GlBuffer::GlBuffer(const GlFunctions& gl, size_t bytes)
    : gl_(gl)
    , bytes_(bytes)
{
    gl_.GenBuffers(1, &buffer_);
    gl_.BindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    // Null data reserves the storage but leaves its contents undefined until something writes
    // them.
    gl_.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_COPY);
}

GlBuffer::~GlBuffer()
{
    gl_.DeleteBuffers(1, &buffer_);
}

void GlBuffer::write(const void* data, size_t bytes, size_t offset)
{
    gl_.BindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    gl_.BufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
}

void GlBuffer::read(void* data, size_t bytes, size_t offset) const
{
    gl_.BindBuffer(GL_COPY_READ_BUFFER, buffer_);
    gl_.GetBufferSubData(GL_COPY_READ_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
}

void GlBuffer::copyFrom(const GlBuffer& source)
{
    gl_.BindBuffer(GL_COPY_READ_BUFFER, source.buffer_);
    gl_.BindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    // Copies the smaller of the two sizes: 1024 bytes into a 4096-byte buffer leave the last 3072
    // unchanged.
    gl_.CopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0,
        static_cast<GLsizeiptr>(bytes_ < source.bytes_ ? bytes_ : source.bytes_));
}

void GlBuffer::bindStorage(GLuint index) const
{
    gl_.BindBufferBase(GL_SHADER_STORAGE_BUFFER, index, buffer_);
}

void GlBuffer::bindUniform(GLuint index) const
{
    gl_.BindBufferBase(GL_UNIFORM_BUFFER, index, buffer_);
}

} // namespace ov::gpu
