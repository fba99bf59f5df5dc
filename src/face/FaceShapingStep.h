#pragma once

#include "src/face/EyeEnlargement.h"
#include "src/face/FaceLandmarks.h"
#include "src/face/FaceModelLoader.h"
#include "src/pipeline/FaceShaper.h"
#include "src/face/LocalWarp.h"

#include <opencv2/core.hpp>

#include <QSize>

#include <memory>

// The face step of the pipeline: tracks the face in camera frames, enlarges
// the eyes, pulls jaw line, cheeks and chin inwards and draws the face
// pendant on it. Its first frame starts loading the models; it is inert
// until the loader has them.
class FaceShapingStep : public FaceShaper {
public:
    explicit FaceShapingStep(FaceModelSources sources = FaceModelSources::standard());

    bool modelsLoaded() const override { return loader_.loaded(); }
    bool isLoading() const override { return loader_.loading(); }
    void apply(QImage& frame, const Settings& settings, OverlayList* overlays) override;

    FaceModelLoader& loader() { return loader_; }
    // Whether the last frame had a face, and its landmarks (tests).
    const FaceLandmarks& lastLandmarks() const { return faceLandmarks_; }
    bool faceFound() const { return faceFound_; }

    // Camera intrinsics the pose is solved with, for a w x h picture.
    static double focalLength(int width, int height);

private:
    void wrapFrame(QImage& frame);
    bool track(double& pitch, double& yaw, double& roll, bool& posed);
    void shape(const Settings& settings, double yawDegrees);
    void drawPendant(QImage& frame, OverlayList& overlays, double pitch, double yaw, double roll);

    FaceModelLoader loader_;
    // The frame wrapper: a header over the frame's own pixels.
    cv::Mat frameView_;
    QSize wrapped_ {640, 480};
    cv::Mat grey_;
    FaceLandmarks faceLandmarks_;
    bool faceFound_ = false;
    LocalWarp warp_;
    EyeEnlargement eyes_;
};
