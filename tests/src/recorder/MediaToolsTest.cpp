#include "src/recorder/AvcNalTools.h"
#include "src/recorder/CCodec_FdkaacEnc.h"
#include "src/recorder/CComBuf.h"
#include "src/recorder/EncivoLibrary.h"
#include "src/recorder/RecordImpl.h"
#include "platform/aac/FdkAac.h"
#include "src/recorder/LibRtmp.h"
#include "picture/I420Converter.h"
#include "src/recorder/RtmpAddress.h"
#include "src/recorder/RtmpPublisherImpl.h"
#include "src/recorder/RtmpTags.h"
#include "src/recorder/audio_frame.h"
#include "src/recorder/video_frame.h"
#include "tests/support/LogCapture.h"

#include <librtmp/rtmp.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes prefixed(const Bytes& input, unsigned capacity = 1024)
{
    Bytes out(capacity);
    unsigned length = 99;
    EXPECT_TRUE(AvcNalTools::toLengthPrefixed(input.data(), int(input.size()), out.data(), capacity, &length));
    out.resize(length);
    return out;
}

// One block of the mixer (8192 bytes, stereo at 32 kHz) of a 440 Hz tone.
std::vector<std::int16_t> mixerBlockOfTone()
{
    std::vector<std::int16_t> tone(4096);
    for (std::size_t i = 0; i < tone.size() / 2; ++i)
        tone[2 * i] = tone[2 * i + 1] = std::int16_t(8000 * std::sin(2 * M_PI * 440 * double(i) / 32000));
    return tone;
}

} // namespace

TEST(AvcNalTools, StartCodeSearchFindsFourByteCodesWholeAndMissesOneEndingTheRange)
{
    struct Case {
        Bytes bytes;
        int expected; // offset, or -1 for end
    } cases[] = {
        {{0x00, 0x00, 0x00, 0x01, 0x65}, 0},
        {{0xAA, 0x00, 0x00, 0x01, 0x65}, 1},
        {{0xAA, 0xBB, 0x00, 0x00, 0x01, 0x65}, 2},
        {{0xAA, 0xBB, 0xCC, 0xDD, 0xEE}, -1},
        {{0xAA, 0x00, 0x00, 0x01}, -1}, // the 01 is the last byte
        {{0x00, 0x00, 0x01}, -1},
        {{}, -1},
    };
    for (const auto& c : cases) {
        const auto* begin = c.bytes.data();
        const auto* end = begin + c.bytes.size();
        const auto* found = AvcNalTools::findStartCode(begin, end);
        EXPECT_EQ(found == end ? -1 : int(found - begin), c.expected) << c.bytes.size();
    }
}

TEST(AvcNalTools, LengthPrefixingAndParameterSets)
{
    const Bytes stream {0x00, 0x00, 0x00, 0x01, 0x67, 0xAA, 0x00, 0x00, 0x01, 0x68, 0xBB, 0x00, 0x00, 0x01, 0x65, 0xCC};
    const Bytes expected {0, 0, 0, 2, 0x67, 0xAA, 0, 0, 0, 2, 0x68, 0xBB, 0, 0, 0, 2, 0x65, 0xCC};
    EXPECT_EQ(prefixed(stream), expected);

    Bytes out(64);
    unsigned length = 0;
    std::uint8_t sps[8] = {}, pps[8] = {};
    int spsLength = 0, ppsLength = 0;
    bool idr = false;
    ASSERT_TRUE(AvcNalTools::splitAvcFrame(
        stream.data(), int(stream.size()), out.data(), 64, &length, sps, &spsLength, pps, &ppsLength, 8, &idr));
    EXPECT_EQ(length, 18u);
    EXPECT_EQ(Bytes(sps, sps + spsLength), (Bytes {0x67, 0xAA}));
    EXPECT_EQ(Bytes(pps, pps + ppsLength), (Bytes {0x68, 0xBB}));
    EXPECT_TRUE(idr);
}

