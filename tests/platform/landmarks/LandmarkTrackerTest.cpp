#include "platform/landmarks/LandmarkTracker.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The public-domain astronaut portrait, 720 x 720 in the middle of a 1280 x
// 720 grey frame, shifted right by `shift` pixels.
cv::Mat astronautFrame(int shift = 0)
{
    static const cv::Mat photo = [] {
        cv::Mat grey = cv::imread(VANTIRO_FACE_PHOTO, cv::IMREAD_GRAYSCALE);
        cv::Mat big;
        if (!grey.empty())
            cv::resize(grey, big, cv::Size(kHeight, kHeight), 0, 0, cv::INTER_LINEAR);
        return big;
    }();
    cv::Mat frame(kHeight, kWidth, CV_8UC1, cv::Scalar(96));
    if (!photo.empty())
        photo.copyTo(frame(cv::Rect((kWidth - kHeight) / 2 + shift, 0, kHeight, kHeight)));
    return frame;
}

// Two sitters side by side: the portrait twice, 640 x 640 each.
cv::Mat twoSittersFrame()
{
    cv::Mat frame(kHeight, kWidth, CV_8UC1, cv::Scalar(96));
    const cv::Mat one = astronautFrame()(cv::Rect((kWidth - kHeight) / 2, 0, kHeight, kHeight));
    cv::Mat small;
    cv::resize(one, small, cv::Size(640, 640), 0, 0, cv::INTER_AREA);
    small.copyTo(frame(cv::Rect(0, 40, 640, 640)));
    small.copyTo(frame(cv::Rect(640, 40, 640, 640)));
    return frame;
}

class LandmarkTrackerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_FALSE(astronautFrame().empty());
        tracker_ = std::make_unique<LandmarkTracker>(VANTIRO_FACE_PREDICTOR);
    }
    static void TearDownTestSuite() { tracker_.reset(); }
    void SetUp() override
    {
        ASSERT_FALSE(cv::imread(VANTIRO_FACE_PHOTO).empty()) << "the astronaut photo of python3-skimage is missing";
        ASSERT_TRUE(tracker_->loaded());
        tracker_->resetTracking();
        params_.detectOnWorker = false;
    }

    static cv::Point2d centre(const LandmarkTracker::Points& p)
    {
        cv::Point2d sum(0, 0);
        for (const auto& q : p)
            sum += q;
        return sum * (1.0 / double(p.size()));
    }

    static std::unique_ptr<LandmarkTracker> tracker_;
    LandmarkParameters params_;
};

std::unique_ptr<LandmarkTracker> LandmarkTrackerTest::tracker_;

TEST_F(LandmarkTrackerTest, FindsOneFaceWithSixtyEightPointsInTheirPlaces)
{
    ASSERT_TRUE(tracker_->detectLandmarksInVideo(astronautFrame(), params_));
    EXPECT_EQ(tracker_->facesInLastDetection(), 1);
    EXPECT_EQ(tracker_->visibility().count(), 68u);
    const auto& p = tracker_->landmarks();
    // Inside the photo, in the layout's order: jaw from the left, eyes above
    // the nose tip, the nose tip above the mouth, the chin lowest.
    for (const auto& q : p) {
        EXPECT_GE(q.x, 280);
        EXPECT_LT(q.x, 1000);
        EXPECT_GE(q.y, 0);
        EXPECT_LT(q.y, kHeight);
    }
    EXPECT_LT(p[0].x, p[8].x);
    EXPECT_LT(p[8].x, p[16].x);
    EXPECT_LT(p[36].x, p[39].x);
    EXPECT_LT(p[39].x, p[42].x);
    EXPECT_LT(p[42].x, p[45].x);
    EXPECT_LT(p[37].y, p[30].y);
    EXPECT_LT(p[30].y, p[62].y);
    EXPECT_LT(p[62].y, p[8].y);
    const double eyeSpan = cv::norm(p[45] - p[36]);
    EXPECT_GT(eyeSpan, 60);
    EXPECT_LT(eyeSpan, 300);
}

TEST_F(LandmarkTrackerTest, PoseOfTheUprightPortraitIsPlausible)
{
    ASSERT_TRUE(tracker_->detectLandmarksInVideo(astronautFrame(), params_));
    const double f = (500.0 * kHeight / 480 + 500.0 * kWidth / 640) * 0.5;
    HeadPoseSolver::Pose pose {};
    ASSERT_TRUE(tracker_->pose(f, f, kWidth * 0.5, kHeight * 0.5, pose));
    const double degrees = 180 / kPi;
    EXPECT_NEAR((pose[3] - HeadPoseSolver::kModelPitch) * degrees, 0, 25);
    EXPECT_NEAR(pose[4] * degrees, 0, 25);
    EXPECT_NEAR(pose[5] * degrees, 0, 15);
    // In front of the camera, at a sitter's distance.
    EXPECT_GT(pose[2], 200);
    EXPECT_LT(pose[2], 2000);
}

TEST_F(LandmarkTrackerTest, FollowsAMovingFaceWithoutDetectingAgain)
{
    ASSERT_TRUE(tracker_->detectLandmarksInVideo(astronautFrame(), params_));
    const int detections = tracker_->detectionsStarted();
    const cv::Point2d start = centre(tracker_->landmarks());
    for (int step = 1; step <= 10; ++step) {
        ASSERT_TRUE(tracker_->detectLandmarksInVideo(astronautFrame(step * 6), params_)) << step;
        EXPECT_NEAR(centre(tracker_->landmarks()).x - start.x, step * 6, 3) << step;
        EXPECT_NEAR(centre(tracker_->landmarks()).y, start.y, 3) << step;
    }
    EXPECT_EQ(tracker_->detectionsStarted(), detections);
}

