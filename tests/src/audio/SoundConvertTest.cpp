/*
 * Checks how CSoundConvert2 turns PCM of one channel count, bit depth and rate into another. A
 * converter is given its source and target by init, then convert works on caller-owned buffers,
 * and its two length arguments carry sizes in both directions: bytes offered and room on the way
 * in, bytes taken and bytes written on the way out. The formats hold until reset, so the tests
 * build a new converter for each case. Output sizes are checked as ranges, since a resampler may
 * hold back a little sound.
 */
#include "src/audio/CSoundConvert2.h"
#include "src/audio/DebugOutput.h"
#include "src/audio/PcmRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Fields are channels, bits and rate, so a mix frame is 4 bytes and a second of mix is 128000
// bytes.
constexpr SoundFormat kMix {2, 16, 32000};

// Interleaved 16-bit samples of a 440 Hz tone, the same value in every channel of a frame. The
// size is frames * channels * 2 bytes, so 3200 stereo frames give 12800 bytes.
std::vector<char> sine(int frames, int channels, int rate)
{
    std::vector<char> bytes(std::size_t(frames * channels * 2));
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            pcm::writeSample16(bytes.data() + 2 * (f * channels + c), int(8000 * std::sin(2 * M_PI * 440 * f / rate)));
    return bytes;
}

// The ratio is source bytes per second over target bytes per second, so it goes from output size
// to input size. 8 kHz 16-bit mono is 16000 bytes a second against 128000 for the mix, hence
// 0.125; 44.1 kHz stereo differs in rate alone, hence 44100 / 32000 = 1.378.
TEST(SoundConvert, RatioCoversRateChannelsAndBits)
{
    struct Case {
        SoundFormat source;
        float ratio;
    };
    for (const Case& c : {Case {{2, 16, 44100}, 1.378f}, Case {{1, 16, 8000}, 0.125f}, Case {{1, 8, 32000}, 0.25f}}) {
        CSoundConvert2 converter;
        EXPECT_TRUE(converter.init(&c.source, &kMix));
        EXPECT_NEAR(converter.ratio(), c.ratio, 0.001f);
    }
}

TEST(SoundConvert, InitTwiceKeepsTheFirstFormatsUntilReset)
{
    std::vector<std::string> texts;
    // The sink holds a reference to the local texts, so it has to be replaced before this test
    // returns.
    debug_output::setSink([&texts](const std::string& text) { texts.push_back(text); });
    CSoundConvert2 converter;
    const SoundFormat first {1, 16, 8000}, second {2, 16, 44100};
    EXPECT_TRUE(converter.init(&first, &kMix));
    EXPECT_FALSE(converter.init(&second, &kMix));
    // Still the ratio of the first format: the refused init must not leave the converter half
    // changed.
    EXPECT_NEAR(converter.ratio(), 0.125f, 0.001f);
    converter.reset();
    EXPECT_TRUE(converter.init(&second, &kMix));
    EXPECT_NEAR(converter.ratio(), 1.378f, 0.001f);
    debug_output::setSink({});
    // Asserted only after the sink is removed, because a failing ASSERT leaves the test at once.
    // The two texts come from the two accepted inits.
    ASSERT_EQ(texts.size(), 2u); // the refused init writes nothing
    EXPECT_NE(texts[0].find("(8000 16 1) -> (32000 16 2)"), std::string::npos) << texts[0];
}

