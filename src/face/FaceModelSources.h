#pragma once

#include "platform/landmarks/LandmarkTracker.h"

#include <functional>
#include <memory>
#include <string>

// Where the face models come from. The archive beside the engine library
// wins when it is there; otherwise the regressor installed with the system's
// dlib data is read in place.
struct FaceModelSources {
    // The password-protected zip archive; it holds the regressor under
    // kArchivedModel.
    std::string archivePath;
    std::string password;
    std::string installedModel;
    // Prefix of the private folder the archive is unpacked into.
    std::string folderPrefix = "vantirotmp";
    // Builds the tracker from the regressor file; null when it cannot, or
    // when `abandoned` said so while it read.
    using Abandoned = std::function<bool()>;
    std::function<std::unique_ptr<LandmarkTracker>(const std::string& modelPath, const Abandoned& abandoned)>
        makeTracker;

    static constexpr const char* kArchiveName = "vntlog.xox";
    static constexpr const char* kArchivedModel = "model/shape_predictor_68_face_landmarks.dat";
    static constexpr const char* kInstalledModel = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
    static constexpr const char* kDefaultPassword = "580qzt";

    // The archive beside the engine library, the password from the settings
    // ("faceModels/archivePassword" in "settingConfig.ini", the archive's own
    // password when unset) and the installed regressor.
    static FaceModelSources standard();
    static std::unique_ptr<LandmarkTracker> loadTracker(const std::string& modelPath, const Abandoned& abandoned = {});
};