TEST(AvcNalTools, EdgeFormsOfTheByteStream)
{
    struct Case {
        const char* what;
        Bytes in;
        Bytes out;
    } cases[] = {
        {"no start code", {0x65, 0x88, 0x84, 0x00}, {}},
        {"bytes before the first start code dropped", {0xEE, 0xEE, 0x00, 0x00, 0x01, 0x41, 0x9A, 0x10},
            {0, 0, 0, 3, 0x41, 0x9A, 0x10}},
        {"three-byte code grows by one", {0x00, 0x00, 0x01, 0x41, 0x01, 0x02}, {0, 0, 0, 3, 0x41, 0x01, 0x02}},
        {"zeros before the next code belong to it", {0, 0, 1, 0x09, 0x10, 0, 0, 0, 0, 1, 0x41, 0x55, 0x66},
            {0, 0, 0, 2, 0x09, 0x10, 0, 0, 0, 3, 0x41, 0x55, 0x66}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prefixed(c.in), c.out) << c.what;
}

TEST(AvcNalTools, OutputAndParameterSetsNeverRunPastTheirBuffers)
{
    Bytes stream {0, 0, 0, 1, 0x67};
    stream.insert(stream.end(), 40, 0x11);
    stream.insert(stream.end(), {0, 0, 1, 0x68, 0x22});
    Bytes small(16, 0xEE);
    unsigned length = 5;
    EXPECT_FALSE(AvcNalTools::toLengthPrefixed(stream.data(), int(stream.size()), small.data(), 16, &length));
    EXPECT_EQ(length, 0u);

    Bytes out(128);
    std::uint8_t sps[8], pps[8];
    int spsLength = 0, ppsLength = 0;
    bool idr = false;
    ASSERT_TRUE(AvcNalTools::splitAvcFrame(
        stream.data(), int(stream.size()), out.data(), 128, &length, sps, &spsLength, pps, &ppsLength, 8, &idr));
    EXPECT_EQ(spsLength, 0) << "a 41-byte set does not fit 8 bytes";
    EXPECT_EQ(ppsLength, 2);
    EXPECT_FALSE(idr);
}

TEST(MediaFrames, BuffersAndFrameKinds)
{
    CComBuf empty(0);
    EXPECT_NE(empty.GetData(), nullptr);
    EXPECT_EQ(empty.GetSize(), 0);

    auto buffer = boost::make_shared<CComBuf>(3);
    buffer->Write("abc", 3, 0);
    boost::shared_ptr<av_frame> sound = boost::make_shared<audio_frame>(0, 1234, buffer);
    auto picture = boost::make_shared<video_frame>();
    picture->setData("\x00\x00\x01\x65", 4);
    picture->setFrameFlag(0x101);
    boost::shared_ptr<av_frame> asBase = picture;
    EXPECT_TRUE(sound->hasAudio());
    EXPECT_FALSE(sound->hasVideo());
    EXPECT_EQ(sound->timestamp(), 1234);
    EXPECT_TRUE(asBase->hasVideo());
    EXPECT_FALSE(asBase->hasAudio());
    EXPECT_EQ(picture->frameFlag(), 1) << "only the low byte is kept";
    EXPECT_EQ(picture->size(), 4);
}

TEST(ColourConversion, ReferenceColours)
{
    struct Case {
        std::uint8_t r, g, b;
        int y, cb, cr;
    } cases[] = {
        {0, 0, 0, 16, 128, 128},
        {255, 255, 255, 234, 128, 128},
        {255, 0, 0, 81, 90, 239},
        {0, 255, 0, 144, 54, 34},
        {0, 0, 255, 40, 239, 109},
        {128, 128, 128, 125, 128, 128},
        {0, 0, 2, 16, 128, 127},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> pixels;
        for (int i = 0; i < 16; ++i)
            pixels.insert(pixels.end(), {c.b, c.g, c.r, 0xFF});
        std::vector<std::uint8_t> out(24, 0);
        I420Converter::convert(pixels.data(), 4, 4, 16, out.data(), out.size());
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(out[i], c.y) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        for (int i = 16; i < 20; ++i)
            EXPECT_EQ(out[i], c.cb) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        for (int i = 20; i < 24; ++i)
            EXPECT_EQ(out[i], c.cr) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST(ColourConversion, FlipPutsTheLastSourceRowFirstAndChromaAveragesBlocks)
{
    // 4 x 4, source row 0 white, the rest black; flipped, the white row is last.
    std::vector<std::uint8_t> pixels(4 * 4 * 4, 0);
    for (int x = 0; x < 4; ++x)
        for (int k = 0; k < 3; ++k)
            pixels[std::size_t(x) * 4 + k] = 255;
    std::vector<std::uint8_t> out(24);
    I420Converter::convert(pixels.data(), 4, 4, 16, out.data(), out.size());
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out[std::size_t(row) * 4 + x], row == 3 ? 234 : 16) << row;

    // A 2 x 2 block of two white and two black pixels.
    std::vector<std::uint8_t> block {255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 0};
    std::vector<std::uint8_t> small(6);
    I420Converter::convert(block.data(), 2, 2, 8, small.data(), small.size());
    EXPECT_EQ(small[4], 128);
    EXPECT_EQ(small[5], 128);
}

TEST(ColourConversion, WholePictureMatchesThePerPixelFormula)
{
    // A noisy 1280 x 720 picture (rows bottom-up, as the recorder's canvas
    // holds them) against the formula computed pixel by pixel, chroma from
    // the four values of each block. The recorder converts as the camera's
    // clients get their pictures: each table entry is the single-precision
    // product of i x 256 and the coefficient, cut toward zero. The picture
    // is converted twice so that nothing left from one call changes the next.
    const int w = 1280, h = 720;
    std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
    std::uint32_t state = 12345;
    for (auto& byte : pixels) {
        state = state * 1664525u + 1013904223u;
        byte = std::uint8_t(state >> 24);
    }
    const auto entry = [](int i, float k) { return std::int32_t(float(i * 256) * k); };
    const auto pixel = [&](int row, int x) { return &pixels[(std::size_t(h - 1 - row) * w + x) * 4]; };
    std::vector<std::uint8_t> out(std::size_t(w) * h * 3 / 2);
    for (int pass = 0; pass < 2; ++pass)
        I420Converter::convert(pixels.data(), w, h, w * 4, out.data(), out.size());
    int wrong = 0;
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = pixel(row, x);
            const int y = (entry(p[2], 65.481f) + entry(p[1], 128.553f) + entry(p[0], 24.966f) + 1048576) >> 16;
            wrong += out[std::size_t(row) * w + x] != std::uint8_t(y);
        }
    for (int j = 0; j < h / 2; ++j)
        for (int k = 0; k < w / 2; ++k) {
            int cb = 0, cr = 0;
            for (int c = 0; c < 4; ++c) {
                const std::uint8_t* p = pixel(2 * j + c / 2, 2 * k + c % 2);
                cb += (entry(p[0], 112.0f) - entry(p[2], 37.797f) - entry(p[1], 74.203f) + 8388608) >> 16;
                cr += (entry(p[2], 112.0f) - entry(p[1], 93.786f) - entry(p[0], 18.214f) + 8388608) >> 16;
            }
            const std::size_t at = std::size_t(j) * (w / 2) + k;
            wrong += out[std::size_t(w) * h + at] != std::uint8_t(cb >> 2);
            wrong += out[std::size_t(w) * h * 5 / 4 + at] != std::uint8_t(cr >> 2);
        }
    EXPECT_EQ(wrong, 0);
}

TEST(RtmpTags, MetadataLayoutFor640x480)
{
    Bytes body(RtmpTags::kMetadataSize, 0xEE);
    RtmpTags::metadata(body.data(), 640, 480);
    const std::string text(body.begin(), body.end());
    struct Field {
        int offset;
        Bytes bytes;
    } fields[] = {
        {0, {0x02, 0x00, 0x0D, '@', 's', 'e', 't', 'D', 'a', 't', 'a', 'F', 'r', 'a', 'm', 'e'}},
        {16, {0x02, 0x00, 0x0A, 'o', 'n', 'M', 'e', 't', 'a', 'D', 'a', 't', 'a'}},
        {29, {0x03, 0x00, 0x05, 'w', 'i', 'd', 't', 'h', 0x00, 0x40, 0x84, 0, 0, 0, 0, 0, 0}},
        {46, {0x00, 0x06, 'h', 'e', 'i', 'g', 'h', 't', 0x00, 0x40, 0x7E, 0, 0, 0, 0, 0, 0}},
        {63, {0x00, 0x09, 'f', 'r', 'a', 'm', 'e', 'r', 'a', 't', 'e', 0x00, 0x40, 0x24, 0, 0, 0, 0, 0, 0}},
        {83,
            {0x00, 0x0C, 'v', 'i', 'd', 'e', 'o', 'c', 'o', 'd', 'e', 'c', 'i', 'd', 0x02, 0x00, 0x04, 'a', 'v', 'c',
                '1'}},
        {104, {0x00, 0x00, 0x09}},
    };
    for (const auto& f : fields)
        EXPECT_EQ(Bytes(body.begin() + f.offset, body.begin() + f.offset + long(f.bytes.size())), f.bytes) << f.offset;
}

TEST(RtmpTags, SequenceHeadersAndFrameHeaders)
{
    const Bytes sps {0x67, 0x4D, 0x40, 0x1E, 0xAB};
    const Bytes pps {0x68, 0xEE, 0x3C};
    const Bytes avc = RtmpTags::avcSequenceHeader(sps.data(), int(sps.size()), pps.data(), int(pps.size()));
    const Bytes expected {0x17, 0x00, 0x00, 0x00, 0x00, 0x01, 0x4D, 0x40, 0x1E, 0xFF, 0xE1, 0x00, 0x05, 0x67, 0x4D,
        0x40, 0x1E, 0xAB, 0x01, 0x00, 0x03, 0x68, 0xEE, 0x3C};
    EXPECT_EQ(avc, expected);
    EXPECT_EQ(avc.size(), 16 + sps.size() + pps.size());

    std::uint8_t header[5];
    RtmpTags::videoHeader(header, true);
    EXPECT_EQ(Bytes(header, header + 5), (Bytes {0x17, 0x01, 0, 0, 0}));
    RtmpTags::videoHeader(header, false);
    EXPECT_EQ(Bytes(header, header + 5), (Bytes {0x27, 0x01, 0, 0, 0}));
    RtmpTags::audioHeader(header);
    EXPECT_EQ(Bytes(header, header + 2), (Bytes {0xAF, 0x01}));
    const Bytes aac = RtmpTags::aacSequenceHeader();
    EXPECT_EQ(Bytes(aac.begin(), aac.begin() + 2), (Bytes {0xAF, 0x00}));
}

TEST(RtmpTags, AacConfigurationIsTheOneTheEncoderReports)
{
    HANDLE_AACENCODER handle = nullptr;
    ASSERT_EQ(aacEncOpen(&handle, 7, 2), AACENC_OK);
    aacEncoder_SetParam(handle, AACENC_AOT, 29);
    aacEncoder_SetParam(handle, AACENC_SAMPLERATE, 32000);
    aacEncoder_SetParam(handle, AACENC_CHANNELMODE, 2);
    aacEncoder_SetParam(handle, AACENC_BITRATEMODE, 1);
    ASSERT_EQ(aacEncEncode(handle, nullptr, nullptr, nullptr, nullptr), AACENC_OK);
    AACENC_InfoStruct info;
    ASSERT_EQ(aacEncInfo(handle, &info), AACENC_OK);
    EXPECT_EQ(Bytes(info.confBuf, info.confBuf + info.confSize),
        Bytes(std::begin(RtmpTags::kAacConfig), std::end(RtmpTags::kAacConfig)));
    EXPECT_EQ(info.frameLength, 1024u);
    aacEncClose(&handle);
}

TEST(AacEncoder, BlocksShorterThanAFrameAreKeptAndAMixerBlockGivesEveryFrame)
{
    CCodec_FdkaacEnc aac;
    ASSERT_TRUE(aac.Open(32000, 2, 64000));
    // A 440 Hz tone in 8192-byte blocks, as the mixer hands them.
    const std::vector<std::int16_t> tone = mixerBlockOfTone();
    std::uint8_t out[3072];
    EXPECT_EQ(aac.Encode(tone.data(), 1000, out, sizeof out), 0) << "less than a frame";

    int frames = 0;
    for (int block = 0; block < 8; ++block) {
        int n = aac.Encode(tone.data(), 8192, out, sizeof out);
        while (n > 0) {
            ++frames;
            n = aac.Encode(nullptr, 0, out, sizeof out);
        }
    }
    // 8 blocks of 2048 sample frames plus the short start make 16 whole
    // frames; the encoder's look-ahead holds at most one back, nothing is
    // dropped.
    EXPECT_GE(frames, 15);
    EXPECT_LE(frames, 16);
}

// The encoder's closing words ("[aac @ 0x...] Qavg: ...", at the end of every
// recording and push) go to the program's log, not to the terminal.
TEST(AacEncoder, ItsMessagesGoToTheLogAndNotToTheTerminal)
{
    LogCapture log;
    testing::internal::CaptureStderr();
    {
        CCodec_FdkaacEnc aac;
        ASSERT_TRUE(aac.Open(32000, 2, 64000));
        const std::vector<std::int16_t> tone = mixerBlockOfTone();
        std::uint8_t out[3072];
        for (int block = 0; block < 8; ++block)
            for (int n = aac.Encode(tone.data(), 8192, out, sizeof out); n > 0;)
                n = aac.Encode(nullptr, 0, out, sizeof out);
    }
    const std::string terminal = testing::internal::GetCapturedStderr();
    EXPECT_EQ(terminal.find("Qavg"), std::string::npos) << terminal;
    EXPECT_TRUE(log.contains("libav: [aac @ 0x")) << "the encoder said nothing into the log";
    EXPECT_TRUE(log.contains("Qavg"));
}

TEST(RtmpAddress, StreamKeysAndCredentialsAreMaskedInLogs)
{
    struct Case {
        const char* url;
        const char* masked;
    } cases[] = {
        {"rtmp://live.example.com/app/sk_12345", "rtmp://live.example.com/app/***"},
        {"rtmp://live.example.com:1935/live/key?token=abc", "rtmp://live.example.com:1935/live/***"},
        {"rtmp://user:pass@host/app/key", "rtmp://***@host/app/***"},
        {"rtmp://host/app?secret=1", "rtmp://host/app?***"},
        {"rtmp://host/app/key live=1 pubUser=a pubPasswd=b", "rtmp://host/app/*** ***"},
        {"rtmp://host", "rtmp://host"},
        {"", ""},
        // A query or fragment straight after the host is masked as well.
        {"rtmp://host?streamkey=SECRET", "rtmp://host?***"},
        {"rtmp://host:1935#SECRET", "rtmp://host:1935#***"},
        {"rtmp://u:SECRET@host?k=SECRET", "rtmp://***@host?***"},
        {"rtmp://host/app#SECRET", "rtmp://host/app#***"},
        // A login that holds a '?': what follows its '@' may be a query's.
        {"rtmp://user:pa?SECRET@host:1935/app/key", "rtmp://***/app/***"},
        {"rtmp://host?key=SECRET@SECRET", "rtmp://***"},
        {"rtmp://user:SECRET%40host/app/key", "rtmp://***/app/***"},
        // Blanks at the ends are dropped, as the push drops them.
        {" rtmp://host:1935/app/key\r\n", "rtmp://host:1935/app/***"},
        // A blank or control character in front of the path: librtmp's host
        // ends there and a reader's does not; either may be a user name.
        {"rtmp://127.0.0.7 @127.0.0.1:19386/live/SECRET", "rtmp://***/live/***"},
        {"rtmp://127.0.0.7 :SECRET@127.0.0.1:19386/live/SECRET live=1", "rtmp://***/live/*** ***"},
        {"rtmp://user\t@host/app/SECRET", "rtmp://***/app/***"},
        {"rtmp://user\n:SECRET@host", "rtmp://***"},
        {"rtmp ://user:SECRET@host/app/SECRET", "***/app/***"},
        {"rtmp://host:1935 playpath=SECRET", "rtmp://***"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maskRtmpUrl(c.url), c.masked) << c.url;
}

namespace {

// What librtmp connects to for an address, read by its own parser as
// RTMP_SetupURL reads it: the text before the first space, the rest being
// its options.
struct LibrtmpServer {
    bool parsed = false;
    std::string host;
    unsigned port = 0;
};

LibrtmpServer librtmpReads(const std::string& address)
{
    const std::string url = address.substr(0, address.find(' '));
    int protocol = 0;
    AVal host {};
    AVal playpath {};
    AVal app {};
    unsigned port = 0;
    LibrtmpServer server;
    server.parsed = RTMP_ParseURL(url.c_str(), &protocol, &host, &port, &playpath, &app);
    std::free(playpath.av_val);
    if (host.av_val)
        server.host.assign(host.av_val, std::size_t(host.av_len));
    server.port = port;
    return server;
}

} // namespace

// Every push start reads its address through RtmpAddress::read (the Live
// page, the settings file, the engine's callers alike): blanks and control
// characters at its ends are dropped, and an address is refused where the
// server a person reads and the one librtmp connects to could part, or where
// librtmp cannot hold it. An address taken goes to the server it names, as
// librtmp's own parser reads it; one refused is refused by the push itself
// at once, and nothing of its login reaches the log.
TEST(RtmpAddress, EveryPushStartReadsTheServerAsLibrtmpConnectsToIt)
{
    using Fault = RtmpAddress::Fault;
    // The most an address may have, 255 bytes, most of them Chinese (three
    // bytes a character).
    std::string longest = "rtmp://127.0.0.1:1935/live/"; // 27 characters
    while (longest.size() + 3 <= RtmpAddress::kMaxLength)
        longest += "密";
    longest += std::string(RtmpAddress::kMaxLength - longest.size(), 'k');
    // 108 characters in 270 bytes, as a Chinese key gives them.
    std::string chineseKey = "rtmp://127.0.0.1:1935/live/";
    for (int i = 0; i < 81; ++i)
        chineseKey += "密";
    const struct {
        const char* what;
        std::string typed;
        Fault fault;
        std::string host = {};
        unsigned port = 0;
        std::string text = {}; // what librtmp is handed, where not the typed text itself
    } cases[] = {
        // Taken, to the server they name.
        {"a plain address", "rtmp://live.example.com/live/key", Fault::None, "live.example.com"},
        {"a port", "rtmp://host:1935/app/key", Fault::None, "host", 1935},
        {"rtmps://", "rtmps://host/app/key", Fault::None, "host"},
        {"the highest port", "rtmp://host:65535", Fault::None, "host", 65535},
        {"no path", "rtmp://host", Fault::None, "host"},
        {"a blank in front, as pasted from a page", " rtmp://host:1935/live/key", Fault::None, "host", 1935,
            "rtmp://host:1935/live/key"},
        {"blanks, a tab and a line end at the ends", "\t rtmp://host:1935/live/key \r\n", Fault::None, "host", 1935,
            "rtmp://host:1935/live/key"},
        {"an ideographic and a no-break space at the ends", "\u3000rtmp://host/live/key\u00a0", Fault::None, "host", 0,
            "rtmp://host/live/key"},
        {"an '@' in the stream key", "rtmp://host:1935/live/key@2x", Fault::None, "host", 1935},
        {"an '@' in the application", "rtmp://host/app@x/key", Fault::None, "host"},
        {"an '@' in the key and in librtmp's options", "rtmp://host/live/k@y pubUser=a@b pubPasswd=c", Fault::None,
            "host"},
        {"a colon in the key", "rtmp://host/app/key:1935x", Fault::None, "host"},
        {"a tab in the key", "rtmp://host/live/ke\ty", Fault::None, "host"},
        {"librtmp's options after the path", "rtmp://host:1935/ app=live playpath=key", Fault::None, "host", 1935},
        {"librtmp's options and no path", "rtmp://host:1935 app=live playpath=key", Fault::None, "host", 1935},
        {"a host and key in Chinese", "rtmp://直播.example/直播/密钥", Fault::None, "直播.example"},
        {"255 bytes, most of them Chinese", "  " + longest + "\n", Fault::None, "127.0.0.1", 1935, longest},

        // A blank or control character in front of the path: librtmp reads
        // the host up to the first space, and across a tab or a line end.
        {"a blank before the login's '@'", "rtmp://127.0.0.7 @127.0.0.1:19386/live/KEY", Fault::BlankBeforePath},
        {"a blank before the login's ':'", "rtmp://127.0.0.7 :secretpw@127.0.0.1:19386/live/KEY",
            Fault::BlankBeforePath},
        {"a tab before the login's '@'", "rtmp://user\t@evil.example/live/key", Fault::BlankBeforePath},
        {"a tab after a port", "rtmp://127.0.0.2:4000\t@127.0.0.1:5000/live/key", Fault::BlankBeforePath},
        {"a line end before the '@'", "rtmp://user\n@host/live/key", Fault::BlankBeforePath},
        {"a carriage return before the ':'", "rtmp://user\r:secretpw@host/live/key", Fault::BlankBeforePath},
        {"a control character", "rtmp://user\x01@host/live/key", Fault::BlankBeforePath},
        {"an escape", "rtmp://ho\x1bst/live/key", Fault::BlankBeforePath},
        {"a delete", "rtmp://user\x7f@host/live/key", Fault::BlankBeforePath},
        {"a next-line control", "rtmp://user\u0085@host/live/key", Fault::BlankBeforePath},
        {"an ideographic space", "rtmp://user\u3000@host/live/key", Fault::BlankBeforePath},
        {"a no-break space", "rtmp://host\u00a0:1935/live/key", Fault::BlankBeforePath},
        {"a zero-width space", "rtmp://user\u200b@host/live/key", Fault::BlankBeforePath},
        {"a blank before '://'", "rtmp ://host/live/key", Fault::BlankBeforePath},
        {"a blank before a word that is no option", "rtmp://host:1935 live/key", Fault::BlankBeforePath},
        {"an option after a blank before the login's '@'", "rtmp://127.0.0.7 app=x @127.0.0.1:19386/live/KEY",
            Fault::BlankBeforePath},
        {"a tab before librtmp's options", "rtmp://host:1935\tapp=live", Fault::BlankBeforePath},

        // A login in front of the host, wherever its '@' stands.
        {"a user and a password", "rtmp://user:pass@host:1935/app/key", Fault::Login},
        {"a login to rtmps://", "rtmps://user:pass@host/app/key", Fault::Login},
        {"a user alone", "rtmp://user@host/app/key", Fault::Login},
        {"a password whose digits are a port", "rtmp://127.0.0.2:4000pw@127.0.0.1:5000/live/key", Fault::Login},
        {"a password with a '?'", "rtmp://user:pa?ss@host/app", Fault::Login},
        {"a login and no path", "rtmp://user:pass@host", Fault::Login},
        {"an empty user", "rtmp://@host/app", Fault::Login},
        {"a login and librtmp's options", "rtmp://127.0.0.2:4000pw@127.0.0.1:5000/live/key live=1", Fault::Login},
        {"librtmp's options with a login and no path", "rtmp://user:pw@host:1935 app=live", Fault::Login},

        // librtmp reads a port's first digits and drops the rest.
        {"an encoded '@' after the port", "rtmp://127.0.0.2:1935%40127.0.0.1:19350/live/key", Fault::PortNotWhole},
        {"letters after the port", "rtmp://host:19351abc/live/key", Fault::PortNotWhole},
        {"an empty port", "rtmp://host:/app", Fault::PortNotWhole},
        {"port 0", "rtmp://host:0/app", Fault::PortNotWhole},
        {"port 65536", "rtmp://host:65536/app", Fault::PortNotWhole},
        {"six digits", "rtmp://host:123456/app", Fault::PortNotWhole},
        {"a sign", "rtmp://host:-1/app", Fault::PortNotWhole},

        // librtmp reads "[" or the digits before the first colon for the host.
        {"IPv6 in brackets", "rtmp://[::1]:1935/live/key", Fault::Ipv6},
        {"IPv6 to rtmps://", "rtmps://[::1]:1935/app", Fault::Ipv6},
        {"IPv6 without a port", "rtmp://[2001:db8::1]/live/key", Fault::Ipv6},
        {"IPv6 bare", "rtmp://::1/live/key", Fault::Ipv6},
        {"IPv6 bare, link-local", "rtmp://fe80::1/live/key", Fault::Ipv6},

        // Longer than librtmp's copy of the address holds.
        {"256 bytes", "rtmp://127.0.0.1:1935/live/" + std::string(256 - 27, 'k'), Fault::TooLong},
        {"108 characters in Chinese", chineseKey, Fault::TooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RtmpAddress address = RtmpAddress::read(c.typed);
        EXPECT_EQ(address.fault, c.fault);
        if (c.fault == Fault::None) {
            EXPECT_EQ(address.text, c.text.empty() ? c.typed : c.text);
            EXPECT_EQ(address.host, c.host);
            EXPECT_EQ(address.port, c.port);
            const LibrtmpServer librtmp = librtmpReads(address.text);
            EXPECT_TRUE(librtmp.parsed);
            EXPECT_EQ(librtmp.host, address.host) << "librtmp connects elsewhere";
            EXPECT_EQ(librtmp.port, address.port) << "librtmp connects elsewhere";
            continue;
        }
        // The push itself refuses it at once, and its log line holds nothing
        // of the login.
        LogCapture log;
        LibRtmp push;
        EXPECT_FALSE(push.connect(c.typed.c_str()));
        EXPECT_EQ(push.addressFault(), c.fault);
        EXPECT_TRUE(log.contains("push address refused: "));
        EXPECT_FALSE(log.contains("secretpw"));
        EXPECT_FALSE(log.contains("127.0.0.7"));
    }
}

namespace {

// A publisher whose connection records the messages instead of sending them.
class CapturingPublisher : public rtmp_publisher::impl {
public:
    struct Message {
        int type;
        std::uint32_t time;
        Bytes body;
    };
    int send_packet(std::uint8_t* body, int size, int type, std::int64_t timestamp, bool) override
    {
        sent.push_back({type, relativeTime(timestamp), Bytes(body, body + size)});
        return accept ? 1 : 0;
    }
    std::vector<Message> sent;
    bool accept = true;
};

boost::shared_ptr<video_frame> picture(const Bytes& annexB, bool key)
{
    auto frame = boost::make_shared<video_frame>();
    frame->setData(annexB.data(), int(annexB.size()));
    frame->setFrameFlag(key ? 1 : 0);
    frame->setWidth(640);
    frame->setHeight(480);
    return frame;
}

const Bytes kKeyPicture {0, 0, 0, 1, 0x67, 0x4D, 0x40, 0x1E, 0, 0, 0, 1, 0x68, 0xEE, 0, 0, 1, 0x65, 0x88, 0x80};
const Bytes kPicture {0, 0, 0, 1, 0x41, 0x9A, 0x02};

} // namespace

TEST(RtmpPublisher, VideoStartsAtTheFirstKeyFrameWithMetadataAndSequenceHeader)
{
    auto impl = boost::make_shared<CapturingPublisher>();
    rtmp_publisher publisher(impl);
    EXPECT_EQ(impl->unitBufferCapacity(), 0) << "nothing held before anything is pushed";
    std::int64_t ts = 1000;
    auto first = picture(kPicture, false);
    EXPECT_EQ(publisher.send_video(first, &ts), 0);
    EXPECT_TRUE(impl->sent.empty()) << "pictures before the first key frame are dropped";
    EXPECT_EQ(impl->unitBufferCapacity(), rtmp_publisher::impl::kUnitBufferSize);

    ts = 1040;
    auto key = picture(kKeyPicture, true);
    EXPECT_EQ(publisher.send_video(key, &ts), 0);
    ts = 1080;
    auto next = picture(kPicture, false);
    EXPECT_EQ(publisher.send_video(next, &ts), 0);

    ASSERT_EQ(impl->sent.size(), 4u);
    EXPECT_EQ(impl->sent[0].type, 18);
    EXPECT_EQ(impl->sent[0].body.size(), 107u);
    EXPECT_EQ(impl->sent[1].type, 9);
    EXPECT_EQ(Bytes(impl->sent[1].body.begin(), impl->sent[1].body.begin() + 2), (Bytes {0x17, 0x00}));
    EXPECT_EQ(impl->sent[2].body,
        (Bytes {0x17, 0x01, 0, 0, 0, 0, 0, 0, 4, 0x67, 0x4D, 0x40, 0x1E, 0, 0, 0, 2, 0x68, 0xEE, 0, 0, 0, 3, 0x65, 0x88,
            0x80}));
    EXPECT_EQ(impl->sent[3].body, (Bytes {0x27, 0x01, 0, 0, 0, 0, 0, 0, 3, 0x41, 0x9A, 0x02}));
    // Times are relative to the connection's first message.
    EXPECT_EQ(impl->sent[0].time, 0u);
    EXPECT_EQ(impl->sent[1].time, 0u);
    EXPECT_EQ(impl->sent[3].time, 40u);

    impl->accept = false;
    ts = 1120;
    EXPECT_EQ(publisher.send_video(next, &ts), 1) << "a failed frame is reported";
}

TEST(RtmpPublisher, FirstAudioFrameBringsOneAacHeaderAndOlderTimesGoOutAsZero)
{
    auto impl = boost::make_shared<CapturingPublisher>();
    rtmp_publisher publisher(impl);
    for (std::int64_t ts : {500, 532, 490}) {
        auto buffer = boost::make_shared<CComBuf>(3);
        buffer->Write("\x21\x10\x05", 3, 0);
        auto sound = boost::make_shared<audio_frame>(0, ts, buffer);
        EXPECT_EQ(publisher.send_audio(sound, &ts, 1), 0);
    }
    ASSERT_EQ(impl->sent.size(), 4u);
    EXPECT_EQ(impl->sent[0].body, RtmpTags::aacSequenceHeader());
    EXPECT_EQ(impl->sent[1].body, (Bytes {0xAF, 0x01, 0x21, 0x10, 0x05}));
    EXPECT_EQ(impl->sent[1].time, 0u);
    EXPECT_EQ(impl->sent[2].time, 32u);
    EXPECT_EQ(impl->sent[3].time, 0u) << "a time before the first message";
}

TEST(RtmpPublisher, SendBufferGrowsByTheNeededBytes)
{
    auto impl = boost::make_shared<CapturingPublisher>();
    rtmp_publisher publisher(impl);
    const int before = impl->sendBufferCapacity();
    auto buffer = boost::make_shared<CComBuf>(before);
    std::vector<char> fill(std::size_t(before), 0x11);
    buffer->Write(fill.data(), before, 0);
    std::int64_t ts = 0;
    auto sound = boost::make_shared<audio_frame>(0, ts, buffer);
    EXPECT_EQ(publisher.send_audio(sound, &ts, 1), 0);
    EXPECT_EQ(impl->sendBufferCapacity(), before + before + 20);
    EXPECT_EQ(impl->sent.back().body.size(), std::size_t(before + 2));
}

TEST(LibRtmp, AddressesThatCannotBeUsedFailToConnect)
{
    for (const std::string& address : {std::string(), std::string("not an address"), std::string(300, 'r')}) {
        LibRtmp connection;
        EXPECT_FALSE(connection.connect(address.c_str())) << address.size();
    }
}

TEST(LibRtmp, AServerThatIsGoneFailsTheWriteInsteadOfEndingTheProgram)
{
    // librtmp's own writes carry no MSG_NOSIGNAL; what a dropped connection
    // does to them is what a plain write to a closed peer does here.
    const LibRtmp connection;
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    ::close(ends[1]);
    const char byte = 'x';
    errno = 0;
    EXPECT_EQ(::write(ends[0], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[0]);
}

TEST(EncoderLibrary, MissingLibraryStartsNoRecordingAndIsLookedForAgain)
{
    // This test program's folder holds no encoder library.
    EXPECT_FALSE(EncivoLibrary::load());
    EXPECT_FALSE(EncivoLibrary::load());
    EXPECT_EQ(EncivoLibrary::newVideoEncoder(), nullptr);

    Record::Impl recorder;
    recorder.startRecord(QSize(320, 240));
    EXPECT_FALSE(recorder.recording);
    QImage frame(320, 240, QImage::Format_ARGB32);
    frame.fill(Qt::red);
    recorder.addVideoData(frame, -1); // dropped without an encoder
}
