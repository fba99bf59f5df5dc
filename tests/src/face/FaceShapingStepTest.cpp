#include "src/face/FacePendantPlacement.h"
#include "src/face/FaceShapingStep.h"
#include "src/face/FaceWarpPlan.h"
#include "src/pipeline/OverlayList.h"
#include "tests/support/PortraitPicture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kLoadTimeoutMs = 60000;

// Pendant entries as the overlay list hands them over, drawn as a plain
// colour so the test can find them.
class PendantOverlays : public OverlayList {
public:
    explicit PendantOverlays(QString path)
        : path_(std::move(path))
    {
    }
    bool hasFacePendant() const override { return true; }
    bool blendPresent() const override { return false; }
    bool takeBlendChanged() override { return false; }
    QImage renderMatBackground(const QSize&) override { return {}; }
    QImage renderBlendImage(const QSize&) override { return {}; }
    void draw(QImage&, bool) override { }
    // The first two numbers scale the face box: full width and half its height, which the size
    // checks below rely on.
    std::optional<FacePendant> firstFacePendant() override { return FacePendant {path_, 1.0f, 0.5f, 0.0f, 0.6f}; }
    QImage renderFacePendant(const QSize& size) override
    {
        ++renders;
        lastSize = size;
        QImage picture(size, QImage::Format_ARGB32);
        // The fill is fully opaque, because the searches compare whole QRgb values and qRgb()
        // carries alpha 255.
        picture.fill(QColor(255, 0, 255));
        return picture;
    }
    int renders = 0;
    QSize lastSize;

private:
    QString path_;
};

// Counts exact matches only, so a magenta pixel blended with the picture is left out. Reading rows
// as QRgb needs a 32-bit frame.
int magentaPixels(const QImage& frame)
{
    int count = 0;
    for (int y = 0; y < frame.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            count += row[x] == qRgb(255, 0, 255);
    }
    return count;
}

class FaceShapingStepTest : public ::testing::Test {
protected:
    // Loading runs in the background: it has to be requested first and then waited for, or the
    // tests would start without models.
    static void SetUpTestSuite()
    {
        FaceModelSources sources;
        sources.installedModel = FaceModelSources::kInstalledModel;
        step_ = std::make_unique<FaceShapingStep>(sources);
        step_->loader().request();
        ASSERT_TRUE(step_->loader().waitUntilDone(kLoadTimeoutMs));
    }
    // Releases the models at the end of the suite instead of leaving them to the destruction of
    // static objects.
    static void TearDownTestSuite() { step_.reset(); }

    void SetUp() override
    {
        ASSERT_FALSE(QImage(QStringLiteral(VANTIRO_FACE_PHOTO)).isNull()) << "the astronaut photo of python3-skimage is missing";
        ASSERT_TRUE(step_->modelsLoaded());
        // The public-domain astronaut portrait of python3-skimage.
        frame_ = portraitPicture(QStringLiteral(VANTIRO_FACE_PHOTO), kWidth, kHeight);
        // A detection still running for an earlier test finishes first.
        ASSERT_TRUE(step_->loader().tracker().waitForDetection(kLoadTimeoutMs));
        // The tracker lives on in the shared step, so without this reset a test would begin with
        // the face its predecessor followed. Resetting before the wait above would let a late
        // detection bring old results back.
        step_->loader().tracker().resetTracking();
        // The first frame starts a detection on its thread; once it is done
        // the face is followed from frame to frame.
        QImage first = frame_;
        // The step writes into the image it is given, so it gets a copy and frame_ stays the
        // untouched reference for comparisons. The null overlay list means no pendant is drawn.
        step_->apply(first, shapingOff(), nullptr);
        ASSERT_TRUE(step_->loader().tracker().waitForDetection(kLoadTimeoutMs));
        QImage second = frame_;
        step_->apply(second, shapingOff(), nullptr);
        ASSERT_TRUE(step_->faceFound());
    }

    static FaceShaper::Settings shapingOff() { return {}; }

