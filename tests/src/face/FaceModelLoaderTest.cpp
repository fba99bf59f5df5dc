/*
 * Follows the face model from an archive or an installed file to the tracker factory, and checks
 * what the loader reports meanwhile and leaves on disk. Most tests replace makeTracker with a
 * factory that records, blocks or counts, so they need no real model. The factory runs on the
 * loader's thread: request() starts the load, and waitUntilDone() has to succeed before a test
 * judges the outcome. The last test looks at the same states through the pipeline's load status.
 */
#include "src/face/FaceModelLoader.h"
#include "src/face/FaceShapingStep.h"
#include "src/pipeline/VideoDataProcessImpl.h"

#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr int kLoadTimeoutMs = 60000;

// What the tracker factory was handed, as the loader thread saw it.
struct Seen {
    // Guards the fields below, which the loader's thread writes and the test reads.
    std::mutex mutex;
    std::string path;
    std::string content;
    // Permission bits of the folder the archive was unpacked into; stays 0 if that folder could
    // not be examined.
    unsigned folderMode = 0;
    int calls = 0;
};

// Builds sources whose factory only takes notes and returns no tracker, so a load through them
// finishes without anything being loaded. The shared pointer keeps the notes alive for as long as
// the loader holds the factory.
FaceModelSources recordingSources(const std::shared_ptr<Seen>& seen)
{
    FaceModelSources s;
    // This path serves as a marker: seeing it in the factory means the loader chose the installed
    // model over the archive.
    s.installedModel = "/nonexistent/installed.dat";
    s.makeTracker = [seen](const std::string& path, const FaceModelSources::Abandoned&) -> std::unique_ptr<LandmarkTracker> {
        std::lock_guard<std::mutex> lock(seen->mutex);
        ++seen->calls;
        seen->path = path;
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened yields an empty content, not an error.
        seen->content.assign(std::istreambuf_iterator<char>(in), {});
        struct stat st {};
        // The model lies at folder/model/file, so two steps up reach the unpacked folder. Its mode
        // has to be taken here, because the folder is expected to be gone once the load is done.
        if (::stat(fs::path(path).parent_path().parent_path().c_str(), &st) == 0)
            seen->folderMode = st.st_mode & 0777;
        return nullptr;
    };
    return s;
}

class FaceModelArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Temporary folders of the loader land in the test's own root.
        setenv("TMPDIR", env_.root().c_str(), 1);
        const fs::path staging = fs::path(env_.root()) / "staging";
        fs::create_directories(staging / "model");
        writeWholeFile((staging / FaceModelSources::kArchivedModel).string(), "regressor bytes");
        archive_ = env_.root() + "/lib/vntlog.xox";
        fs::create_directories(fs::path(archive_).parent_path());
        // The cd makes zip store names relative to the staging folder, beginning with model/.
        // Without a zip tool the command returns non-zero and the set-up fails.
        const std::string command = "cd '" + staging.string() + "' && zip -q -P s3cret -r '" + archive_ + "' model";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void TearDown() override { unsetenv("TMPDIR"); }

    // Only the loader's folders: what is left of them after loading.
    std::vector<std::string> leftoverFolders() const
    {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(env_.root())) {
            // rfind with position 0 tests for a prefix, so the staging and lib folders in the same
            // root are not counted.
            if (entry.path().filename().string().rfind("vantirotmp", 0) == 0)
                left.push_back(entry.path().string());
        }
        return left;
    }

    // The archive, opened with this password, and a factory that notes
    // what it was handed.
    FaceModelSources archiveSources(const std::shared_ptr<Seen>& seen, const char* password) const
    {
        // Keeps the installed path set beside the archive, so a test can tell which of the two was
        // used.
        FaceModelSources s = recordingSources(seen);
        s.archivePath = archive_;
        s.password = password;
        return s;
    }

    TempXdgEnv env_;
    std::string archive_;
};

