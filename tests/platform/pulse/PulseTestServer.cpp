/*
 * Runs a daemonised pulseaudio in a temporary folder and points this process at its socket through
 * PULSE_SERVER until destruction. A thread can play a sine into the null sink, which the remapped
 * source carries back as a microphone. The peak helper then measures such sound in raw bytes.
 */
#include "tests/platform/pulse/PulseTestServer.h"

#include <pulse/simple.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

PulseTestServer::PulseTestServer()
{
    char pattern[] = "/tmp/vpulse.XXXXXX";
    if (!mkdtemp(pattern))
        return;
    dir_ = pattern;
    // The single quotes keep each module and its arguments together as one shell word. The null
    // sink is loaded first, since the remapped source names its monitor as master.
    const std::string command = "env XDG_RUNTIME_DIR=" + dir_ + " HOME=" + dir_
        + " pulseaudio --daemonize=yes --exit-idle-time=-1 -n --log-target=file:" + dir_ + "/log"
        + " --load='module-native-protocol-unix auth-anonymous=1'"
          " --load='module-null-sink sink_name=test_sink rate=48000'"
          " --load='module-remap-source master=test_sink.monitor source_name=test_mic"
          " source_properties=device.description=TestMic'"
          " --load=module-always-sink >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return;
    // The daemon is not a child of this process, so its pid is read from its own file.
    std::ifstream pidFile(dir_ + "/pulse/pid");
    int pid = -1;
    if (!(pidFile >> pid) || pid <= 0)
        return;
    pid_ = pid;
    if (const char* server = std::getenv("PULSE_SERVER")) {
        hadServer_ = true;
        savedServer_ = server;
    }
    setenv("PULSE_SERVER", ("unix:" + dir_ + "/pulse/native").c_str(), 1);
}

PulseTestServer::~PulseTestServer()
{
    stopPlaying();
    if (hadServer_)
        setenv("PULSE_SERVER", savedServer_.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Signal 0 only probes whether the process exists; the wait ends after 500 x 10 ms = 5 s
        // at the latest.
        for (int i = 0; i < 500 && kill(pid_, 0) == 0; ++i)
            usleep(10000);
    }
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

void PulseTestServer::startPlaying()
{
    // Set before the thread starts, or its loop could end at once.
    playing_ = true;
    player_ = std::thread([this] {
        pa_sample_spec sampleFormat {PA_SAMPLE_S16LE, 48000, 2};
        int error = 0;
        pa_simple* stream
            = pa_simple_new(nullptr, "test", PA_STREAM_PLAYBACK, "test_sink", "sine", &sampleFormat, nullptr, nullptr, &error);
        if (!stream)
            return;
        std::vector<std::int16_t> chunk(4800 * 2);
        long frame = 0;
        while (playing_) {
            // The frame count runs on across chunks of 4800 frames (100 ms), so the sine has no
            // jump between them.
            for (std::size_t i = 0; i < chunk.size(); i += 2, ++frame)
                chunk[i] = chunk[i + 1] = std::int16_t(12000 * std::sin(2 * M_PI * 440.0 * double(frame) / 48000));
            if (pa_simple_write(stream, chunk.data(), chunk.size() * 2, &error) < 0)
                break;
        }
        pa_simple_free(stream);
    });
}

void PulseTestServer::stopPlaying()
{
    playing_ = false;
    if (player_.joinable())
        player_.join();
}

int largestSample(const char* data, int length)
{
    int largest = 0;
    for (int i = 0; i + 1 < length; i += 2) {
        // Going through uint8_t stops a negative char from spreading its sign: bytes 20 D1 give
        // 0xD120, which is -12000.
        const auto sample
            = std::int16_t(std::uint16_t(std::uint8_t(data[i])) | std::uint16_t(std::uint8_t(data[i + 1]) << 8));
        largest = std::max(largest, std::abs(int(sample)));
    }
    return largest;
}
