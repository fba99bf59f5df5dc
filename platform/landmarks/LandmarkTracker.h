#pragma once

#include "platform/landmarks/FaceDetectionWorker.h"
#include "platform/landmarks/HeadPoseSolver.h"
#include "platform/landmarks/LandmarkParameters.h"

#include <opencv2/core.hpp>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Follows one face through a video: 68 landmarks in the common layout (0-16
// the jaw line from the picture's left, 30 the nose tip, 36-47 the eyes,
// 60-67 the inner lips) and the head pose.
//
// A detection finds the face; between detections the shape regressor runs
// in the box that the last landmarks give, which costs a millisecond or two
// where a detection costs tens. While no face is tracked a detection is
// tried on every frame until the first is found, then on every
// `reinitVideoEvery`-th failed frame; a tracked face is checked by a
// detection every `reinitVideoEvery` frames, which looks only around it.
class LandmarkTracker {
public:
    static constexpr int kLandmarks = 68;
    using Points = std::array<cv::Point2d, kLandmarks>;

    // Loads dlib's 68-point regressor; check loaded(). Reading the 100 MB
    // file takes seconds: when `abandoned` (asked between reads) says so,
    // the load stops where it is and nothing is loaded.
    explicit LandmarkTracker(const std::string& predictorPath, std::function<bool()> abandoned = {});
    ~LandmarkTracker();
    LandmarkTracker(const LandmarkTracker&) = delete;
    LandmarkTracker& operator=(const LandmarkTracker&) = delete;

    bool loaded() const;

    // One frame of the video (8-bit grey, top-down). True when the face's
    // landmarks were found in it.
    bool detectLandmarksInVideo(const cv::Mat& grey, const LandmarkParameters& params);

    // The landmarks of the last successful frame.
    const Points& landmarks() const { return points_; }
    // Which landmarks the view that the current pose selects can see.
    std::bitset<kLandmarks> visibility() const;
    // Translation x, y, z and rotation about x, y, z of the head; false when
    // no face is tracked or the pose cannot be solved.
    bool pose(double fx, double fy, double cx, double cy, HeadPoseSolver::Pose& pose) const;

    // The next frame starts afresh with a detection.
    void resetTracking();
    bool trackingInitialised() const { return trackingInitialised_; }
    bool detectionSuccess() const { return detectionSuccess_; }

    // For tests: detections started so far, faces in the last detection, and
    // a wait for a detection running on the thread.
    int detectionsStarted() const { return detectionsStarted_; }
    int facesInLastDetection() const { return facesInLastDetection_; }
    bool waitForDetection(int timeoutMs) { return detector_.waitIdle(timeoutMs); }

private:
    struct Regressor;
    bool fitIn(const cv::Mat& grey, const cv::Rect& box);
    bool plausible(const cv::Rect2d& before, const cv::Rect2d& after, const cv::Size& picture) const;
    // Fits the landmarks in the detected face (the one overlapping the
    // tracked face when checking it); true when they were fitted.
    bool adoptDetection(const cv::Mat& grey, const std::vector<cv::Rect>& faces, bool checking);
    // Fits the landmarks where the last ones were; false when the face is lost.
    bool follow(const cv::Mat& grey);
    cv::Rect boxFromLandmarks() const;
    // Where a check of the tracked face looks, and the width it reduces
    // that part of the picture to.
    cv::Rect checkArea(const cv::Size& picture, int& detectionWidth) const;
    cv::Rect2d landmarkBounds() const;
    // The grey picture inside the landmarks' bounds, reduced to a small
    // square; empty when it is flat or outside the picture.
    cv::Mat facePatch(const cv::Mat& grey) const;

    std::unique_ptr<Regressor> regressor_;
    FaceDetectionWorker detector_;
    Points points_ {};
    cv::Mat reference_;
    bool trackingInitialised_ = false;
    bool detectionSuccess_ = false;
    bool haveFace_ = false;
    bool checkPending_ = false;
    bool detectionWanted_ = false;
    std::uint64_t staleBefore_ = 0;
    std::int64_t failuresInRow_ = 0;
    std::int64_t framesSinceCheck_ = 0;
    std::uint64_t frame_ = 0;
    int detectionsStarted_ = 0;
    int facesInLastDetection_ = 0;
    // Where a detector's box lies relative to the landmarks' bounds, in units
    // of the bounds' size: the regressor wants the box the detector would give.
    cv::Vec4d boxRelation_ {-0.07, -0.25, 1.14, 1.25};
};
