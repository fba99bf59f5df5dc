// Records until it is killed: numbered pictures (30 a second, 1280 x 720)
// and a continuous tone into the recording file named, as the pipeline and
// the mixer hand them (the mixer hands each block of sound late), with the
// recorder's log in the folder named. Its first line of output is the
// moment picture 0 is taken, on the steady clock in nanoseconds: picture n
// is taken 1/30 s after picture n - 1, and the tone's samples are taken at
// 32000 a second from that moment on.
//
// recording_feed FILE LOG-FOLDER
#include "src/recorder/Record.h"
#include "platform/tracewell/Logger.h"
#include "tests/support/NumberedMedia.h"

#include <QImage>
#include <QSize>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr int kPerSecond = 30;
constexpr int kRate = 32000;
constexpr int kBlockSamples = 2048; // the mixer's block
// How long after a block's last sample the mixer hands it on.
constexpr int kMixerLateMs = 150;

std::int64_t in100ns(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count() / 100;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: recording_feed FILE LOG-FOLDER\n");
        return 2;
    }
    ov::logger::init_log4plus_logger(argv[2], "feed", true, "log", "", false);
    Record record;
    record.set_record_file_path(argv[1]);
    QSize size(1280, 720);
    record.start_record(size);
    const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    std::printf("%lld\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count()));
    std::fflush(stdout);

    std::thread sound([&] {
        std::vector<std::int16_t> block(2 * kBlockSamples);
        for (std::int64_t first = 0;; first += kBlockSamples) {
            for (int i = 0; i < kBlockSamples; ++i) {
                const auto v = std::int16_t(10000 * std::sin(2 * M_PI * 440 * double(first + i) / kRate));
                block[2 * i] = block[2 * i + 1] = v;
            }
            const auto taken = start + std::chrono::microseconds(first * 1000000 / kRate);
            std::this_thread::sleep_until(start + std::chrono::microseconds((first + kBlockSamples) * 1000000 / kRate)
                + std::chrono::milliseconds(kMixerLateMs));
            record.add_audio_data(block.data(), int(block.size() * 2), in100ns(taken));
        }
    });
    for (int n = 0;; ++n) {
        QImage picture = numbered_media::picture(size, n % 1024, n % kPerSecond == 0);
        const auto taken = start + std::chrono::microseconds(std::int64_t(n) * 1000000 / kPerSecond);
        std::this_thread::sleep_until(taken); // the camera's clock
        record.add_video_data(picture, in100ns(taken));
    }
}
