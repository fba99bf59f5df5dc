#include "src/face/FaceModelLoader.h"

#include "app/zip/ZipReader.h"
#include "platform/basekit/AppPaths.h"
#include "platform/threads/ThreadName.h"

#include <chrono>
#include <filesystem>
#include <system_error>

FaceModelLoader::FaceModelLoader(FaceModelSources sources)
    : sources_(std::move(sources))
{
    if (!sources_.makeTracker)
        sources_.makeTracker = FaceModelSources::loadTracker;
    // Loading is under way from here, so a caller asking before the thread
    // has started waits too.
    thread_ = std::thread([this] { loadFaceModels(); });
}

FaceModelLoader::~FaceModelLoader()
{
    thread_.join();
}

bool FaceModelLoader::waitUntilDone(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return done_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !loading(); });
}

std::string FaceModelLoader::modelFolder() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return folder_;
}

bool FaceModelLoader::deleteFolder(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return !error && !std::filesystem::exists(path, error);
}

std::string FaceModelLoader::modelPath()
{
    std::error_code error;
    if (sources_.archivePath.empty() || !std::filesystem::is_regular_file(sources_.archivePath, error))
        return sources_.installedModel;
    const char* password = sources_.password.empty() ? nullptr : sources_.password.c_str();
    ZipHandle* probe = openZipFile(sources_.archivePath, password);
    if (!probe)
        return {};
    closeZip(probe);
    const std::string folder = ov::common::tools::make_private_temp_directory(sources_.folderPrefix);
    if (folder.empty())
        return {};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        folder_ = folder;
    }
    // An item that fails to unpack is not fatal here: loading the regressor
    // tells whether what is needed arrived.
    extractZipToFolder(sources_.archivePath, folder, password);
    return folder + "/" + FaceModelSources::kArchivedModel;
}

LandmarkParameters FaceModelLoader::trackerParameters()
{
    LandmarkParameters p;
    p.iterationsPerScale = 5;
    p.limitPose = true;
    p.validateDetections = true;
    p.validationBoundary = -0.45;
    p.windowSizesSmall = {0, 9, 7, 5};
    p.windowSizesInit = {11, 9, 7, 5};
    p.windowSizesCurrent = {11, 9, 7, 5};
    p.faceTemplateScale = 0.3;
    p.useFaceTemplate = false;
    p.sigma = 1.5;
    p.regFactor = 25;
    p.weightFactor = 0;
    p.multiView = false;
    p.reinitVideoEvery = 16;
    p.currFaceDetector = 1; // HOG: needs no detector file
    return p;
}

void FaceModelLoader::loadFaceModels()
{
    setThreadName("face-models");
    const std::string path = modelPath();
    if (!path.empty()) {
        tracker_ = sources_.makeTracker(path);
        if (tracker_) {
            parameters_ = trackerParameters();
            modelsLoaded_.store(true, std::memory_order_release);
        }
    }
    const std::string folder = modelFolder();
    if (!folder.empty())
        deleteFolder(folder);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        modelsLoading_.store(false, std::memory_order_release);
    }
    done_.notify_all();
}
