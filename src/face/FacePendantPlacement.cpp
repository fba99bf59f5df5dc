/*
 * Works out a pendant's size, corner and 3-D turn from the face box and head angles. Without a
 * nose tip, or with the fire-breath mouth closed, draw stays false and the other fields must not
 * be used.
 */
#include "src/face/FacePendantPlacement.h"

#include <cmath>

namespace {

constexpr double kMouthOpenShare = 0.07;
constexpr double kHeightExcessShare = 0.4;

} // namespace

bool FacePendantPlacement::isFireBreath(const QString& path)
{
    return path.contains(QStringLiteral("/penhuo.xox"));
}

bool FacePendantPlacement::mouthOpen(const FaceLandmarks& landmarks, double boxHeight)
{
    if (!landmarks.hasAll({62, 65}))
        return false;
    const float dx = float(landmarks.at(62).x - landmarks.at(65).x);
    const float dy = float(landmarks.at(62).y - landmarks.at(65).y);
    // For a box 200 high, the lips must be more than 14 pixels apart.
    return double(std::sqrt(dx * dx + dy * dy)) > kMouthOpenShare * boxHeight;
}

FacePendantPlacement::Placement FacePendantPlacement::place(const cv::Rect2d& faceBox, const FaceLandmarks& landmarks,
    double pitch, double yaw, double roll, const Pendant& pendant)
{
    Placement out;
    if (!landmarks.has(FaceLandmarks::kNoseTip))
        return out;
    const double W = faceBox.width, H = faceBox.height;
    // A turned head looks narrower, so this is the width lost to the turn: 100 wide at 60 degrees
    // gives 200 - 100 = 100. It takes the sign of yaw, so the corner shifts left for a positive
    // yaw and right for a negative one.
    double widthExcess = W / std::cos(std::fabs(yaw)) - W;
    if (yaw < 0)
        widthExcess = -widthExcess;
    double heightExcess = H / std::cos(std::fabs(pitch)) - H;
    if (pitch < 0)
        heightExcess = -heightExcess;

    const cv::Point n = landmarks.at(FaceLandmarks::kNoseTip);
    // QTransform applies the latest call first: a point is moved so the nose tip is the origin,
    // turned by roll, yaw and pitch, then moved back.
    out.transform.translate(n.x, n.y);
    out.transform.rotateRadians(-pitch, Qt::XAxis);
    out.transform.rotateRadians(yaw, Qt::YAxis);
    out.transform.rotateRadians(roll, Qt::ZAxis);
    out.transform.translate(-n.x, -n.y);

    out.size = QSize(int(pendant.widthScale * W), int(pendant.heightScale * H));
    if (isFireBreath(pendant.path)) {
        if (!landmarks.has(62) || !mouthOpen(landmarks, H))
            return out;
        const cv::Point lip = landmarks.at(62);
        // Half the pendant's width is taken off to centre it under the lip.
        out.topLeft = QPoint(int(lip.x - pendant.widthScale * W * 0.5), lip.y);
    } else {
        out.topLeft = QPoint(int(faceBox.x - pendant.offsetX * W - widthExcess),
            int(faceBox.y - pendant.offsetY * H + kHeightExcessShare * heightExcess));
    }
    out.draw = true;
    return out;
}