    // Every changed pixel lies inside one of the circles (top-down centre,
    // radius), given in the frame's bottom-up rows.
    static bool changesInside(const QImage& before, const QImage& after, const std::vector<cv::Vec3i>& circles,
        int& changed)
    {
        changed = 0;
        bool inside = true;
        for (int y = 0; y < before.height(); ++y) {
            const QRgb* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
            const QRgb* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
            // Row 0 of the frame is the lowest: at a height of 720 it becomes 719 in the
            // landmarks' top-down count.
            const int top = before.height() - 1 - y;
            for (int x = 0; x < before.width(); ++x) {
                if (a[x] == b[x])
                    continue;
                ++changed;
                bool any = false;
                for (const cv::Vec3i& c : circles) {
                    const int dx = x - c[0], dy = top - c[1];
                    // Comparing squares avoids the root; a pixel exactly on the rim counts as
                    // inside. Circles may overlap, and lying in one of them is enough.
                    any = any || dx * dx + dy * dy <= c[2] * c[2];
                }
                inside = inside && any;
            }
        }
        return inside;
    }

    static std::unique_ptr<FaceShapingStep> step_;
    QImage frame_;
};

std::unique_ptr<FaceShapingStep> FaceShapingStepTest::step_;

TEST_F(FaceShapingStepTest, FindsTheAstronautsSixtyEightLandmarks)
{
    QImage frame = frame_;
    FaceShaper::Settings s;
    s.eyesOn = true;
    step_->apply(frame, s, nullptr);
    ASSERT_TRUE(step_->faceFound());
    const FaceLandmarks& e = step_->lastLandmarks();
    EXPECT_EQ(e.count(), 68);
    // Top-down: the eyes above the nose tip, the chin lowest, inside the photo.
    EXPECT_LT(e.at(37).y, e.at(30).y);
    EXPECT_LT(e.at(30).y, e.at(8).y);
    // The portrait is a square of the frame's height in the middle of its width, so the jaw's ends
    // must lie between x = 280 and x = 1000.
    EXPECT_GT(e.at(0).x, (kWidth - kHeight) / 2);
    EXPECT_LT(e.at(16).x, (kWidth + kHeight) / 2);
}

TEST_F(FaceShapingStepTest, StrengthZeroLeavesTheFrameAsItWas)
{
    QImage frame = frame_;
    FaceShaper::Settings s;
    // The switches are on but the strengths keep their defaults, so this covers the path where a
    // face is found and shaping is enabled yet no pixel may differ.
    s.eyesOn = s.cheekboneOn = s.cheeksOn = s.chinOn = true;
    step_->apply(frame, s, nullptr);
    EXPECT_TRUE(step_->faceFound());
    EXPECT_TRUE(frame == frame_);
}

TEST_F(FaceShapingStepTest, EachStepChangesThePictureOnlyAroundTheLandmarksItNames)
{
    using G = FaceWarpPlan::Group;
    struct Case {
        const char* name;
        bool eyes, cheekbone, cheeks, chin;
    };
    const Case cases[] = {{"eyes", true, false, false, false}, {"cheekbone", false, true, false, false},
        {"cheeks", false, false, true, false}, {"chin", false, false, false, true}};
    for (const Case& c : cases) {
        FaceShaper::Settings s;
        // Strengths are set for all groups in every case and only the switches differ, so a group
        // that ignored its switch would show up as a change outside the expected circles.
        s.eyes = 1.0f;
        s.cheekbone = s.cheeks = s.chin = 40;
        s.eyesOn = c.eyes;
        s.cheekboneOn = c.cheekbone;
        s.cheeksOn = c.cheeks;
        s.chinOn = c.chin;
        QImage frame = frame_;
        step_->apply(frame, s, nullptr);
        ASSERT_TRUE(step_->faceFound()) << c.name;
        // Taken after apply(), so that the circles are built from the landmarks of this very frame
        // and not from those of the previous case.
        const FaceLandmarks& e = step_->lastLandmarks();
        std::vector<cv::Vec3i> circles;
        if (c.eyes) {
            const auto eyes = FaceWarpPlan::eyes(e);
            ASSERT_TRUE(eyes.has_value());
            circles.push_back({eyes->firstX, eyes->firstY, eyes->firstRadius});
            circles.push_back({eyes->secondX, eyes->secondY, eyes->secondRadius});
        }
        // The default shifts stand in for those of the real head turn. If the plan assumes 6 and
        // the step used 3, a centre is 3 pixels off, which the 4 added to the radius absorbs. In
        // the eyes case this list is empty.
        for (const auto& w : FaceWarpPlan::warps(e, {}, c.cheekbone, c.cheeks, c.chin)) {
            // The second cheekbone warp sits one shift below its landmark,
            // three or six pixels with the head's turn.
            circles.push_back({w.centreX, w.centreY, w.radius + 4});
            EXPECT_TRUE(w.group == G::Cheekbone ? c.cheekbone : w.group == G::Cheeks ? c.cheeks : c.chin);
        }
        int changed = 0;
        EXPECT_TRUE(changesInside(frame_, frame, circles, changed)) << c.name;
        // Guards against an empty success: an unchanged frame would pass the check above.
        EXPECT_GT(changed, 100) << c.name;
    }
}

