/*
 * Turns an index into a fixed table of frame sizes into RGB24 media types, and judges media types
 * handed in. mediaType() and rewriteAsCapability() differ in where the format block comes from but
 * fill it through the same helper. In the other direction videoInfo() checks the block first, and
 * outputFormat() and servable() read the bitmap header through it. Nothing here keeps state
 * between calls.
 */
#include "filter/CaptureFormats.h"

#include "platform/shm/SharedFrameArea.h"

#include <cstring>

namespace {

// The position in this table is the index callers pass, so reordering it changes what
// kDefaultIndex means: entry 2 must stay 640 × 480.
constexpr CaptureFormats::Size kSizes[CaptureFormats::kCount] = {
    {1024, 768},
    {800, 600},
    {640, 480},
    {320, 240},
    {480, 360},
    {400, 300},
    {720, 405},
    {720, 1280},
    {360, 640},
    {540, 960},
    {1080, 1920},
    {1280, 720},
    {1920, 1080},
    {640, 360},
    {1024, 576},
};

// Sets just the fields named here; the rest of the block keeps what it held, so fresh memory has
// to be cleared first.
void fillVideoInfo(VIDEOINFOHEADER& info, int width, int height)
{
    info.rcSource = RECT {};
    info.rcTarget = RECT {};
    // The product is 32-bit unsigned. The largest area servable() accepts still fits: 3840 × 2160
    // × 480 = 3,981,312,000, below 2^32.
    info.dwBitRate = DWORD(width) * DWORD(height) * 480;
    info.AvgTimePerFrame = CaptureFormats::kFrameTime;
    BITMAPINFOHEADER& bmi = info.bmiHeader;
    bmi.biSize = sizeof(BITMAPINFOHEADER);
    bmi.biWidth = width;
    bmi.biHeight = height;
    bmi.biPlanes = 1;
    bmi.biBitCount = 24;
    bmi.biCompression = BI_RGB;
    // Worked out from the width, height and bit count, so those must be set before it: 640 × 480
    // gives 921,600 bytes.
    bmi.biSizeImage = GetBitmapSize(&bmi);
    bmi.biClrImportant = 0;
}

} // namespace

CaptureFormats::Size CaptureFormats::size(int index)
{
    return (index >= 0 && index < kCount) ? kSizes[index] : Size {0, 0};
}

CMediaType CaptureFormats::mediaType(int index)
{
    // An index outside the table still builds a type, for a 0 × 0 picture.
    const Size s = size(index);
    CMediaType type;
    type.SetType(&MEDIATYPE_Video);
    type.SetSubtype(&MEDIASUBTYPE_RGB24);
    type.SetFormatType(&FORMAT_VideoInfo);
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    // Without memory the type goes back with no format block, which videoInfo() answers with null.
    if (info) {
        std::memset(info, 0, sizeof *info);
        fillVideoInfo(*info, s.width, s.height);
        type.SetTemporalCompression(FALSE);
        type.SetSampleSize(info->bmiHeader.biSizeImage);
    }
    return type;
}

void CaptureFormats::rewriteAsCapability(CMediaType& type, int width, int height)
{
    type.SetType(&MEDIATYPE_Video);
    type.SetSubtype(&MEDIASUBTYPE_RGB24);
    type.SetFormatType(&FORMAT_VideoInfo);
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.ReallocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    if (!info)
        return;
    fillVideoInfo(*info, width, height);
    type.SetTemporalCompression(FALSE);
    // Set by hand because SetSampleSize() would mark the samples as fixed in size.
    type.bFixedSizeSamples = FALSE;
    type.lSampleSize = info->bmiHeader.biSizeImage;
}

void CaptureFormats::fillCaps(VIDEO_STREAM_CONFIG_CAPS& caps, int width, int height)
{
    const SIZE s {width, height};
    caps.guid = FORMAT_VideoInfo;
    caps.VideoStandard = 0;
    // Smallest and largest are the same size, so there is no range to step through and the
    // granularities below are zero.
    caps.InputSize = caps.MinCroppingSize = caps.MaxCroppingSize = s;
    caps.MinOutputSize = caps.MaxOutputSize = s;
    caps.CropGranularityX = caps.CropGranularityY = caps.CropAlignX = caps.CropAlignY = 0;
    caps.OutputGranularityX = caps.OutputGranularityY = 0;
    caps.StretchTapsX = caps.StretchTapsY = caps.ShrinkTapsX = caps.ShrinkTapsY = 0;
    caps.MinFrameInterval = kFrameTime;
    caps.MaxFrameInterval = kMaxFrameTime;
}

const VIDEOINFOHEADER* CaptureFormats::videoInfo(const AM_MEDIA_TYPE& type)
{
    if (type.formattype != FORMAT_VideoInfo || !type.pbFormat || type.cbFormat < sizeof(VIDEOINFOHEADER))
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
}

FrameFitter::Format CaptureFormats::outputFormat(const AM_MEDIA_TYPE& type)
{
    const VIDEOINFOHEADER* info = videoInfo(type);
    if (!info)
        return FrameFitter::Format::None;
    const GUID subtype = GetBitmapSubtype(&info->bmiHeader);
    if (subtype == MEDIASUBTYPE_RGB32)
        return FrameFitter::Format::Rgb32;
    if (subtype == MEDIASUBTYPE_RGB24)
        return FrameFitter::Format::Rgb24;
    if (subtype == MEDIASUBTYPE_I420)
        return FrameFitter::Format::I420;
    return FrameFitter::Format::None;
}

bool CaptureFormats::servable(const AM_MEDIA_TYPE& type)
{
    const VIDEOINFOHEADER* info = videoInfo(type);
    if (!info || type.majortype != MEDIATYPE_Video)
        return false;
    if (type.subtype != MEDIASUBTYPE_RGB24 && type.subtype != MEDIASUBTYPE_RGB32 && type.subtype != MEDIASUBTYPE_I420)
        return false;
    // outputFormat() goes by the header alone, so a subtype that contradicts its header is caught
    // here.
    if (GetBitmapSubtype(&info->bmiHeader) != type.subtype || outputFormat(type) == FrameFitter::Format::None)
        return false;
    const long w = info->bmiHeader.biWidth, h = info->bmiHeader.biHeight;
    // A bitmap row is padded to 4 bytes; the sample is filled with packed
    // rows, so an RGB24 width whose rows would need padding (641 × 481) is
    // refused rather than delivered skewed. Every offered size has none.
    if (type.subtype == MEDIASUBTYPE_RGB24 && (w * 3) % 4 != 0)
        return false;
    // The sides are checked before the product, which keeps it small. The area is a limit of its
    // own: 3000 × 3000 passes both sides but exceeds 8,294,400 pixels. A negative height, meaning
    // top-down rows, is refused.
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

CaptureFormats::Size CaptureFormats::engineSize(int width, int height)
{
    const long room = long(SharedFrameArea::kMaxWidth) * SharedFrameArea::kMaxHeight;
    // Halving both sides together keeps the aspect ratio except for rounding: 405 rows become 202.
    while (long(width) * height > room) {
        width /= 2;
        height /= 2;
    }
    return {width, height};
}
