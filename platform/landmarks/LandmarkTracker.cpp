#include "platform/landmarks/LandmarkTracker.h"

#include <dlib/image_processing/shape_predictor.h>
#include <dlib/opencv/cv_image.h>
#include <dlib/serialize.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <istream>
#include <vector>

struct LandmarkTracker::Regressor {
    dlib::shape_predictor predictor;
    bool loaded = false;
};

namespace {

// A frame's landmarks whose bounds grew or shrank more than this, against
// the last frame's, are taken as lost rather than followed.
constexpr double kMaxAreaChange = 2.0;
constexpr double kMinFaceWidth = 16.0;
// A check detection that overlaps the tracked face less than this has found
// another face or none.
constexpr double kMinOverlap = 0.3;
// The regressor always returns a face-shaped set of points, even on a wall:
// a followed face must still look like the face last detected there (the
// normalised correlation of the two grey patches).
constexpr double kMinLikeness = 0.4;
constexpr int kPatchSide = 32;
// A check of the tracked face looks only around it: its landmarks' bounds
// with this much of their longer side on every side (the detector's box
// reaches above the brows), reduced so that the bounds are about
// kCheckFaceWidth pixels wide. The detector finds faces from about 80
// pixels; a whole picture's detection costs five to ten times as much.
constexpr double kCheckMargin = 0.5;
constexpr double kCheckFaceWidth = 110.0;

// The model file as a stream that ends early once the load is abandoned:
// dlib then finds the data cut short and throws, and the load ends.
class AbandonableFile : public std::streambuf {
public:
    AbandonableFile(const std::string& path, std::function<bool()> abandoned)
        : abandoned_(std::move(abandoned))
        , buffer_(kChunk)
    {
        file_.open(path, std::ios::in | std::ios::binary);
    }
    bool isOpen() const { return file_.is_open(); }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (abandoned_ && abandoned_())
            return traits_type::eof();
        const std::streamsize n = file_.sgetn(buffer_.data(), std::streamsize(buffer_.size()));
        if (n <= 0)
            return traits_type::eof();
        setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    static constexpr std::size_t kChunk = 1 << 16;
    std::function<bool()> abandoned_;
    std::filebuf file_;
    std::vector<char> buffer_;
};

double overlap(const cv::Rect2d& a, const cv::Rect2d& b)
{
    const double common = (a & b).area();
    const double all = a.area() + b.area() - common;
    return all > 0 ? common / all : 0.0;
}

} // namespace

LandmarkTracker::LandmarkTracker(const std::string& predictorPath, std::function<bool()> abandoned)
    : regressor_(std::make_unique<Regressor>())
{
    // OpenCV's own worker threads cost more processor time than they save
    // on pictures this small (they spin while they wait for work): its calls
    // run on the tracker's threads alone. The tracker is OpenCV's only user.
    cv::setNumThreads(0);
    try {
        AbandonableFile file(predictorPath, std::move(abandoned));
        if (!file.isOpen())
            return;
        std::istream in(&file);
        dlib::deserialize(regressor_->predictor, in);
        regressor_->loaded = regressor_->predictor.num_parts() == kLandmarks;
    } catch (const std::exception&) {
        regressor_->loaded = false;
    }
}

LandmarkTracker::~LandmarkTracker() = default;

bool LandmarkTracker::loaded() const
{
    return regressor_->loaded;
}

void LandmarkTracker::resetTracking()
{
    trackingInitialised_ = false;
    detectionSuccess_ = false;
    haveFace_ = false;
    failuresInRow_ = 0;
    framesSinceCheck_ = 0;
    detectionWanted_ = false;
    // A detection still running saw a picture of the old kind.
    staleBefore_ = frame_ + 1;
}

