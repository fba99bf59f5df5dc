#pragma once

#include "src/base/VideoData.h"

#include <QImage>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

// Posts one picture to a pipeline (anything with onVideoSource) 30 times a
// second until destroyed, as a webcam does: sample times 1/30 s apart,
// capture times from the monotonic clock in 100-ns ticks.
template <typename Pipeline>
class EngineFrameFeeder {
public:
    EngineFrameFeeder(Pipeline& pipeline, QImage picture)
        : thread_([this, &pipeline, picture] {
            std::int64_t sample = 0;
            while (!stop_) {
                auto frame = boost::make_shared<VideoData>();
                frame->image = picture;
                frame->sourceType = kSourceWebcam;
                frame->sampleTime = sample;
                sample += 333333;
                frame->captureTime = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count()
                    / 100;
                pipeline.onVideoSource(frame);
                std::this_thread::sleep_for(std::chrono::milliseconds(33)); // the camera's pace
            }
        })
    {
    }
    ~EngineFrameFeeder()
    {
        stop_ = true;
        thread_.join();
    }
    EngineFrameFeeder(const EngineFrameFeeder&) = delete;
    EngineFrameFeeder& operator=(const EngineFrameFeeder&) = delete;

private:
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};