TEST_F(FaceModelArchive, UnpackedWithThePasswordIntoAPrivateFolderThatIsRemoved)
{
    auto seen = std::make_shared<Seen>();
    FaceModelLoader loader(archiveSources(seen, "s3cret"));
    loader.request();
    ASSERT_TRUE(loader.waitUntilDone(kLoadTimeoutMs));
    std::lock_guard<std::mutex> lock(seen->mutex);
    EXPECT_EQ(seen->calls, 1);
    EXPECT_EQ(seen->content, "regressor bytes");
    EXPECT_EQ(seen->folderMode, 0700u);
    EXPECT_EQ(fs::path(seen->path).filename(), "shape_predictor_68_face_landmarks.dat");
    EXPECT_FALSE(loader.loaded()); // the factory built nothing
    EXPECT_FALSE(loader.loading());
    EXPECT_FALSE(fs::exists(loader.modelFolder()));
    EXPECT_TRUE(leftoverFolders().empty());
}

TEST_F(FaceModelArchive, WrongPasswordLoadsNothingAndLeavesNothing)
{
    auto seen = std::make_shared<Seen>();
    FaceModelLoader loader(archiveSources(seen, "wrong"));
    loader.request();
    ASSERT_TRUE(loader.waitUntilDone(kLoadTimeoutMs));
    EXPECT_FALSE(loader.loaded());
    {
        std::lock_guard<std::mutex> lock(seen->mutex);
        // The number of calls is left open: the factory may be skipped or handed something
        // unusable. What counts is that it never sees the archived bytes, nor the installed model
        // as a substitute.
        EXPECT_NE(seen->content, "regressor bytes");
        EXPECT_NE(seen->path, "/nonexistent/installed.dat");
    }
    EXPECT_TRUE(leftoverFolders().empty());
}

TEST_F(FaceModelArchive, WithoutAnArchiveTheInstalledModelIsRead)
{
    auto seen = std::make_shared<Seen>();
    FaceModelSources s = recordingSources(seen);
    s.archivePath = env_.root() + "/lib/absent.xox";
    FaceModelLoader loader(s);
    loader.request();
    ASSERT_TRUE(loader.waitUntilDone(kLoadTimeoutMs));
    std::lock_guard<std::mutex> lock(seen->mutex);
    EXPECT_EQ(seen->path, "/nonexistent/installed.dat");
    // An empty folder name shows that nothing was unpacked.
    EXPECT_TRUE(loader.modelFolder().empty());
}

TEST(FaceModelFolder, DeletedWithEverythingInItButNeverFromAnEmptyPath)
{
    TempXdgEnv env;
    const fs::path folder = fs::path(env.root()) / "models";
    fs::create_directories(folder / "model" / "deeper");
    writeWholeFile((folder / "model" / "deeper" / "file.dat").string(), "x");
    // A link inside points elsewhere; what it points to stays.
    writeWholeFile(env.root() + "/outside.dat", "keep");
    fs::create_symlink(env.root() + "/outside.dat", folder / "link.dat");
    // The refusal comes first, while the folder still exists, and is reported as false.
    EXPECT_FALSE(FaceModelLoader::deleteFolder(""));
    EXPECT_TRUE(FaceModelLoader::deleteFolder(folder.string()));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(readWholeFile(env.root() + "/outside.dat"), "keep");
}

TEST(FaceModelSettings, ArchivePasswordComesFromTheSettingsWithTheArchivesOwnAsDefault)
{
    TempXdgEnv env;
    EXPECT_EQ(FaceModelSources::standard().password, "580qzt");
    writeWholeFile(env.vantiroConfigDir() + "/settingConfig.ini", "[faceModels]\narchivePassword=elsewhere\n");
    // The second call sees the file written after the first, so the settings are read afresh each
    // time and not kept from the first call.
    EXPECT_EQ(FaceModelSources::standard().password, "elsewhere");
    EXPECT_EQ(fs::path(FaceModelSources::standard().archivePath).filename(), "vntlog.xox");
}