bool LandmarkTracker::detectLandmarksInVideo(const cv::Mat& grey, const LandmarkParameters& params)
{
    ++frame_;
    if (!loaded() || grey.empty() || grey.type() != CV_8UC1)
        return false;
    const int every = std::max(1, params.reinitVideoEvery);

    bool fitted = false;
    FaceDetectionWorker::Result finished;
    if (detector_.take(finished) && finished.frame >= staleBefore_) {
        facesInLastDetection_ = int(finished.faces.size());
        fitted = adoptDetection(grey, finished.faces, checkPending_);
    }
    if (!fitted && haveFace_)
        fitted = follow(grey);

    bool checking = false;
    if (fitted) {
        ++framesSinceCheck_;
        if (params.validateDetections && framesSinceCheck_ >= every) {
            detectionWanted_ = true;
            checking = true;
        }
    } else if (!trackingInitialised_ || failuresInRow_ % every == 0) {
        detectionWanted_ = true;
    }
    if (detectionWanted_) {
        cv::Rect area(0, 0, grey.cols, grey.rows);
        int width = params.detectionWidth;
        if (checking)
            area = checkArea(grey.size(), width);
        if (!params.detectOnWorker) {
            detectionWanted_ = false;
            framesSinceCheck_ = 0;
            ++detectionsStarted_;
            const std::vector<cv::Rect> faces = detector_.detect(grey(area), width, area.tl());
            facesInLastDetection_ = int(faces.size());
            if (checking || !fitted)
                fitted = adoptDetection(grey, faces, checking);
        } else if (detector_.submit(grey(area), width, frame_, area.tl())) {
            detectionWanted_ = false;
            framesSinceCheck_ = 0;
            checkPending_ = checking;
            ++detectionsStarted_;
        }
    }

    detectionSuccess_ = fitted;
    failuresInRow_ = fitted ? 0 : failuresInRow_ + 1;
    return fitted;
}

bool LandmarkTracker::follow(const cv::Mat& grey)
{
    const cv::Rect2d before = landmarkBounds();
    const Points kept = points_;
    if (fitIn(grey, boxFromLandmarks()) && plausible(before, landmarkBounds(), grey.size())) {
        const cv::Mat patch = facePatch(grey);
        if (!patch.empty() && !reference_.empty()) {
            cv::Mat score;
            cv::matchTemplate(patch, reference_, score, cv::TM_CCOEFF_NORMED);
            if (score.at<float>(0, 0) >= kMinLikeness)
                return true;
        }
    }
    points_ = kept;
    haveFace_ = false;
    return false;
}

bool LandmarkTracker::adoptDetection(const cv::Mat& grey, const std::vector<cv::Rect>& faces, bool checking)
{
    if (faces.empty()) {
        if (checking)
            haveFace_ = false;
        return false;
    }
    cv::Rect chosen = faces.front();
    if (checking && haveFace_) {
        const cv::Rect2d tracked = landmarkBounds();
        double best = 0;
        for (const cv::Rect& face : faces) {
            const double o = overlap(tracked, cv::Rect2d(face));
            if (o > best) {
                best = o;
                chosen = face;
            }
        }
        if (best < kMinOverlap) {
            haveFace_ = false;
            return false;
        }
    }
    if (!fitIn(grey, chosen)) {
        haveFace_ = false;
        return false;
    }
    const cv::Rect2d bounds = landmarkBounds();
    if (bounds.width > 0 && bounds.height > 0) {
        boxRelation_ = {(chosen.x - bounds.x) / bounds.width, (chosen.y - bounds.y) / bounds.height,
            chosen.width / bounds.width, chosen.height / bounds.height};
    }
    reference_ = facePatch(grey);
    haveFace_ = !reference_.empty();
    trackingInitialised_ = true;
    return haveFace_;
}

cv::Mat LandmarkTracker::facePatch(const cv::Mat& grey) const
{
    const cv::Rect2d b = landmarkBounds();
    const cv::Rect box = cv::Rect(int(b.x), int(b.y), int(std::ceil(b.width)), int(std::ceil(b.height)))
        & cv::Rect(0, 0, grey.cols, grey.rows);
    if (box.width < 2 || box.height < 2)
        return {};
    cv::Mat patch;
    cv::resize(grey(box), patch, cv::Size(kPatchSide, kPatchSide), 0, 0, cv::INTER_AREA);
    // A flat patch has nothing to compare.
    cv::Scalar mean, deviation;
    cv::meanStdDev(patch, mean, deviation);
    if (deviation[0] < 2.0)
        return {};
    return patch;
}

