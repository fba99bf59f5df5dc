#include "src/face/FaceShapingStep.h"

#include "src/face/FacePendantPlacement.h"
#include "src/face/FaceWarpPlan.h"
#include "src/pipeline/OverlayList.h"

#include <opencv2/imgproc.hpp>

#include <QPainter>

#include <optional>

namespace {

constexpr double kPi = 3.141592653589793;
// Yaw turns into degrees with pi to seven places; the warps' 30-degree
// limits are measured in those.
constexpr double kYawPi = 3.1415926;

// The overlay list's first face pendant, as the placement needs it.
std::optional<FacePendantPlacement::Pendant> firstPendant(OverlayList& overlays)
{
    const auto entry = overlays.firstFacePendant();
    if (!entry)
        return std::nullopt;
    return FacePendantPlacement::Pendant {entry->path, entry->widthScale, entry->heightScale, entry->offsetX,
        entry->offsetY};
}

// Its picture scaled to the placement's size, upright; null when the
// element cannot be built.
QImage pendantPicture(OverlayList& overlays, const QSize& size)
{
    return overlays.renderFacePendant(size);
}

} // namespace

FaceShapingStep::FaceShapingStep(FaceModelSources sources)
    : loader_(std::move(sources))
{
}

double FaceShapingStep::focalLength(int width, int height)
{
    return (500.0 * height / 480 + 500.0 * width / 640) * 0.5;
}

void FaceShapingStep::wrapFrame(QImage& frame)
{
    const QSize size = frame.size();
    if (size != wrapped_) {
        // Landmarks of another picture size mean nothing here.
        loader_.tracker().resetTracking();
        wrapped_ = size;
    }
    frameView_ = cv::Mat(frame.height(), frame.width(), CV_8UC4, frame.bits(), std::size_t(frame.bytesPerLine()));
}

void FaceShapingStep::apply(QImage& frame, const Settings& settings, OverlayList* overlays)
{
    if (!loader_.loaded()) {
        // The first frame that wants a face effect asks for the models;
        // frames pass unchanged while they load.
        loader_.request();
        return;
    }
    if (frame.isNull() || frame.depth() != 32)
        return;
    wrapFrame(frame);
    // The tracker and the drawing want the rows top-down.
    cv::flip(frameView_, frameView_, 0);
    double pitch = 0, yaw = 0, roll = 0;
    bool posed = false;
    faceFound_ = track(pitch, yaw, roll, posed);
    if (faceFound_) {
        shape(settings, yaw * 180 / kYawPi);
        if (overlays && posed)
            drawPendant(frame, *overlays, pitch, yaw, roll);
    }
    cv::flip(frameView_, frameView_, 0);
}

bool FaceShapingStep::track(double& pitch, double& yaw, double& roll, bool& posed)
{
    cv::cvtColor(frameView_, grey_, cv::COLOR_BGRA2GRAY);
    LandmarkTracker& tracker = loader_.tracker();
    if (!tracker.detectLandmarksInVideo(grey_, loader_.parameters()))
        return false;
    const auto& points = tracker.landmarks();
    const auto visible = tracker.visibility();
    faceLandmarks_ = FaceLandmarks();
    for (int n = 0; n < FaceLandmarks::kCount; ++n) {
        if (visible.test(std::size_t(n)))
            faceLandmarks_.set(n, cv::Point(int(points[std::size_t(n)].x), int(points[std::size_t(n)].y)));
    }
    const int w = frameView_.cols, h = frameView_.rows;
    const double f = focalLength(w, h);
    HeadPoseSolver::Pose pose {};
    posed = tracker.pose(f, f, w * 0.5, h * 0.5, pose);
    if (posed) {
        pitch = pose[3] - HeadPoseSolver::kModelPitch;
        yaw = pose[4];
        roll = pose[5];
    }
    return true;
}

void FaceShapingStep::shape(const Settings& settings, double yawDegrees)
{
    if (settings.eyesOn) {
        if (const auto e = FaceWarpPlan::eyes(faceLandmarks_)) {
            eyes_.enlargeEyes(frameView_, settings.eyes, e->firstX, e->firstY, e->secondX, e->secondY, e->firstRadius,
                e->secondRadius);
        }
    }
    const auto warps = FaceWarpPlan::warps(faceLandmarks_, FaceWarpPlan::shiftsFor(yawDegrees), settings.cheekboneOn,
        settings.cheeksOn, settings.chinOn);
    for (const FaceWarpPlan::Warp& w : warps) {
        const std::int32_t strength = w.group == FaceWarpPlan::Group::Cheekbone ? settings.cheekbone
            : w.group == FaceWarpPlan::Group::Cheeks                           ? settings.cheeks
                                                                               : settings.chin;
        warp_.warpLocal(frameView_, w.centreX, w.centreY, w.targetX, w.targetY, strength, w.radius);
    }
}

void FaceShapingStep::drawPendant(QImage& frame, OverlayList& overlays, double pitch, double yaw, double roll)
{
    const auto pendant = firstPendant(overlays);
    if (!pendant)
        return;
    // The box of the face turned upright about the nose tip; the painter
    // turns the pendant back with the head.
    const FaceLandmarks upright = faceLandmarks_.rotatedAbout(FaceLandmarks::kNoseTip, roll * 180 / kPi);
    const cv::Rect2d box = upright.bounds();
    const auto placement = FacePendantPlacement::place(box, upright, pitch, yaw, roll, *pendant);
    if (!placement.draw || placement.size.isEmpty())
        return;
    const QImage picture = pendantPicture(overlays, placement.size);
    if (picture.isNull())
        return;
    QPainter painter(&frame);
    painter.setTransform(placement.transform);
    painter.drawImage(placement.topLeft, picture);
    painter.setTransform(QTransform());
}
