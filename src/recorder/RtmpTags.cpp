/*
 * Builds the message bodies of a live push in FLV form: the metadata, the two codec configurations
 * and the short prefixes that go before a picture or a sound frame. The metadata and the prefixes
 * are written into room the caller provides, with no size check here, while the configurations
 * come back as vectors. Numbers of several bytes go out high byte first.
 */
#include "src/recorder/RtmpTags.h"

#include <cstring>

namespace RtmpTags {

namespace {

// Writes a two-byte length and the text without its final zero, and returns the place after it.
// The caller puts the type byte, since property names carry none.
std::uint8_t* putString(std::uint8_t* p, const char* text)
{
    const std::size_t n = std::strlen(text);
    *p++ = std::uint8_t(n >> 8);
    *p++ = std::uint8_t(n);
    std::memcpy(p, text, n);
    return p + n;
}

std::uint8_t* putNumber(std::uint8_t* p, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    *p++ = 0x00; // AMF0 number
    for (int shift = 56; shift >= 0; shift -= 8)
        *p++ = std::uint8_t(bits >> shift);
    return p;
}

constexpr std::uint8_t kAmfString = 0x02;
constexpr std::uint8_t kAmfObject = 0x03;
constexpr std::uint8_t kAmfObjectEnd = 0x09;
constexpr double kNominalFrameRate = 10.0;

} // namespace

// `out` must have room for kMetadataSize bytes: 16 and 13 for the two names, 1 to open the object,
// 16, 17, 20 and 21 for the properties, 3 to close it, 107 together.
void metadata(std::uint8_t* out, unsigned width, unsigned height)
{
    std::uint8_t* p = out;
    *p++ = kAmfString;
    p = putString(p, "@setDataFrame");
    *p++ = kAmfString;
    p = putString(p, "onMetaData");
    *p++ = kAmfObject;
    p = putString(p, "width");
    p = putNumber(p, double(width));
    p = putString(p, "height");
    p = putNumber(p, double(height));
    p = putString(p, "framerate");
    p = putNumber(p, kNominalFrameRate);
    p = putString(p, "videocodecid");
    *p++ = kAmfString;
    p = putString(p, "avc1");
    *p++ = 0;
    *p++ = 0;
    *p++ = kAmfObjectEnd;
}

std::vector<std::uint8_t> avcSequenceHeader(
    const std::uint8_t* sps, int spsLength, const std::uint8_t* pps, int ppsLength)
{
    std::vector<std::uint8_t> out;
    // Bytes 1 to 3 of the SPS are read below, so a shorter one gives an empty vector, which the
    // caller has to check for.
    if (spsLength < 4 || ppsLength <= 0)
        return out;
    out.reserve(std::size_t(16 + spsLength + ppsLength));
    out.insert(out.end(), {0x17, 0x00, 0x00, 0x00, 0x00, 0x01, sps[1], sps[2], sps[3], 0xFF, 0xE1});
    out.push_back(std::uint8_t(spsLength >> 8));
    out.push_back(std::uint8_t(spsLength));
    out.insert(out.end(), sps, sps + spsLength);
    out.push_back(0x01);
    out.push_back(std::uint8_t(ppsLength >> 8));
    out.push_back(std::uint8_t(ppsLength));
    out.insert(out.end(), pps, pps + ppsLength);
    return out;
}

void videoHeader(std::uint8_t* out, bool key)
{
    out[0] = key ? 0x17 : 0x27;
    out[1] = 0x01;
    out[2] = out[3] = out[4] = 0x00;
}

std::vector<std::uint8_t> aacSequenceHeader()
{
    std::vector<std::uint8_t> out {0xAF, 0x00};
    out.insert(out.end(), std::begin(kAacConfig), std::end(kAacConfig));
    return out;
}

void audioHeader(std::uint8_t* out)
{
    out[0] = 0xAF;
    out[1] = 0x01;
}

} // namespace RtmpTags