bool LandmarkTracker::fitIn(const cv::Mat& grey, const cv::Rect& box)
{
    if (box.width <= 0 || box.height <= 0)
        return false;
    const dlib::cv_image<unsigned char> image(grey);
    const dlib::rectangle rect(box.x, box.y, box.x + box.width - 1, box.y + box.height - 1);
    const dlib::full_object_detection shape = regressor_->predictor(image, rect);
    if (shape.num_parts() != kLandmarks)
        return false;
    for (unsigned long i = 0; i < kLandmarks; ++i)
        points_[i] = cv::Point2d(double(shape.part(i).x()), double(shape.part(i).y()));
    return true;
}

bool LandmarkTracker::plausible(const cv::Rect2d& before, const cv::Rect2d& after, const cv::Size& picture) const
{
    if (after.width < kMinFaceWidth || after.height < kMinFaceWidth || before.area() <= 0)
        return false;
    const double change = after.area() / before.area();
    if (change > kMaxAreaChange || change < 1.0 / kMaxAreaChange)
        return false;
    const double cx = after.x + after.width / 2, cy = after.y + after.height / 2;
    return cx >= 0 && cy >= 0 && cx < picture.width && cy < picture.height;
}

cv::Rect2d LandmarkTracker::landmarkBounds() const
{
    double left = points_[0].x, right = left, top = points_[0].y, bottom = top;
    for (const cv::Point2d& p : points_) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return {left, top, right - left, bottom - top};
}

cv::Rect LandmarkTracker::checkArea(const cv::Size& picture, int& detectionWidth) const
{
    const cv::Rect2d b = landmarkBounds();
    const double margin = std::max(b.width, b.height) * kCheckMargin;
    const cv::Rect area = cv::Rect(int(std::floor(b.x - margin)), int(std::floor(b.y - margin)),
                              int(std::ceil(b.width + 2 * margin)), int(std::ceil(b.height + 2 * margin)))
        & cv::Rect(0, 0, picture.width, picture.height);
    const double scale = b.width > kCheckFaceWidth ? kCheckFaceWidth / b.width : 1.0;
    detectionWidth = std::max(1, int(std::lround(area.width * scale)));
    return area;
}

cv::Rect LandmarkTracker::boxFromLandmarks() const
{
    const cv::Rect2d b = landmarkBounds();
    return cv::Rect(int(std::lround(b.x + boxRelation_[0] * b.width)), int(std::lround(b.y + boxRelation_[1] * b.height)),
        int(std::lround(boxRelation_[2] * b.width)), int(std::lround(boxRelation_[3] * b.height)));
}

std::bitset<LandmarkTracker::kLandmarks> LandmarkTracker::visibility() const
{
    std::bitset<kLandmarks> visible;
    visible.set();
    // A head turned far to one side hides the far half of the jaw line: the
    // nose tip then sits close to the other end of it.
    const double span = points_[16].x - points_[0].x;
    if (span <= 0)
        return visible;
    const double nose = (points_[30].x - points_[0].x) / span;
    if (nose < 0.15) {
        for (int i = 0; i <= 5; ++i)
            visible.reset(std::size_t(i));
    } else if (nose > 0.85) {
        for (int i = 11; i <= 16; ++i)
            visible.reset(std::size_t(i));
    }
    return visible;
}

bool LandmarkTracker::pose(double fx, double fy, double cx, double cy, HeadPoseSolver::Pose& pose) const
{
    if (!haveFace_)
        return false;
    return HeadPoseSolver::solve(points_, visibility(), fx, fy, cx, cy, pose);
}
