/*
 * Pins down the exact sample values that the 16-bit and 8-bit conversions, the channel changes and
 * the volume scaling give, mostly at the ends of the range and around zero. Input is built with
 * writeSample16 and 16-bit results are read back with readSample16. The two lengths given to a
 * conversion are in bytes and work both ways: they go in as the input available and the room for
 * output, and come back as the bytes used and written.
 */
#include "src/audio/PcmRoutines.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<char> samples16(std::initializer_list<int> values)
{
    std::vector<char> bytes(values.size() * 2);
    int i = 0;
    for (int v : values)
        pcm::writeSample16(bytes.data() + 2 * i++, v);
    return bytes;
}

TEST(PcmRoutines, NarrowAndWidenMapTheEndsAndTheMiddle)
{
    struct Case {
        int sample16;
        int byte8;
    };
    // The ends are not symmetric: 32767 gives 254, not 255, while -32768 reaches 0.
    for (const Case& c : {Case {32767, 254}, Case {0, 128}, Case {-32768, 0}, Case {257, 129}, Case {-257, 127}}) {
        std::vector<char> in = samples16({c.sample16});
        char out = 0;
        int inLength = 2, outLength = 1;
        pcm::Pcm16To8(in.data(), &inLength, &out, &outLength);
        EXPECT_EQ(std::uint8_t(out), c.byte8) << c.sample16;
        EXPECT_EQ(inLength, 2);
        EXPECT_EQ(outLength, 1);
    }
    struct Wide {
        int byte8;
        int sample16;
    };
    // One 8-bit step from the middle, 128, is worth 257. At the ends that would be 127 * 257 =
    // 32639 and -128 * 257 = -32896, so both are held at 32000 and -32000.
    for (const Wide& c : {Wide {255, 32000}, Wide {128, 0}, Wide {0, -32000}, Wide {129, 257}, Wide {127, -257}}) {
        const char in = char(c.byte8);
        char out[2];
        int inLength = 1, outLength = 2;
        pcm::Pcm8To16(&in, &inLength, out, &outLength);
        EXPECT_EQ(pcm::readSample16(out), c.sample16) << c.byte8;
    }
}

TEST(PcmRoutines, ChannelChangesHalveEachSideAndDuplicate)
{
    std::vector<char> stereo = samples16({32767, 32767, -3, -3, 5, -6});
    std::vector<char> mono(6);
    int inLength = int(stereo.size()), outLength = int(mono.size());
    pcm::StereoToMono(stereo.data(), &inLength, mono.data(), &outLength);
    ASSERT_EQ(outLength, 6);
    EXPECT_EQ(pcm::readSample16(mono.data()), 32766); // 16383 + 16383, no overflow
    EXPECT_EQ(pcm::readSample16(mono.data() + 2), -2); // -1 + -1, each half truncated toward zero
    EXPECT_EQ(pcm::readSample16(mono.data() + 4), -1); // 2 + -3

    std::vector<char> one = samples16({-12345});
    std::vector<char> two(4);
    inLength = 2;
    outLength = 4;
    pcm::MonoToStereo(one.data(), &inLength, two.data(), &outLength);
    EXPECT_EQ(pcm::readSample16(two.data()), -12345);
    EXPECT_EQ(pcm::readSample16(two.data() + 2), -12345);
}

TEST(PcmRoutines, OnlyWholeUnitsThatFitTheRoomAreConverted)
{
    std::vector<char> in = samples16({1, 2, 3, 4});
    std::vector<char> out(16);
    int inLength = 7, outLength = 6; // 1 whole stereo frame of input fits; 1 output sample of room... 3 samples
    pcm::StereoToMono(in.data(), &inLength, out.data(), &outLength);
    EXPECT_EQ(inLength, 4);
    EXPECT_EQ(outLength, 2);
    // Both lengths must be set again, as the call before left 4 and 2 in them.
    inLength = 8;
    outLength = 7; // room for one stereo frame only
    pcm::MonoToStereo(in.data(), &inLength, out.data(), &outLength);
    EXPECT_EQ(inLength, 2);
    EXPECT_EQ(outLength, 4);
}

TEST(PcmRoutines, VolumeScalesAndHolds)
{
    std::vector<char> data = samples16({1000, -1000, 30000, -30000});
    pcm::Volume16(data.data(), int(data.size()), 150);
    EXPECT_EQ(pcm::readSample16(data.data()), 1500);
    EXPECT_EQ(pcm::readSample16(data.data() + 2), -1500);
    // 30000 at 150 percent would be 45000; the limit is 32000, not the 16-bit maximum of 32767.
    EXPECT_EQ(pcm::readSample16(data.data() + 4), 32000);
    EXPECT_EQ(pcm::readSample16(data.data() + 6), -32000);
}

} // namespace
