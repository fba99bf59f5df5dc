#pragma once

#include "src/face/FaceModelSources.h"
#include "platform/landmarks/LandmarkParameters.h"
#include "platform/landmarks/LandmarkTracker.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Loads the face models once, on a thread of its own ("face-models"), so the
// pipeline produces frames from the start. `loading` is true from
// construction until the thread is done, loaded or not; `loaded` turns true
// only after the tracker and its parameters are in place.
class FaceModelLoader {
public:
    explicit FaceModelLoader(FaceModelSources sources);
    // Waits for the thread: it must not outlive what it fills.
    ~FaceModelLoader();
    FaceModelLoader(const FaceModelLoader&) = delete;
    FaceModelLoader& operator=(const FaceModelLoader&) = delete;

    bool loading() const { return modelsLoading_.load(std::memory_order_acquire); }
    bool loaded() const { return modelsLoaded_.load(std::memory_order_acquire); }
    // Waits until the thread is done; false on timeout.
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

private:
    void loadFaceModels();
    // The regressor's path, unpacked from the archive into a private folder
    // when there is one; empty when the archive is there but unusable.
    std::string modelPath();

    FaceModelSources sources_;
    std::unique_ptr<LandmarkTracker> tracker_;
    LandmarkParameters parameters_;
    std::atomic<bool> modelsLoading_ {true};
    std::atomic<bool> modelsLoaded_ {false};
    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::string folder_;
    std::thread thread_;
};