TEST(FaceModelLoading, NothingIsReadUntilAskedThenLoadingIsReportedUntilTheModelsAreIn)
{
    // The promise acts as a gate: the factory blocks on it, which holds the load in progress long
    // enough to examine. A shared future is used because the factory is stored in a copyable
    // function object.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto calls = std::make_shared<std::atomic<int>>(0);
    FaceModelSources s;
    s.installedModel = FaceModelSources::kInstalledModel;
    s.makeTracker = [released, calls](const std::string& path, const FaceModelSources::Abandoned& abandoned) {
        ++*calls;
        released.wait();
        return FaceModelSources::loadTracker(path, abandoned);
    };
    FaceModelLoader loader(s);
    // A start without a face effect reads no model and waits for none.
    EXPECT_FALSE(loader.requested());
    EXPECT_FALSE(loader.loading());
    // With nothing requested there is nothing to wait for, so even a timeout of 0 succeeds.
    EXPECT_TRUE(loader.waitUntilDone(0));
    EXPECT_EQ(*calls, 0);

    loader.request();
    loader.request();
    EXPECT_TRUE(loader.loading());
    EXPECT_FALSE(loader.loaded());
    // The factory is still behind the gate, so these 50 ms must run out and the load must still be
    // reported afterwards.
    EXPECT_FALSE(loader.waitUntilDone(50));
    EXPECT_TRUE(loader.loading());
    release.set_value();
    ASSERT_TRUE(loader.waitUntilDone(kLoadTimeoutMs));
    EXPECT_FALSE(loader.loading());
    EXPECT_TRUE(loader.loaded());
    EXPECT_TRUE(loader.tracker().loaded());
    EXPECT_EQ(*calls, 1) << "asked twice, loaded once";
}

TEST(FaceModelLoading, ALoadInProgressIsAbandonedWhenTheLoaderGoes)
{
    // The factory reads "chunks" until it is told to stop, as the real one
    // does; the loader's end must tell it, or this test never ends.
    std::promise<void> reading;
    auto stopped = std::make_shared<std::atomic<bool>>(false);
    FaceModelSources s;
    s.installedModel = FaceModelSources::kInstalledModel;
    s.makeTracker = [&reading, stopped](const std::string&, const FaceModelSources::Abandoned& abandoned) {
        // A promise can be set only once, so this factory must not be called a second time. It is
        // captured by reference, which holds because the loader is destroyed before the promise.
        reading.set_value();
        while (!abandoned())
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // one chunk
        *stopped = true;
        return std::unique_ptr<LandmarkTracker>();
    };
    auto loader = std::make_unique<FaceModelLoader>(s);
    loader->request();
    // Waits until the factory is running; otherwise the loader could go before the load had begun
    // and the test would miss the case it is about.
    reading.get_future().wait();
    EXPECT_TRUE(loader->loading());
    loader.reset();
    // The flag is set just before the factory returns. Finding it set right after reset() shows
    // that the loader's destructor waited for its thread.
    EXPECT_TRUE(*stopped);
}

TEST_F(FaceModelArchive, AnAbandonedLoadUnpacksNothingAndLeavesNothing)
{
    auto seen = std::make_shared<Seen>();
    FaceModelLoader loader(archiveSources(seen, "s3cret"));
    // Abandoning before the request shows that the state lasts: the later request still finishes,
    // but the factory is not called.
    loader.abandon();
    loader.request();
    ASSERT_TRUE(loader.waitUntilDone(kLoadTimeoutMs));
    EXPECT_FALSE(loader.loaded());
    std::lock_guard<std::mutex> lock(seen->mutex);
    EXPECT_EQ(seen->calls, 0);
    EXPECT_TRUE(leftoverFolders().empty());
}

// The pipeline's load status follows the loader: not loading before a face
// step asks, and clear again once the models are in or have failed.
TEST(FaceModelLoading, PipelinesLoadStatusClearsOnceTheModelsAreLoadedOrFailed)
{
    // Both rounds must end with a clear status; only modelsLoaded() tells success from failure.
    for (const bool present : {true, false}) {
        FaceModelSources s;
        s.installedModel = present ? FaceModelSources::kInstalledModel : "/nonexistent/model.dat";
        auto face = std::make_shared<FaceShapingStep>(s);
        PipelineParts parts;
        parts.face = face;
        VideoDataProcess::Impl pipeline(parts);
        EXPECT_FALSE(pipeline.isLoadStatus()) << present;
        face->loader().request();
        ASSERT_TRUE(face->loader().waitUntilDone(kLoadTimeoutMs));
        EXPECT_FALSE(pipeline.isLoadStatus()) << present;
        EXPECT_EQ(face->modelsLoaded(), present);
    }
}

} // namespace
