#pragma once

#include <string>
#include <vector>

// How the landmark tracker runs. The first group is the record the face
// models are loaded with; dlib's detector and regressor read only the fields
// that say when to detect, the rest travel with the record for its readers.
struct LandmarkParameters {
    int iterationsPerScale = 5;
    bool limitPose = true;
    bool validateDetections = true;
    double validationBoundary = -0.45;
    std::vector<int> windowSizesSmall {0, 9, 7, 5};
    std::vector<int> windowSizesInit {11, 9, 7, 5};
    std::vector<int> windowSizesCurrent {11, 9, 7, 5};
    double faceTemplateScale = 0.3;
    bool useFaceTemplate = false;
    double sigma = 1.5;
    double regFactor = 25;
    double weightFactor = 0;
    bool multiView = false;
    // While no face is tracked, a detection is tried on every frame until the
    // first face is found, then on every this many failed frames; while a
    // face is tracked, a detection checks it every this many frames.
    int reinitVideoEvery = 16;
    std::string faceDetectorLocation;
    // 1: the HOG detector (the only one this tracker has).
    int currFaceDetector = 1;

    // Detection runs on the picture reduced to at most this width.
    int detectionWidth = 640;
    // Detection runs on its own thread and the frames go on meanwhile; off,
    // the call that needs a detection waits for it.
    bool detectOnWorker = true;
};
