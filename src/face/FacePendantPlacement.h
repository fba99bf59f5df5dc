#pragma once

#include "src/face/FaceLandmarks.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QTransform>

// Where a face pendant goes: its size and corner from the face box, turned
// in 3-D with the head about the nose tip. The fire-breath pendant hangs from
// the upper lip and shows only while the mouth is open.
class FacePendantPlacement {
public:
    // The overlay entry's pendant fields: size and offset as fractions of the
    // face box.
    struct Pendant {
        QString path;
        float widthScale = 0, heightScale = 0, offsetX = 0, offsetY = 0;
    };

    struct Placement {
        bool draw = false;
        QSize size; // of the picture to ask the element for
        QPoint topLeft;
        QTransform transform; // for the painter while drawing it
    };

    // `landmarks` and `faceBox` are in the head's upright frame (turned back
    // by the roll about the nose tip); angles in radians.
    static Placement place(const cv::Rect2d& faceBox, const FaceLandmarks& landmarks, double pitch, double yaw,
        double roll, const Pendant& pendant);

    static bool isFireBreath(const QString& path);
    // The inner lips (62 above, 65 below) further apart than 7 % of the face
    // box's height; false when either is missing.
    static bool mouthOpen(const FaceLandmarks& landmarks, double boxHeight);
};
