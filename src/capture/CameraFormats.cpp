/*
 * Names media subtypes, groups a camera's capabilities by subtype and picks positions in the
 * resulting lists. addCapability builds the list in the order the capabilities come in, and the
 * two index functions return positions within one entry's sizes, so that order must not change
 * while an index is in use. All functions are free of state; the list belongs to the caller.
 */
#include "src/capture/CameraFormats.h"

#include <cstdlib>

namespace CameraFormats {

namespace {

// Packs the four characters into the first GUID field, first character lowest, before the tail
// that FOURCC subtypes share: "YUY2" gives 0x32595559. The array length of 5 counts the closing
// zero, so only four-character literals compile.
constexpr GUID fourccSubtype(const char (&code)[5])
{
    const std::uint32_t d1 = static_cast<std::uint8_t>(code[0]) | static_cast<std::uint8_t>(code[1]) << 8
        | static_cast<std::uint8_t>(code[2]) << 16
        | static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[3])) << 24;
    return GUID {d1, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

// These RGB subtypes differ in their first field alone.
constexpr GUID rgbSubtype(std::uint32_t d1)
{
    return GUID {d1, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
}

struct NamedSubtype {
    const char* name;
    GUID subtype;
};

// Compared in this order; the first match names the subtype.
const NamedSubtype kNames[] = {
    {"CLPL", fourccSubtype("CLPL")},
    {"YUYV", fourccSubtype("YUYV")},
    {"IYUV", fourccSubtype("IYUV")},
    {"YVU9", fourccSubtype("YVU9")},
    {"Y411", fourccSubtype("Y411")},
    {"Y41P", fourccSubtype("Y41P")},
    {"YUY2", fourccSubtype("YUY2")},
    {"UYVY", fourccSubtype("UYVY")},
    {"Y211", fourccSubtype("Y211")},
    {"YV12", fourccSubtype("YV12")},
    {"CLJR", fourccSubtype("CLJR")},
    {"IF09", fourccSubtype("IF09")},
    {"CPLA", fourccSubtype("CPLA")},
    {"MJPG", fourccSubtype("MJPG")},
    {"TVMJ", fourccSubtype("TVMJ")},
    {"WAKE", fourccSubtype("WAKE")},
    {"CFCC", fourccSubtype("CFCC")},
    {"IJPG", fourccSubtype("IJPG")},
    {"Plum", fourccSubtype("Plum")},
    {"DVCS", fourccSubtype("DVCS")},
    {"DVSD", fourccSubtype("DVSD")},
    {"MDVF", fourccSubtype("MDVF")},
    {"RGB1", rgbSubtype(0xE436EB78)},
    {"RGB4", rgbSubtype(0xE436EB79)},
    {"RGB8", rgbSubtype(0xE436EB7A)},
    {"RGB565", rgbSubtype(0xE436EB7B)},
    {"RGB555", rgbSubtype(0xE436EB7C)},
    {"RGB24", rgbSubtype(0xE436EB7D)},
    {"RGB32", rgbSubtype(0xE436EB7E)},
    {"ARGB1555", GUID {0x297C55AF, 0xE209, 0x4CB3, {0xB7, 0x57, 0xC7, 0x6D, 0x6B, 0x9C, 0x88, 0xA8}}},
    {"ARGB4444", GUID {0x6E6415E6, 0x5C24, 0x425F, {0x93, 0xCD, 0x80, 0x10, 0x2B, 0x3D, 0x1C, 0xCA}}},
    {"ARGB32", GUID {0x773C9AC0, 0x3274, 0x11D0, {0xB7, 0x24, 0x00, 0xAA, 0x00, 0x6C, 0x1A, 0x01}}},
    {"AYUV", fourccSubtype("AYUV")},
    {"AI44", fourccSubtype("AI44")},
    {"IA44", fourccSubtype("IA44")},
};

} // namespace

// Subtypes outside the table share the name "Unknown" but still get separate list entries, because
// grouping compares the GUID and not the name.
std::string formatName(const GUID& subtype)
{
    for (const auto& entry : kNames)
        if (entry.subtype == subtype)
            return entry.name;
    return "Unknown";
}

// The result points into the list and is invalid once addCapability makes the vector grow.
const RealCamera::DeviceFormat* findFormat(const FormatList& formats, const GUID& subtype)
{
    for (const auto& format : formats)
        if (format.subtype == subtype)
            return &format;
    return nullptr;
}

void addCapability(FormatList& formats, const GUID& subtype, int width, int height)
{
    const QSize size(width, std::abs(height));
    for (auto& format : formats) {
        if (format.subtype == subtype) {
            // Repeated sizes are kept, so positions match the order of the calls.
            format.sizes.push_back(size);
            return;
        }
    }
    formats.push_back({formatName(subtype), subtype, {size}});
}

int automaticIndex(const FormatList& formats, const GUID& chosenSubtype, int defaultWidth, int defaultHeight)
{
    if (defaultWidth <= 0 || defaultHeight <= 0 || formats.empty())
        return -1;
    // GUID_NULL stands for no choice made; it falls back to the first entry just as an absent
    // subtype does.
    const RealCamera::DeviceFormat* format = chosenSubtype == GUID_NULL ? nullptr : findFormat(formats, chosenSubtype);
    if (!format)
        format = &formats.front();
    int best = -1;
    // Starting below every positive ratio lets the first usable size win, whichever side of 1 it
    // lies on.
    float bestRatio = 0.0f;
    for (int i = 0; i < static_cast<int>(format->sizes.size()); ++i) {
        const float rw = static_cast<float>(format->sizes[i].width()) / static_cast<float>(defaultWidth);
        const float rh = static_cast<float>(format->sizes[i].height()) / static_cast<float>(defaultHeight);
        // The larger ratio ranks the size. For a default of 640x480, the sizes 320x240, 1280x720
        // and 800x600 rank 0.5, 2.0 and 1.25; each replaces the one before, and index 2 is
        // returned.
        const float r = rw >= rh ? rw : rh;
        if (r == 1.0f)
            return i;
        // Prefer the smallest size that covers the default size; only without
        // one, the largest that falls short of it.
        const bool better = r > 1.0f ? (bestRatio < 1.0f || bestRatio > r) : (bestRatio < 1.0f && bestRatio < r);
        if (better) {
            best = i;
            bestRatio = r;
        }
    }
    return best;
}

// There is no fall-back to the first entry here, and a result of 0 can mean either a match at the
// front or no match.
int connectedIndex(const FormatList& formats, const GUID& chosenSubtype, int width, int height)
{
    if (const auto* format = findFormat(formats, chosenSubtype))
        for (int i = 0; i < static_cast<int>(format->sizes.size()); ++i)
            if (format->sizes[i] == QSize(width, height))
                return i;
    return 0;
}

long valueWithinRange(long wanted, long minimum, long maximum, long defaultValue)
{
    // Both limits are allowed values: in 0 to 255 with default 128, 255 stays and 300 becomes 128.
    return wanted < minimum || wanted > maximum ? defaultValue : wanted;
}

} // namespace CameraFormats
