#pragma once

#include "src/face/FaceModelSources.h"
#include "platform/landmarks/LandmarkParameters.h"
#include "platform/landmarks/LandmarkTracker.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct ZipHandle;

// Loads the face models once, on a thread of its own ("face-models"), when
// the first face step asks for them: a run that never shapes a face or wears
// a pendant never reads the 100 MB regressor, and the pipeline produces
// frames while it loads. `loading` is true from the request until the thread
// is done, loaded or not; `loaded` turns true only after the tracker and its
// parameters are in place. A load still under way when the loader goes is
// abandoned where it is, so the program's quit never waits for it.
class FaceModelLoader {
public:
    explicit FaceModelLoader(FaceModelSources sources);
    // Abandons a load in progress and waits for the thread, which stops at
    // its next read: it must not outlive what it fills.
    ~FaceModelLoader();
    FaceModelLoader(const FaceModelLoader&) = delete;
    FaceModelLoader& operator=(const FaceModelLoader&) = delete;

    // Starts the load the first time; later calls do nothing. Any thread.
    void request();
    bool requested() const { return requested_.load(std::memory_order_acquire); }
    // Stops a load in progress at its next read; nothing is loaded then.
    void abandon() { abandoned_.store(true, std::memory_order_release); }

    bool loading() const { return modelsLoading_.load(std::memory_order_acquire); }
    bool loaded() const { return modelsLoaded_.load(std::memory_order_acquire); }
    // Waits until no load is under way (at once when none was asked for);
    // false on timeout.
    bool waitUntilDone(int timeoutMs);

    // Only once loaded().
    LandmarkTracker& tracker() const { return *tracker_; }
    const LandmarkParameters& parameters() const { return parameters_; }

    // The private folder the archive was unpacked into (removed again by
    // the time the thread is done); empty when none was made.
    std::string modelFolder() const;

    // Removes a folder and everything in it; false for an empty path or when
    // anything stays.
    static bool deleteFolder(const std::string& path);

    // The record the tracker runs with: detection on its own thread, checks
    // and new attempts every 16 frames.
    static LandmarkParameters trackerParameters();

    // The largest regressor unpacked from the archive (the real one is about
    // 100 MB).
    static constexpr std::int64_t kMaxModelBytes = std::int64_t(256) << 20;

private:
    void loadFaceModels();
    // The regressor's path, unpacked from the archive into a private folder
    // when there is one; empty when the archive is there but unusable, or
    // the load was abandoned while unpacking.
    std::string modelPath();
    bool unpackModel(ZipHandle* zip, const std::string& target);
    bool isAbandoned() const { return abandoned_.load(std::memory_order_acquire); }

    FaceModelSources sources_;
    std::unique_ptr<LandmarkTracker> tracker_;
    LandmarkParameters parameters_;
    std::atomic<bool> requested_ {false};
    std::atomic<bool> abandoned_ {false};
    std::atomic<bool> modelsLoading_ {false};
    std::atomic<bool> modelsLoaded_ {false};
    std::mutex startMutex_; // the thread's start and join
    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::string folder_;
    std::thread thread_;
};
