// The recording file writer as a busy recorder feeds it: the encoders hand
// pictures and sound over in bursts, each stream in its own order.
#include "platform/encivo/X264Encoder.h"
#include "platform/reelsave/reelsave.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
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

// Where the last packet of each stream of a file (the pictures, the sound)
// begins, in milliseconds of the file; -1 where it holds none.
std::pair<double, double> lastPacketsMs(const std::string& path)
{
    std::string out;
    ChildProcess::run("/usr/bin/ffprobe",
        {"-v", "error", "-show_entries", "packet=codec_type,pts_time", "-of", "csv=p=0", path}, &out);
    std::pair<double, double> last {-1, -1};
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t comma = line.find(',');
        if (comma == std::string::npos || line.compare(comma + 1, 3, "N/A") == 0)
            continue;
        double& end = line.compare(0, comma, "video") == 0 ? last.first : last.second;
        end = std::max(end, std::stod(line.substr(comma + 1)) * 1000);
    }
    return last;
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

// Killed at any moment (a copy of the file taken then), the file holds
// every picture and all the sound before where the writer says its whole
// state reaches; and that lies a quarter of a second at most (and the frame
// that waits for its successor) behind what was handed, in FLV and MP4.
TEST(Reelsave, WhatAKillLeavesReachesWhereTheWriterSaysAQuarterSecondBehind)
{
    constexpr double kPicture = 1000.0 / 30, kSoundFrame = 32;
    for (const char* extension : {".flv", ".mp4"}) {
        SCOPED_TRACE(extension);
        TempXdgEnv env;
        const std::string path = env.root() + "/recording" + extension;
        const std::string copy = env.root() + "/killed" + extension;
        reelsave file;
        file.set_record_file_path(path);
        file.setFlvStatus(true, kWidth, kHeight);
        EXPECT_EQ(file.wholeUntil().pictureMs, -1) << "before the first picture";
        PictureSource pictures;
        double sound = 1000;
        for (int n = 0; n < 90; ++n) {
            const double at = 1000 + n * kPicture;
            pictures.handTo(file, at);
            for (; sound <= at; sound += kSoundFrame)
                handSound(file, sound);
            if (n % 20 != 19)
                continue;
            SCOPED_TRACE("killed after picture " + std::to_string(n));
            const reelsave::Whole whole = file.wholeUntil();
            EXPECT_LE(at - whole.pictureMs, 250 + kPicture + 1);
            EXPECT_LE(sound - kSoundFrame - whole.soundMs, 250 + kPicture + kSoundFrame + 1);
            std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
            const auto [lastPicture, lastSound] = lastPacketsMs(copy);
            EXPECT_GE(1000 + lastPicture, whole.pictureMs - kPicture - 1);
            EXPECT_GE(1000 + lastSound, whole.soundMs - kSoundFrame - 1);
        }
        file.setFlvStatus(false, 0, 0);
    }
}
