/*
 * Encodes plain grey pictures and checks that each call yields its own output, when key frames
 * appear, and how open, close and reopen behave. The encoder is fed one I420 picture at a time and
 * reports the data, its length, a key flag and the NAL unit types it contains.
 */
#include "platform/encivo/X264Encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<unsigned char> greyPicture(int width, int height, unsigned char level)
{
    // An I420 picture is a full brightness plane and two quarter-size colour planes: 160x120 takes
    // 19200 + 9600 bytes. Colour stays at 128, which is neutral, and only the first plane gets the
    // level.
    std::vector<unsigned char> picture(std::size_t(width) * height * 3 / 2, 128);
    std::fill(picture.begin(), picture.begin() + std::ptrdiff_t(width) * height, level);
    return picture;
}

bool has(const std::list<int>& types, int type)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

TEST(X264Encoder, EveryPictureComesOutAtOnceAndTheFirstIsAKeyFrameWithParameterSets)
{
    X264Encoder encoder;
    ASSERT_TRUE(encoder.open(160, 120, 8, 25, 32, 100, 800));
    for (int i = 0; i < 10; ++i) {
        const auto picture = greyPicture(160, 120, static_cast<unsigned char>(40 + 10 * i));
        char* data = nullptr;
        int length = 0;
        bool key = false;
        std::list<int> types;
        ASSERT_TRUE(encoder.encode(picture.data(), &data, &length, &key, &types)) << i;
        // Also makes sure that the start code comparison below has its four bytes to read.
        ASSERT_GT(length, 4);
        // Annex B: the output starts with a start code.
        EXPECT_EQ(
            std::string(data, 3) == std::string("\0\0\1", 3) || std::string(data, 4) == std::string("\0\0\0\1", 4),
            true);
        if (i == 0) {
            EXPECT_TRUE(key);
            // In H.264, type 7 is a sequence parameter set, 8 a picture parameter set and 5 a
            // slice of an IDR picture.
            EXPECT_TRUE(has(types, 7) && has(types, 8) && has(types, 5));
        } else {
            EXPECT_FALSE(key) << i;
        }
    }
    std::list<nal_out> sets;
    // Asking for the sets also makes the next picture a key frame. Pictures 1 to 9 were not, so
    // the key flag below comes from this call.
    encoder.headers(&sets);
    ASSERT_GE(sets.size(), 2u);
    EXPECT_EQ(sets.front().type, 7);
    // A stream starting with these sets starts at the next picture.
    const auto picture = greyPicture(160, 120, 200);
    char* data = nullptr;
    int length = 0;
    bool key = false;
    std::list<int> types;
    ASSERT_TRUE(encoder.encode(picture.data(), &data, &length, &key, &types));
    EXPECT_TRUE(key);
    EXPECT_TRUE(has(types, 5));
}

TEST(X264Encoder, ReopeningTakesTheNewSizeAndAClosedEncoderEncodesNothing)
{
    X264Encoder encoder;
    ASSERT_TRUE(encoder.open(160, 120, 8, 25, 32, 100, 800));
    // Opened again without close() in between; the larger picture below must fit the new size.
    ASSERT_TRUE(encoder.open(320, 240, 8, 25, 32, 100, 1600));
    auto picture = greyPicture(320, 240, 90);
    char* data = nullptr;
    int length = 0;
    bool key = false;
    std::list<int> types;
    EXPECT_TRUE(encoder.encode(picture.data(), &data, &length, &key, &types));
    EXPECT_TRUE(key) << "a new encoding starts with a key frame";
    encoder.close();
    EXPECT_FALSE(encoder.encode(picture.data(), &data, &length, &key, &types));
    EXPECT_FALSE(encoder.open(15, 120, 8, 25, 32, 100, 800)) << "odd or tiny sizes are refused";
    // The refused open before this must not prevent a later valid one.
    ASSERT_TRUE(encoder.open(160, 120, 8, 25, 32, 100, 0)) << "no rate: constant quality";
    auto small = greyPicture(160, 120, 90);
    EXPECT_TRUE(encoder.encode(small.data(), &data, &length, &key, &types));
}
