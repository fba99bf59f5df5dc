/*
 * Writes a camera's formats as SPA pods and checks the one a link comes back with. enumFormats
 * lays one object per size and pixel format into the caller's storage and returns pointers into
 * it; accept takes a peer's pod apart and builds a buffer layout only when its fields match an
 * offered pair. Both work from the same sizes_ and framesPerSecond_, so what is offered and what
 * is accepted stay in step. Failure shows as an empty vector or an empty layout.
 */
#include "platform/pipewire/VideoFormatOffer.h"

#include <spa/param/format.h>
#include <spa/param/video/raw.h>
#include <spa/pod/builder.h>
#include <spa/pod/parser.h>

#include <algorithm>

namespace {

using Format = VideoBufferLayout::Format;

std::uint32_t videoFormatId(Format format)
{
    return format == Format::I420 ? SPA_VIDEO_FORMAT_I420 : SPA_VIDEO_FORMAT_BGRx;
}

bool buildObject(spa_pod_builder& b, VideoFormatOffer::Size size, Format format, int framesPerSecond)
{
    spa_rectangle rect {std::uint32_t(size.width), std::uint32_t(size.height)};
    spa_fraction rate {std::uint32_t(framesPerSecond), 1};
    spa_pod_frame frame;
    if (spa_pod_builder_push_object(&b, &frame, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat) < 0)
        return false;
    spa_pod_builder_add(&b, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format, SPA_POD_Id(videoFormatId(format)), 0);
    if (format == Format::I420)
        spa_pod_builder_add(&b, SPA_FORMAT_VIDEO_colorMatrix, SPA_POD_Id(SPA_VIDEO_COLOR_MATRIX_BT601),
            SPA_FORMAT_VIDEO_colorRange, SPA_POD_Id(SPA_VIDEO_COLOR_RANGE_16_235), 0);
    spa_pod_builder_add(
        &b, SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&rect), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate), 0);
    // Null when the object did not fit the buffer, which also covers the adds above, whose results
    // go unchecked.
    return spa_pod_builder_pop(&b, &frame) != nullptr;
}

} // namespace

VideoFormatOffer::VideoFormatOffer(std::vector<Size> sizes, int framesPerSecond)
    : sizes_(std::move(sizes))
    , framesPerSecond_(framesPerSecond)
{
}

std::vector<const spa_pod*> VideoFormatOffer::enumFormats(std::vector<std::uint8_t>& storage) const
{
    // Room for 1024 bytes plus 256 for each object: three sizes make six objects and 2560 bytes.
    // The builder is given no way to grow this, so one object that runs over makes the whole offer
    // empty.
    storage.assign(1024 + sizes_.size() * 2 * 256, 0);
    spa_pod_builder b = SPA_POD_BUILDER_INIT(storage.data(), std::uint32_t(storage.size()));
    std::vector<std::uint32_t> offsets;
    for (const Size& size : sizes_) {
        for (Format format : {Format::I420, Format::BGRx}) {
            offsets.push_back(b.state.offset);
            if (!buildObject(b, size, format, framesPerSecond_))
                return {};
        }
    }
    // Taken once everything is written: the builder never moves its buffer.
    std::vector<const spa_pod*> objects;
    for (std::uint32_t offset : offsets)
        objects.push_back(reinterpret_cast<const spa_pod*>(storage.data() + offset));
    return objects;
}

VideoBufferLayout VideoFormatOffer::accept(const spa_pod* format) const
{
    if (!format || !spa_pod_is_object_type(format, SPA_TYPE_OBJECT_Format))
        return {};
    // Read as plain numbers, never into the library's enums: a peer may send
    // any 32-bit id.
    std::uint32_t mediaType = 0, mediaSubtype = 0, pixelFormat = 0;
    // These two are optional and keep UNKNOWN when the peer leaves them out, which the I420 branch
    // lets pass; the five other fields must be there or the parse fails.
    std::uint32_t matrix = SPA_VIDEO_COLOR_MATRIX_UNKNOWN, range = SPA_VIDEO_COLOR_RANGE_UNKNOWN;
    spa_rectangle size {0, 0};
    spa_fraction rate {0, 0};
    if (spa_pod_parse_object(format, SPA_TYPE_OBJECT_Format, nullptr, SPA_FORMAT_mediaType, SPA_POD_Id(&mediaType),
            SPA_FORMAT_mediaSubtype, SPA_POD_Id(&mediaSubtype), SPA_FORMAT_VIDEO_format, SPA_POD_Id(&pixelFormat),
            SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate),
            SPA_FORMAT_VIDEO_colorMatrix, SPA_POD_OPT_Id(&matrix), SPA_FORMAT_VIDEO_colorRange, SPA_POD_OPT_Id(&range))
        < 0)
        return {};
    if (mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
        return {};
    // Compared as written, not as a ratio: with 30 offered, 30/1 passes and 60/2 does not.
    if (rate.num != std::uint32_t(framesPerSecond_) || rate.denom != 1)
        return {};
    Format chosen;
    if (pixelFormat == SPA_VIDEO_FORMAT_I420) {
        chosen = Format::I420;
        if ((matrix != SPA_VIDEO_COLOR_MATRIX_UNKNOWN && matrix != SPA_VIDEO_COLOR_MATRIX_BT601)
            || (range != SPA_VIDEO_COLOR_RANGE_UNKNOWN && range != SPA_VIDEO_COLOR_RANGE_16_235))
            return {};
    } else if (pixelFormat == SPA_VIDEO_FORMAT_BGRx) {
        chosen = Format::BGRx;
    } else {
        return {};
    }
    // The sign checks guard the casts: a listed width of -1 would otherwise become 4294967295 and
    // could match a peer's number. They also make the casts back to int below lossless.
    const bool offered = std::any_of(sizes_.begin(), sizes_.end(), [&](const Size& s) {
        return s.width > 0 && s.height > 0 && std::uint32_t(s.width) == size.width
            && std::uint32_t(s.height) == size.height;
    });
    if (!offered)
        return {};
    return VideoBufferLayout::of(chosen, int(size.width), int(size.height));
}