TEST(SoundConvert, InputIsLimitedToWhatTheRoomTakesAndToWholeFrames)
{
    struct Case {
        SoundFormat source;
        int inBytes;
        unsigned room;
        int taken;
        unsigned outAtLeast, outAtMost;
    };
    const Case cases[] = {
        // 44.1 kHz stereo: ~11900 bytes out, the input is not limited.
        {{2, 16, 44100}, 16384, 65536, 16384, 11600, 11900},
        // 8 kHz mono: 8 output bytes per input byte, so only 8192 of 16384 fit.
        {{1, 16, 8000}, 16384, 65536, 8192, 65000, 65536},
        // Stereo input is cut to whole frames.
        {{2, 16, 32000}, 4003, 65536, 4000, 3600, 4000},
        // An odd 16-bit mono length loses its last byte.
        {{1, 16, 32000}, 4001, 65536, 4000, 7000, 8000},
    };
    for (const Case& c : cases) {
        CSoundConvert2 converter;
        ASSERT_TRUE(converter.init(&c.source, &kMix));
        // One sample more than the halved byte count, so that odd lengths are backed by real
        // memory: 4003 / 2 + 1 = 2002 samples, or 4004 bytes.
        std::vector<char> in = sine(c.inBytes / 2 + 1, 1, c.source.rate);
        std::vector<char> out(c.room);
        // Both lengths are overwritten by convert, so each case starts from fresh copies and
        // leaves the table untouched.
        int inLength = c.inBytes;
        unsigned outLength = c.room;
        ASSERT_EQ(converter.convert(in.data(), &inLength, out.data(), &outLength), 1);
        // A caller has to go by this value, not by what it offered: in the 8 kHz case 65536 *
        // 0.125 = 8192 bytes are consumed and the other 8192 are still to be converted.
        EXPECT_EQ(inLength, c.taken) << c.source.rate;
        EXPECT_GE(outLength, c.outAtLeast) << c.source.rate;
        EXPECT_LE(outLength, c.outAtMost) << c.source.rate;
        // The target is 16-bit stereo, so a length that is no multiple of 4 would end inside a
        // frame and shift the channels of whatever is appended next.
        EXPECT_EQ(outLength % 4, 0u);
    }
}

TEST(SoundConvert, UnsupportedChainsFail)
{
    struct Case {
        SoundFormat source, target;
    };
    const Case cases[] = {
        {{2, 24, 44100}, kMix}, // 24-bit source
        {{6, 16, 48000}, kMix}, // 6 to 2 channels
        {{2, 16, 48000}, {6, 16, 48000}}, // 2 to 6 channels
        {{1, 8, 8000}, {1, 8, 16000}}, // 8-bit target from an 8-bit source
    };
    for (const Case& c : cases) {
        CSoundConvert2 converter;
        // The result of init is left unchecked on purpose of scope: what counts here is that
        // convert returns 0 for these pairs. The 4800 input bytes are whole frames in all four
        // source formats, so the length is no reason for a refusal.
        converter.init(&c.source, &c.target);
        std::vector<char> in(4800), out(65536);
        int inLength = int(in.size());
        unsigned outLength = unsigned(out.size());
        EXPECT_EQ(converter.convert(in.data(), &inLength, out.data(), &outLength), 0)
            << c.source.channels << "/" << c.source.bits << " -> " << c.target.channels << "/" << c.target.bits;
    }
}

TEST(SoundConvert, EightBitMonoBecomesTheMixFormatAndBack)
{
    CSoundConvert2 up;
    const SoundFormat eight {1, 8, 32000};
    ASSERT_TRUE(up.init(&eight, &kMix));
    std::vector<char> in(3200, char(255)); // full positive level
    std::vector<char> out(65536);
    int inLength = int(in.size());
    unsigned outLength = unsigned(out.size());
    ASSERT_EQ(up.convert(in.data(), &inLength, out.data(), &outLength), 1);
    // Guards the reads below, which go back 400 bytes from the end; with a shorter output the
    // unsigned subtraction would wrap around.
    ASSERT_GT(outLength, 4000u);
    // After the resampler settles, both channels carry the widened level.
    const int left = pcm::readSample16(out.data() + outLength - 400);
    // Two bytes after the left sample, so both belong to the same frame, 100 frames before the
    // end.
    const int right = pcm::readSample16(out.data() + outLength - 398);
    EXPECT_NEAR(left, 32000, 400);
    EXPECT_EQ(left, right);

    CSoundConvert2 down;
    const SoundFormat narrow {1, 8, 16000};
    ASSERT_TRUE(down.init(&kMix, &narrow));
    std::vector<char> stereo = sine(3200, 2, 32000);
    std::vector<char> bytes(8000);
    // The first conversion left its own results in both variables, so they are set again. 12800
    // bytes of mix at a ratio of 128000 / 16000 = 8 give at most 1600 bytes.
    inLength = int(stereo.size());
    outLength = unsigned(bytes.size());
    ASSERT_EQ(down.convert(stereo.data(), &inLength, bytes.data(), &outLength), 1);
    EXPECT_GT(outLength, 1500u); // 3200 frames at half the rate, one byte each
    EXPECT_LE(outLength, 1600u);
}

} // namespace
