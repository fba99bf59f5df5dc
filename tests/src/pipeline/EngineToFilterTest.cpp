/*
 * Follows frames from VideoDataProcess into the shared area that the filter's clients read, and
 * back to the application as previews and client names. The test thread feeds frames and plays the
 * client by writing into the area, while the pipeline's worker calls the callbacks. Results
 * therefore come later than the call that caused them, and waitFor feeds and polls until they
 * show. The shared memory name and registry folders have to be set before the area is attached or
 * a pipeline is built. A second test covers a registered library that is not there.
 */
#include "tests/support/ChildProcess.h"
#include "platform/com/ClassRegistry.h"
#include "platform/shm/SharedSection.h"
#include "tests/support/TempXdgEnv.h"
#include "filter/TrsData_buf.h"
#include "src/pipeline/VideoDataProcess.h"

#include "platform/tracewell/Logger.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Steady clock time in units of 100 ns: nanoseconds divided by 100, so one second is 10000000
// ticks.
std::int64_t clockTicks()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count()
        / 100;
}

// The condition is tried before the deadline is looked at, so it runs at least once. Callers also
// feed a frame inside it, which repeats the feeding about every 2 ms until the result shows.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

boost::shared_ptr<VideoData> cameraFrame(const QImage& picture)
{
    auto frame = boost::make_shared<VideoData>();
    frame->image = picture;
    frame->sourceType = 0;
    // An arbitrary mark that the test finds again in the area's header.
    frame->sampleTime = 42;
    frame->captureTime = clockTicks();
    return frame;
}

// Each test gets its own registry (through its XDG folders) and its own area.
class EngineToFilter : public testing::Test {
protected:
    void SetUp() override
    {
        // Both tests may run in one process under the same name; the unlink in TearDown lets the
        // next one start with a fresh area.
        shmName_ = "vantiro-pipeline-" + std::to_string(getpid());
        setenv("VANTIRO_SHM_NAME", shmName_.c_str(), 1);
        ov::logger::init_log4plus_logger(env_.root(), "engine", true, "logs", "", false);
    }
    void TearDown() override
    {
        shm_unlink(("/" + shmName_).c_str());
        unsetenv("VANTIRO_SHM_NAME");
    }
    // Joins all files of the log folder, so the search does not depend on their names.
    std::string logText() const
    {
        std::string text;
        for (const auto& entry : std::filesystem::directory_iterator(env_.root() + "/logs"))
            text += readWholeFile(entry.path().string());
        return text;
    }

    // Built with the fixture, before SetUp runs, so its root is ready for the logger.
    TempXdgEnv env_;
    std::string shmName_;
};

} // namespace