TEST_F(LandmarkTrackerTest, LostFaceIsSoughtAgainEverySixteenFailedFrames)
{
    ASSERT_TRUE(tracker_->detectLandmarksInVideo(astronautFrame(), params_));
    const cv::Mat empty(kHeight, kWidth, CV_8UC1, cv::Scalar(96));
    const int before = tracker_->detectionsStarted();
    for (int i = 0; i < 33; ++i)
        EXPECT_FALSE(tracker_->detectLandmarksInVideo(empty, params_)) << i;
    // The first failed frame, then the 17th and the 33rd.
    EXPECT_EQ(tracker_->detectionsStarted() - before, 3);
    // The face comes back: found again at the next sixteenth failed frame.
    int frames = 1;
    while (!tracker_->detectLandmarksInVideo(astronautFrame(), params_) && frames < 16)
        ++frames;
    EXPECT_EQ(frames, 16);
}

TEST_F(LandmarkTrackerTest, TrackedFaceIsCheckedByADetectionEverySixteenFrames)
{
    ASSERT_TRUE(tracker_->detectLandmarksInVideo(astronautFrame(), params_));
    const int before = tracker_->detectionsStarted();
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(tracker_->detectLandmarksInVideo(astronautFrame(), params_));
    EXPECT_EQ(tracker_->detectionsStarted() - before, 2);
}

// A check looks only around the tracked face, on its own thread or on the
// frame's: it finds that face and no other, where it is, and the face stays
// followed with its landmarks in place.
TEST_F(LandmarkTrackerTest, ACheckLooksOnlyAroundTheTrackedFaceAndFindsItInPlace)
{
    const cv::Mat frame = twoSittersFrame();
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "on the detection's thread" : "on the frame's thread");
        tracker_->resetTracking();
        params_.detectOnWorker = false;
        ASSERT_TRUE(tracker_->detectLandmarksInVideo(frame, params_));
        EXPECT_GE(tracker_->facesInLastDetection(), 2) << "the whole picture holds both sitters";
        const cv::Point2d start = centre(tracker_->landmarks());
        params_.detectOnWorker = onWorker;
        const int before = tracker_->detectionsStarted();
        // Frame 16 starts the check; its result is taken by the next frame.
        for (int i = 0; i < 17; ++i) {
            ASSERT_TRUE(tracker_->detectLandmarksInVideo(frame, params_)) << i;
            if (onWorker && tracker_->detectionsStarted() > before) {
                ASSERT_TRUE(tracker_->waitForDetection(10000));
            }
        }
        EXPECT_EQ(tracker_->detectionsStarted() - before, 1);
        EXPECT_EQ(tracker_->facesInLastDetection(), 1);
        EXPECT_NEAR(centre(tracker_->landmarks()).x, start.x, 3);
        EXPECT_NEAR(centre(tracker_->landmarks()).y, start.y, 3);
    }
}

TEST_F(LandmarkTrackerTest, DetectionOnTheThreadLetsFramesGoOnUntilItArrives)
{
    params_.detectOnWorker = true;
    const cv::Mat frame = astronautFrame();
    EXPECT_FALSE(tracker_->detectLandmarksInVideo(frame, params_));
    EXPECT_EQ(tracker_->detectionsStarted() > 0, true);
    ASSERT_TRUE(tracker_->waitForDetection(10000));
    EXPECT_TRUE(tracker_->detectLandmarksInVideo(frame, params_));
    EXPECT_EQ(tracker_->facesInLastDetection(), 1);
}

TEST_F(LandmarkTrackerTest, FrameWithoutAFaceFindsNothing)
{
    const cv::Mat empty(kHeight, kWidth, CV_8UC1, cv::Scalar(96));
    EXPECT_FALSE(tracker_->detectLandmarksInVideo(empty, params_));
    HeadPoseSolver::Pose pose {};
    EXPECT_FALSE(tracker_->pose(500, 500, 640, 360, pose));
}

TEST(LandmarkTrackerLoad, MissingOrForeignModelFileIsNotLoaded)
{
    EXPECT_FALSE(LandmarkTracker("/nonexistent/model.dat").loaded());
    EXPECT_FALSE(LandmarkTracker(VANTIRO_FACE_PHOTO).loaded());
}

TEST(LandmarkTrackerLoad, AnAbandonedLoadStopsAtItsNextReadAndLoadsNothing)
{
    // The regressor is read in pieces of 64 KiB (about 1500 of them), and
    // the load asks before each whether it is still wanted.
    int asked = 0;
    EXPECT_TRUE(LandmarkTracker(VANTIRO_FACE_PREDICTOR, [&asked] { return ++asked < 0; }).loaded());
    EXPECT_GT(asked, 1000);
    asked = 0;
    EXPECT_FALSE(LandmarkTracker(VANTIRO_FACE_PREDICTOR, [&asked] { return ++asked > 3; }).loaded());
    EXPECT_LE(asked, 8) << "the load went on reading";
}

} // namespace
