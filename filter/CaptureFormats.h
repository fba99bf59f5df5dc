#pragma once

#include "platform/dshow/CMediaType.h"
#include "filter/FrameFitter.h"

// The camera's fixed frame sizes and the media types built from them.
class CaptureFormats {
public:
    static constexpr int kCount = 15;
    static constexpr REFERENCE_TIME kFrameTime = 333333; // 30 frames a second
    static constexpr REFERENCE_TIME kMaxFrameTime = 1000000;
    static constexpr int kDefaultIndex = 2; // 640 × 480
    // The pin's work buffers hold 3840 × 2160 pixels.
    static constexpr long kMaxPixels = 3840L * 2160;
    static constexpr long kMaxSide = 3840;

    struct Size {
        int width;
        int height;
    };
    static Size size(int index);

    // RGB24, 30 frames a second, bottom-up, fixed-size samples.
    static CMediaType mediaType(int index);
    // Rewrites `type` (a copy of the current type) as the capability of
    // `width` × `height`, as GetStreamCaps describes it.
    static void rewriteAsCapability(CMediaType& type, int width, int height);
    static void fillCaps(VIDEO_STREAM_CONFIG_CAPS& caps, int width, int height);

    // The output a type asks for, by its bitmap header; None for anything
    // the pin cannot serve.
    static FrameFitter::Format outputFormat(const AM_MEDIA_TYPE& type);
    static const VIDEOINFOHEADER* videoInfo(const AM_MEDIA_TYPE& type);

    // True when the pin can serve the type: a video-info block, RGB24, RGB32
    // or I420 (subtype and header agreeing) and a size the work buffers hold.
    static bool servable(const AM_MEDIA_TYPE& type);

    // The size to ask the engine for: halved until it fits the shared
    // pixel room.
    static Size engineSize(int width, int height);
};
