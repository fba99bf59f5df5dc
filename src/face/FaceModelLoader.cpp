/*
 * Runs a one-time load on a background thread and publishes its outcome through atomics. request
 * starts the thread, which runs loadFaceModels: modelPath picks or unpacks the regressor,
 * makeTracker reads it, and the temporary folder is removed before loading ends. startMutex_
 * guards the thread's start and join, while mutex_ guards folder_ and the wake-up of waiters. A
 * failed or abandoned load is not retried, because requested_ is never cleared.
 */
#include "src/face/FaceModelLoader.h"

#include "app/zip/ZipReader.h"
#include "platform/basekit/AppPaths.h"
#include "platform/threads/ThreadName.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

FaceModelLoader::FaceModelLoader(FaceModelSources sources)
    : sources_(std::move(sources))
{
    if (!sources_.makeTracker)
        sources_.makeTracker = FaceModelSources::loadTracker;
}

FaceModelLoader::~FaceModelLoader()
{
    // The flag has to be set before the join, or the destructor would sit through the whole load.
    abandon();
    std::lock_guard<std::mutex> lock(startMutex_);
    if (thread_.joinable())
        thread_.join();
}

void FaceModelLoader::request()
{
    if (requested())
        return;
    std::lock_guard<std::mutex> lock(startMutex_);
    if (requested_.load(std::memory_order_relaxed))
        return;
    // Loading is under way from here, so a caller asking before the thread
    // has started waits too.
    modelsLoading_.store(true, std::memory_order_release);
    // Set after modelsLoading_, so a thread that sees requested() true cannot find loading() still
    // false and take the load for finished.
    requested_.store(true, std::memory_order_release);
    thread_ = std::thread([this] { loadFaceModels(); });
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
    // Errors come back in the code instead of being thrown, which matters on the loading thread,
    // where an escaping exception would end the program. A folder that is already gone counts as
    // deleted.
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
    ZipHandle* zip = openZipFile(sources_.archivePath, password);
    if (!zip)
        return {};
    std::string target;
    const std::string folder = ov::common::tools::make_private_temp_directory(sources_.folderPrefix);
    if (!folder.empty()) {
        {
            // The folder is recorded before unpacking starts, so loadFaceModels removes it even
            // when unpacking fails halfway.
            std::lock_guard<std::mutex> lock(mutex_);
            folder_ = folder;
        }
        target = folder + "/" + FaceModelSources::kArchivedModel;
        if (!unpackModel(zip, target))
            target.clear();
    }
    closeZip(zip);
    return target;
}

// Only the regressor is unpacked (the detector needs no file), a chunk at a
// time, so an abandoned load stops within one chunk.
bool FaceModelLoader::unpackModel(ZipHandle* zip, const std::string& target)
{
    std::int32_t index = -1;
    ZipEntry entry;
    // The size the entry declares is checked before a file is made; the loop checks the running
    // total again as the data arrives.
    bool ok = findZipItem(zip, FaceModelSources::kArchivedModel, false, &index, &entry) == kZipOk
        && entry.uncompressedSize <= kMaxModelBytes;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(target).parent_path(), error);
    // O_EXCL makes the open fail if something already has this name, so an existing file is never
    // written over.
    const int fd = ok && !error ? ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
    ok = fd >= 0;
    std::vector<char> chunk(std::size_t(1) << 20);
    std::int64_t total = 0;
    for (std::int32_t result = kZipMoreData; ok && result == kZipMoreData;) {
        if (isAbandoned()) {
            ok = false;
            break;
        }
        // An item of 2.5 MiB comes as two full chunks of 1 MiB with kZipMoreData, then kZipOk with
        // the remaining 0.5 MiB, worked out as the declared size less the total. If more than the
        // declared size has already come, that remainder is negative and the unpacking fails.
        result = unzipItemToMemory(zip, index, chunk.data(), chunk.size());
        if (result != kZipOk && result != kZipMoreData) {
            ok = false;
            break;
        }
        // The last piece fills the buffer only as far as the item goes.
        const std::int64_t size = result == kZipMoreData ? std::int64_t(chunk.size())
                                                          : entry.uncompressedSize - total;
        total += size;
        ok = size >= 0 && size <= std::int64_t(chunk.size()) && total <= kMaxModelBytes
            && ::write(fd, chunk.data(), std::size_t(size)) == size;
    }
    // Closing comes first in the expression so that it happens even after a failure; its own
    // result counts because a write error may show only then.
    if (fd >= 0)
        ok = ::close(fd) == 0 && ok;
    return ok;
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
    if (!path.empty() && !isAbandoned()) {
        tracker_ = sources_.makeTracker(path, [this] { return isAbandoned(); });
        if (tracker_) {
            parameters_ = trackerParameters();
            // The release store follows both assignments, so a thread that sees loaded() true can
            // use the tracker and parameters without a lock.
            modelsLoaded_.store(true, std::memory_order_release);
        }
    }
    const std::string folder = modelFolder();
    if (!folder.empty())
        deleteFolder(folder);
    {
        // Cleared under the mutex so that a waiter cannot test the flag, miss the notification and
        // then sleep until its timeout.
        std::lock_guard<std::mutex> lock(mutex_);
        modelsLoading_.store(false, std::memory_order_release);
    }
    done_.notify_all();
}
