#pragma once

#include <opencv2/core.hpp>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// dlib's frontal face detector on a reduced copy of the grey picture, either
// on its own thread ("face-detect") or on the caller's. The picture may be a
// part of a larger one, lying at `offset` in it: faces come back in the
// larger picture's coordinates.
class FaceDetectionWorker {
public:
    struct Result {
        std::uint64_t frame = 0; // the frame number the request carried
        std::vector<cv::Rect> faces; // strongest first
    };

    FaceDetectionWorker();
    ~FaceDetectionWorker();
    FaceDetectionWorker(const FaceDetectionWorker&) = delete;
    FaceDetectionWorker& operator=(const FaceDetectionWorker&) = delete;

    // Hands a copy of the picture to the thread unless it is still busy;
    // false when it was busy.
    bool submit(const cv::Mat& grey, int detectionWidth, std::uint64_t frame, cv::Point offset = {});
    // The result of the last request once it is done; false while none is.
    bool take(Result& result);
    bool busy() const;
    // Waits until no request is pending or running; false on timeout.
    bool waitIdle(int timeoutMs);

    // Detection on the caller's thread.
    std::vector<cv::Rect> detect(const cv::Mat& grey, int detectionWidth, cv::Point offset = {});

private:
    struct Detector;
    void run();
    std::vector<cv::Rect> detectWith(Detector& detector, const cv::Mat& grey, int detectionWidth, cv::Point offset);

    std::unique_ptr<Detector> threadDetector_;
    std::unique_ptr<Detector> callerDetector_;
    std::mutex callerMutex_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool stop_ = false;
    bool pending_ = false;
    bool running_ = false;
    bool hasResult_ = false;
    cv::Mat picture_;
    int width_ = 0;
    cv::Point offset_;
    std::uint64_t frame_ = 0;
    Result result_;
    std::thread thread_;
};
