/*
 * Keeps one encoded picture and its details in the block behind d, which the getters and setters
 * reach directly, without a lock.
 */
#include "src/recorder/video_frame.h"

#include <boost/make_shared.hpp>

video_frame::video_frame()
    : d(boost::make_shared<impl>())
{
}

std::int64_t video_frame::timestamp() const
{
    return d->timestamp;
}

void video_frame::setTimestamp(std::int64_t timestamp)
{
    d->timestamp = timestamp;
}

void video_frame::setData(const void* source, int length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(source);
    // A null source or a length of 0 or less empties the frame; otherwise the bytes are copied, so
    // the caller's buffer may go afterwards. Pointers taken earlier from data() may no longer be
    // valid.
    if (!bytes || length <= 0)
        d->data.clear();
    else
        d->data.assign(bytes, bytes + length);
}

const std::uint8_t* video_frame::data() const
{
    return d->data.data();
}

int video_frame::size() const
{
    return int(d->data.size());
}

void video_frame::setFrameFlag(int flag)
{
    d->frameFlag = std::uint8_t(flag);
}

int video_frame::frameFlag() const
{
    return d->frameFlag;
}

void video_frame::setWidth(int width)
{
    d->width = width;
}

int video_frame::width() const
{
    return d->width;
}

void video_frame::setHeight(int height)
{
    d->height = height;
}

int video_frame::height() const
{
    return d->height;
}