TEST_F(FaceShapingStepTest, FrameOfAnotherSizeStartsTrackingAfresh)
{
    LandmarkTracker& tracker = step_->loader().tracker();
    ASSERT_TRUE(tracker.trackingInitialised());
    QImage small = frame_.scaled(640, 360);
    step_->apply(small, shapingOff(), nullptr);
    // The new size drops the tracking at once, and the detection it starts is only taken up by a
    // later frame; hence the wait and the second apply() before a face is expected.
    EXPECT_FALSE(tracker.trackingInitialised());
    ASSERT_TRUE(tracker.waitForDetection(kLoadTimeoutMs));
    step_->apply(small, shapingOff(), nullptr);
    EXPECT_TRUE(step_->faceFound());
    // Back to the old size: afresh again.
    QImage frame = frame_;
    step_->apply(frame, shapingOff(), nullptr);
    EXPECT_FALSE(tracker.trackingInitialised());
}

TEST_F(FaceShapingStepTest, FrameWithoutAFacePassesThrough)
{
    QImage empty(kWidth, kHeight, QImage::Format_ARGB32);
    empty.fill(QColor(90, 100, 110));
    // QImage shares its pixels until one copy is written to, so this keeps the original content
    // even if the step paints into the other.
    const QImage before = empty;
    FaceShaper::Settings s;
    s.eyes = 1.0f;
    s.cheekbone = s.cheeks = s.chin = 40;
    s.eyesOn = s.cheekboneOn = s.cheeksOn = s.chinOn = true;
    PendantOverlays overlays(QStringLiteral("/pendants/hat.xox"));
    // SetUp left a followed face and the size is unchanged, so the very first blank frame must
    // already lose it.
    for (int i = 0; i < 3; ++i) {
        step_->apply(empty, s, &overlays);
        EXPECT_FALSE(step_->faceFound());
    }
    EXPECT_TRUE(empty == before);
    // The list reports a pendant throughout, so zero renders shows that the missing face alone
    // prevents the drawing.
    EXPECT_EQ(overlays.renders, 0);
}

TEST_F(FaceShapingStepTest, PendantIsDrawnOnTheFaceAtTheFaceBoxsSize)
{
    PendantOverlays overlays(QStringLiteral("/pendants/hat.xox"));
    QImage frame = frame_;
    step_->apply(frame, shapingOff(), &overlays);
    ASSERT_TRUE(step_->faceFound());
    EXPECT_EQ(overlays.renders, 1);
    const cv::Rect2d box = step_->lastLandmarks().bounds();
    EXPECT_NEAR(overlays.lastSize.width(), box.width, box.width * 0.1);
    EXPECT_NEAR(overlays.lastSize.height(), box.height * 0.5, box.height * 0.1);
    // Half the area is enough, since only exact magenta counts and blended pixels drop out.
    EXPECT_GT(magentaPixels(frame), overlays.lastSize.width() * overlays.lastSize.height() / 2);
}

TEST_F(FaceShapingStepTest, FireBreathHangsFromTheOpenMouth)
{
    // The astronaut smiles with her teeth showing: the inner lips are apart.
    // (That a closed mouth draws nothing is shown on the placement alone.)
    PendantOverlays overlays(QStringLiteral("/pendants/penhuo.xox"));
    QImage frame = frame_;
    step_->apply(frame, shapingOff(), &overlays);
    ASSERT_TRUE(step_->faceFound());
    const FaceLandmarks& e = step_->lastLandmarks();
    // The flame is drawn only for an open mouth, so this confirms the precondition on the photo
    // before the drawing is judged.
    ASSERT_TRUE(FacePendantPlacement::mouthOpen(e, e.bounds().height));
    ASSERT_EQ(overlays.renders, 1);
    // The flame's top edge is at the upper lip, centred on it (rows
    // bottom-up in the frame).
    int top = kHeight, left = kWidth, right = -1;
    for (int y = 0; y < kHeight; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            if (row[x] != qRgb(255, 0, 255))
                continue;
            top = std::min(top, kHeight - 1 - y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    ASSERT_GE(right, 0);
    EXPECT_NEAR(top, e.at(62).y, 8);
    EXPECT_NEAR((left + right) / 2.0, e.at(62).x, 12);
}

} // namespace
