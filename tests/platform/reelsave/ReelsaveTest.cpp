// The recording file writer as a busy recorder feeds it: the encoders hand
// pictures and sound over in bursts, each stream in its own order.
#include "platform/encivo/X264Encoder.h"
#include "platform/reelsave/reelsave.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <filesystem>
#include <mutex>
#include <vector>

namespace {

constexpr int kWidth = 160, kHeight = 120;

// One AAC frame of silence (low complexity, stereo).
const unsigned char kSilentAac[] = {0x21, 0x00, 0x49, 0x90, 0x02, 0x19, 0x00, 0x23, 0x80};

class PictureSource {
public:
    PictureSource() { encoder_.open(kWidth, kHeight, 1, 30, 30, 30, 0); }

    // The next picture, arriving at `arrival` (steady-clock milliseconds).
    void handTo(reelsave& file, double arrival)
    {
        std::vector<unsigned char> i420(kWidth * kHeight * 3 / 2, 128);
        // The first picture brings the parameter sets, as the recorder's does.
        std::list<nal_out> sets;
        if (first_)
            encoder_.headers(&sets);
        first_ = false;
        char* data = nullptr;
        int length = 0;
        bool key = false;
        std::list<int> types;
        ASSERT_TRUE(encoder_.encode(i420.data(), &data, &length, &key, &types));
        auto frame = boost::make_shared<flv_video_data>();
        frame->width = kWidth;
        frame->height = kHeight;
        frame->data.assign(data, std::size_t(length));
        frame->size = length;
        frame->arrival = arrival;
        file.add_video_data_thread(frame, types, key, sets);
    }

private:
    X264Encoder encoder_;
    bool first_ = true;
};

void handSound(reelsave& file, double takenMs)
{
    file.add_audio_data_thread(kSilentAac, int(sizeof kSilentAac), takenMs);
}

} // namespace

// The recording's first picture is in; a busy video encoder hands the next
// one over only after two frames of sound, taken after the first picture,
// have come. The file still takes everything, in FLV and MP4, and plays the
// whole time with its sound.
TEST(Reelsave, SoundThatComesBeforeTheSecondPictureIsWrittenWithIt)
{
    for (const char* extension : {".flv", ".mp4"}) {
        SCOPED_TRACE(extension);
        TempXdgEnv env;
        const std::string path = env.root() + "/recording" + extension;
        std::mutex lock;
        std::vector<int> events;
        reelsave file;
        file.set_event_callback([&](reelsave::record_event event, boost::any) {
            std::lock_guard<std::mutex> hold(lock);
            events.push_back(int(event));
        });
        file.set_record_file_path(path);
        file.setFlvStatus(true, kWidth, kHeight);
        PictureSource pictures;
        pictures.handTo(file, 1000);
        handSound(file, 1005);
        handSound(file, 1026);
        for (int n = 1; n < 60; ++n) {
            pictures.handTo(file, 1000 + n * 1000.0 / 30);
            handSound(file, 1026 + n * 1024 * 1000.0 / 48000);
        }
        file.setFlvStatus(false, 0, 0);

        EXPECT_EQ(events, (std::vector<int> {reelsave::record_file_started, reelsave::record_file_finished}));
        const MediaProbe probe = probeMedia(path);
        EXPECT_TRUE(probe.hasCodec("h264") && probe.hasCodec("aac")) << path;
        EXPECT_NEAR(probe.seconds, 2.0, 0.2);
    }
}
