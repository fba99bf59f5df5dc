/*
 * Keeps an AAC buffer with its kind and time in a shared block, so that copies of a frame are one
 * state: a time set through one shows in the others.
 */
#include "src/recorder/audio_frame.h"

#include "src/recorder/CComBuf.h"

#include <boost/make_shared.hpp>

audio_frame::audio_frame(
    const std::uint16_t kind, const std::int64_t timestamp, const boost::shared_ptr<CComBuf>& buffer)
    : d(boost::make_shared<impl>())
{
    d->buffer = buffer;
    d->kind = kind;
    d->timestamp = timestamp;
    // Without a buffer the size is 0, and data() gives null.
    d->size = buffer ? buffer->GetSize() : 0;
}

std::int64_t audio_frame::timestamp() const
{
    return d->timestamp;
}

void audio_frame::setTimestamp(std::int64_t timestamp)
{
    d->timestamp = timestamp;
}

void* audio_frame::data() const
{
    return d->buffer ? d->buffer->GetData() : nullptr;
}

int audio_frame::size() const
{
    return d->size;
}

std::uint16_t audio_frame::kind() const
{
    return d->kind;
}
