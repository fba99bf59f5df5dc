/*
 * Runs face detection along two independent paths that share detectWith(). submit() copies a
 * picture into a single request slot, run() takes it on the worker thread, and take() collects the
 * result; mutex_ guards the slot, the flags and the result but is released during detection.
 * detect() works at once on the caller's thread with a second detector and its own mutex, so it
 * does not wait for the worker.
 */
#include "platform/landmarks/FaceDetectionWorker.h"

#include "platform/threads/ThreadName.h"

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/opencv/cv_image.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>

// Running the detector changes its internal state, so one instance must not serve two threads at
// once; hence one for the worker and one for callers.
struct FaceDetectionWorker::Detector {
    dlib::frontal_face_detector hog = dlib::get_frontal_face_detector();
};

FaceDetectionWorker::FaceDetectionWorker()
    : threadDetector_(std::make_unique<Detector>())
    , callerDetector_(std::make_unique<Detector>())
{
    // Started in the constructor body, when every member run() uses has been initialised.
    thread_ = std::thread([this] { run(); });
}

FaceDetectionWorker::~FaceDetectionWorker()
{
    {
        // Set under the mutex so the thread cannot miss it between testing its condition and going
        // to sleep. A detection under way is finished before the join returns; a request still
        // pending is dropped.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool FaceDetectionWorker::submit(const cv::Mat& grey, int detectionWidth, std::uint64_t frame, cv::Point offset)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_ || running_)
        return false;
    // A deep copy, so the caller may reuse its picture as soon as this returns.
    grey.copyTo(picture_);
    width_ = detectionWidth;
    offset_ = offset;
    frame_ = frame;
    pending_ = true;
    // Accepting a new request discards an earlier result that was not taken.
    hasResult_ = false;
    wake_.notify_one();
    return true;
}

bool FaceDetectionWorker::take(Result& result)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!hasResult_)
        return false;
    result = std::move(result_);
    hasResult_ = false;
    return true;
}

bool FaceDetectionWorker::busy() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_ || running_;
}

bool FaceDetectionWorker::waitIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !pending_ && !running_; });
}

std::vector<cv::Rect> FaceDetectionWorker::detect(const cv::Mat& grey, int detectionWidth, cv::Point offset)
{
    std::lock_guard<std::mutex> lock(callerMutex_);
    return detectWith(*callerDetector_, grey, detectionWidth, offset);
}

std::vector<cv::Rect> FaceDetectionWorker::detectWith(
    Detector& detector, const cv::Mat& grey, int detectionWidth, cv::Point offset)
{
    if (grey.empty() || grey.type() != CV_8UC1)
        return {};
    cv::Mat small = grey;
    double scale = 1.0;
    // Pictures are only ever reduced; a width of 0 or less means full size. At 1280 columns and a
    // width of 320 the scale is 0.25, so a face found at left 50 comes back at 200 plus offset.x.
    if (detectionWidth > 0 && grey.cols > detectionWidth) {
        scale = double(detectionWidth) / grey.cols;
        cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
    }
    // A view into a larger picture has gaps between its rows; the clone packs them together.
    if (!small.isContinuous())
        small = small.clone();
    dlib::cv_image<unsigned char> image(small);
    std::vector<dlib::rect_detection> found;
    detector.hog(image, found);
    std::sort(found.begin(), found.end(),
        [](const dlib::rect_detection& a, const dlib::rect_detection& b) { return a.detection_confidence > b.detection_confidence; });
    std::vector<cv::Rect> faces;
    for (const auto& d : found) {
        const dlib::rectangle& r = d.rect;
        // Boxes are not clipped to the picture, so one at the border may reach past it.
        faces.emplace_back(int(r.left() / scale) + offset.x, int(r.top() / scale) + offset.y, int(r.width() / scale),
            int(r.height() / scale));
    }
    return faces;
}

void FaceDetectionWorker::run()
{
    setThreadName("face-detect");
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || pending_; });
        if (stop_)
            return;
        // Both flags change under one lock, so busy() and submit() never see a moment between
        // pending and running.
        pending_ = false;
        running_ = true;
        cv::Mat picture = std::move(picture_);
        const int width = width_;
        const cv::Point offset = offset_;
        const std::uint64_t frame = frame_;
        lock.unlock();
        Result result;
        result.frame = frame;
        result.faces = detectWith(*threadDetector_, picture, width, offset);
        lock.lock();
        // The result is stored before the lock is released with running_ cleared, so once
        // waitIdle() succeeds after a request, take() can find its result.
        result_ = std::move(result);
        hasResult_ = true;
        running_ = false;
        idle_.notify_all();
    }
}