TEST_F(EngineToFilter, FramesLandInTheSharedAreaAndClientsAreReported)
{
    const std::string versionDir = VANTIRO_VERSION_DIR;
    ASSERT_EQ(ChildProcess::run(versionDir + "/regsvr", {"/s", versionDir + "/libSorvex.so"}), 0);
    auto section = SharedSection::attach();
    ASSERT_TRUE(section);
    SharedFrameArea* area = section->area();

    VideoDataProcess vdp;
    std::atomic<int> previews {0};
    std::atomic<bool> clientSeen {false};
    // Of each preview of a 1280 x 720 frame: its quarters' centres, then
    // both bars.
    std::mutex hdLock;
    // Filled by the worker and read by the test thread, so each access holds hdLock.
    std::vector<std::vector<QRgb>> hdPreviews;
    vdp.setVideoDataCallback([&](boost::shared_ptr<CallbackImg> img) {
        const auto at = [&img](int x, int y) {
            QRgb p = 0;
            // The pixels are plain bytes, four per pixel and without row padding; memcpy reads a
            // colour from them whatever their alignment.
            std::memcpy(&p, img->pixels.data() + (std::size_t(y) * img->previewWidth + x) * 4, 4);
            return p;
        };
        // Previews of the 640 x 480 and the 720 x 1280 output are left out.
        if (img->previewWidth == 640 && img->previewHeight == 480 && img->outputWidth == 1280) {
            std::lock_guard<std::mutex> hold(hdLock);
            // 1280 x 720 is halved to 640 x 360, which leaves bars of 60 rows above and below. The
            // picture fills rows 60 to 419, so its quarters have their centres at rows 150 and
            // 330, and rows 10 and 470 lie in the bars.
            hdPreviews.push_back({at(160, 150), at(480, 150), at(160, 330), at(480, 330), at(320, 10), at(320, 470)});
        }
        ++previews;
    });
    vdp.setUsedApplistCallBack([&](boost::shared_ptr<QList<QString>> names) {
        if (names->size() == 1 && names->front() == "chat-client")
            clientSeen = true;
    });
    vdp.setd3dFaildCallBack([](boost::shared_ptr<bool>) {});

    QImage picture(640, 480, QImage::Format_ARGB32);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            picture.setPixel(x, y, qRgba(x & 255, y & 255, (x + y) & 255, 255));
    ASSERT_TRUE(waitFor([&] {
        vdp.onVideoSource(cameraFrame(picture));
        return previews.load() > 0;
    }));
    EXPECT_EQ(area->frameValid, 1);
    EXPECT_EQ(area->header.width, 640);
    EXPECT_EQ(area->header.height, 480);
    EXPECT_EQ(area->header.sampleTime, 42);
    EXPECT_EQ(std::memcmp(area->pixels, picture.constBits(), 640 * 480 * 4), 0);

    // A client that set a format is named to the application once.
    std::u16string name = u"chat-client";
    // The closing zero is copied too: (11 + 1) * 2 = 24 bytes. The count is raised only
    // afterwards, so the name is complete when the worker sees it.
    std::memcpy(area->clientNames[0], name.c_str(), (name.size() + 1) * 2);
    area->clientCount = 1;
    ASSERT_TRUE(waitFor([&] {
        vdp.onVideoSource(cameraFrame(picture));
        return clientSeen.load();
    }));
    // The count goes back to 0 once the name is taken, so the same entry is not reported with the
    // next frame.
    EXPECT_EQ(area->clientCount, 0);

    // A client asks for 1280 x 720 (as its pin does when it sets its
    // format): with the preview shown, each frame reaches both whole, the
    // area as it is, the preview letterboxed, also into a preview kept from
    // the frame before.
    area->requestedWidth = 1280;
    area->requestedHeight = 720;
    const QRgb red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, white = 0xFFFFFFFFu, bar = 0xFF000000u;
    QImage quarters(1280, 720, QImage::Format_ARGB32);
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x)
            quarters.setPixel(x, y, y < 360 ? (x < 640 ? red : green) : (x < 640 ? blue : white));
    QImage plain(1280, 720, QImage::Format_ARGB32);
    plain.fill(green);
    // Frames are fed until one's preview shows; on a busy machine frames fed
    // for the picture before may still be on their way, so the wait is for
    // this picture's preview. The worker takes frames in order: once it
    // shows, every earlier frame is through, and the area holds this one.
    const auto lastPreview = [&] {
        std::lock_guard<std::mutex> hold(hdLock);
        return hdPreviews.empty() ? std::vector<QRgb>() : hdPreviews.back();
    };
    // The four colours go first and plain green second: anything left over from the first preview
    // would show as a wrong quarter in the second.
    for (const QImage* hd : {&quarters, &plain}) {
        const std::vector<QRgb> expected = hd == &quarters ? std::vector<QRgb> {red, green, blue, white, bar, bar}
                                                           : std::vector<QRgb> {green, green, green, green, bar, bar};
        EXPECT_TRUE(waitFor([&] {
            vdp.onVideoSource(cameraFrame(*hd));
            return lastPreview() == expected;
        })) << "the preview of a 1280 x 720 frame, letterboxed, also into a preview kept from the frame before";
        EXPECT_EQ(area->header.width, 1280);
        EXPECT_EQ(area->header.height, 720);
        EXPECT_EQ(std::memcmp(area->pixels, hd->constBits(), 1280 * 720 * 4), 0);
    }

    vdp.setVerticalMode(true, 720, 1280);
    // Both sizes are read straight after the call, without waiting; the header below follows only
    // when a frame has gone through.
    EXPECT_EQ(area->requestedWidth, 720);
    EXPECT_EQ(area->requestedHeight, 1280);
    EXPECT_TRUE(waitFor([&] {
        vdp.onVideoSource(cameraFrame(picture));
        return area->header.width == 720 && area->header.height == 1280;
    }));
}

TEST_F(EngineToFilter, MissingFilterLibraryIsLoggedAndNothingIsCalled)
{
    // The class is registered in the test's own registry, but with a path where no file exists, so
    // creating the filter has to fail.
    ASSERT_EQ(ClassRegistry::setValue(ClassRegistry::keyPath({"CLSID", guidToString(CLSID_OvFilter), "InprocServer32"}),
                  ClassRegistry::kDefaultValue, env_.root() + "/gone/libSorvex.so"),
        S_OK);
    std::atomic<int> calls {0};
    {
        VideoDataProcess vdp;
        vdp.setVideoDataCallback([&](boost::shared_ptr<CallbackImg>) { ++calls; });
        vdp.setUsedApplistCallBack([&](boost::shared_ptr<QList<QString>>) { ++calls; });
        vdp.setd3dFaildCallBack([&](boost::shared_ptr<bool>) { ++calls; });
        const QImage picture(640, 480, QImage::Format_ARGB32);
        ASSERT_TRUE(waitFor([&] {
            vdp.onVideoSource(cameraFrame(picture));
            return logText().find("create OvSorvex failed!") != std::string::npos;
        }));
        // The failure is already logged here; these further frames must not reach a callback
        // either.
        for (int i = 0; i < 50; ++i)
            vdp.onVideoSource(cameraFrame(picture));
    }
    // Read after the block has destroyed the pipeline, so no late call from its worker can be
    // missed.
    EXPECT_EQ(calls.load(), 0);
    const std::string text = logText();
    // The minus sign belongs to the check: a failing HRESULT has its top bit set and prints as a
    // negative number.
    EXPECT_NE(text.find(" create OvSorvex failed! hr:-"), std::string::npos) << text;
    EXPECT_NE(text.find("(src\\videodataprocess:807)"), std::string::npos) << text;
}
