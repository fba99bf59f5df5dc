#pragma once

#include "src/recorder/Record.h"
#include "src/pipeline/VideoDataProcess.h"
#include "src/pipeline/VideoDataProcessImpl.h"

#include <gtest/gtest.h>

#include <QImage>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// What an in-process stand-in for the filter saw, shared between the test and
// the link the pipeline holds.
struct FakeFilterState {
    std::mutex mutex;
    std::int32_t requestedWidth = 640;
    std::int32_t requestedHeight = 480;
    std::vector<std::u16string> clients;
    int writes = 0;
    std::int32_t lastLength = 0;
    std::vector<std::uint8_t> lastRecord; // header and payload of the last write

    QImage lastFrame(); // the written pixels as a picture, null before any write
    int writeCount();
    void request(int w, int h);
    QSize requested();
};

class FakeFilterLink : public FilterLink {
public:
    explicit FakeFilterLink(std::shared_ptr<FakeFilterState> state)
        : state_(std::move(state))
    {
    }
    HRESULT SetFrameData(const void* record, std::int32_t length) override;
    HRESULT GetRequestedSize(std::int32_t* width, std::int32_t* height) override;
    HRESULT SetRequestedSize(std::int32_t width, std::int32_t height) override;
    HRESULT GetUsedApplist(char16_t* names, std::int32_t* count) override;

private:
    std::shared_ptr<FakeFilterState> state_;
};

// A recorder that keeps what it was handed.
class FakeRecord : public Record {
public:
    void setPushing(bool on) { pushing = on; }
    // Flags only: the pipeline's view of the recorder, without encoding.
    bool is_recording() override { return recording; }
    bool is_record_pause() override { return paused; }
    bool is_rtmp_pusing() override { return pushing; }
    void start_record(QSize&) override
    {
        paused = false;
        recording = true;
    }
    void pause_record() override { paused = true; }
    void stop_record() override { recording = false; }
    std::atomic<bool> recording {false};
    std::atomic<bool> paused {false};
    std::atomic<bool> pushing {false};
    void add_video_data(QImage& frame, std::int64_t) override
    {
        std::lock_guard<std::mutex> lock(framesMutex);
        frames.push_back(frame);
    }
    int frameCount()
    {
        std::lock_guard<std::mutex> lock(framesMutex);
        return int(frames.size());
    }
    std::mutex framesMutex;
    std::vector<QImage> frames;
};

// A pipeline over the fake filter with a clock the test sets.
class PipelineTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the pipeline again over the fake filter with these parts added.
    void restart(const PipelineParts& extra);

    // Runs everything posted so far on the worker, then returns.
    void drainWorker();
    // Processes one record on the test thread (the worker is idle).
    void process(const QImage& picture, int sourceType, std::int64_t ageTicks = 0);
    static boost::shared_ptr<VideoData> record(const QImage& picture, int sourceType, std::int64_t captureTime);

    std::shared_ptr<FakeFilterState> filter = std::make_shared<FakeFilterState>();
    std::shared_ptr<std::atomic<std::int64_t>> now = std::make_shared<std::atomic<std::int64_t>>(1'000'000'000);
    boost::shared_ptr<VideoDataProcess::Impl> impl;
    std::unique_ptr<VideoDataProcess> vdp;
};

// A picture whose every pixel names its own position: B = x low byte,
// G = y low byte, R = the high bits of both.
QImage positionPicture(int w, int h);
QPoint positionOf(QRgb pixel);
QImage solidPicture(int w, int h, QRgb colour);
