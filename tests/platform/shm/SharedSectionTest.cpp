#include "platform/shm/SharedSection.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class SharedSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        name_ = "vantiro-shmtest-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        setenv("VANTIRO_SHM_NAME", name_.c_str(), 1);
    }
    void TearDown() override
    {
        shm_unlink(("/" + name_).c_str());
        unsetenv("VANTIRO_SHM_NAME");
    }

    static bool onlyLoadValuesSet(const SharedFrameArea& area)
    {
        SharedFrameArea* expected = static_cast<SharedFrameArea*>(std::calloc(1, sizeof(SharedFrameArea)));
        expected->requestedWidth = 640;
        expected->requestedHeight = 480;
        const bool same = std::memcmp(expected, &area, sizeof(SharedFrameArea)) == 0;
        std::free(expected);
        return same;
    }

    std::string helper() const { return testBinaryDir() + "/shm_holder"; }

    TempXdgEnv env_;
    std::string name_;
};

TEST_F(SharedSectionTest, FirstLoaderSeesOnlyTheLoadValuesAndIsOwnerOnly)
{
    auto section = SharedSection::attach();
    ASSERT_TRUE(section);
    EXPECT_TRUE(onlyLoadValuesSet(*section->area()));
    struct stat st { };
    ASSERT_EQ(stat(("/dev/shm/" + name_).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(std::size_t(st.st_size), std::size_t(8346488));
}

TEST_F(SharedSectionTest, LaterLoadersShareTheAreaAndTheLastLeaverResetsIt)
{
    auto first = SharedSection::attach();
    ASSERT_TRUE(first);
    first->area()->requestedWidth = 1280;
    first->area()->pixels[100] = 9;
    {
        auto second = SharedSection::attach();
        ASSERT_TRUE(second);
        EXPECT_EQ(second->area()->requestedWidth, 1280);
        EXPECT_EQ(second->area()->pixels[100], 9);
    }
    EXPECT_EQ(first->area()->requestedWidth, 1280) << "a leaver that is not the last must keep the area";
    first.reset();
    auto again = SharedSection::attach();
    ASSERT_TRUE(again);
    EXPECT_TRUE(onlyLoadValuesSet(*again->area()));
}

TEST_F(SharedSectionTest, LoadersRacingAHolderNeverResetItsArea)
{
    ChildProcess holder;
    ASSERT_TRUE(holder.start(helper(), {"hold"}));
    for (int i = 0; i < 500 && holder.output().find("ready") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(holder.output().find("ready"), std::string::npos);

    std::vector<std::unique_ptr<ChildProcess>> checkers;
    for (int i = 0; i < 6; ++i) {
        checkers.push_back(std::make_unique<ChildProcess>());
        ASSERT_TRUE(checkers.back()->start(helper(), {"check"}));
    }
    for (auto& c : checkers)
        EXPECT_EQ(c->wait(), 0);
}

TEST_F(SharedSectionTest, AHolderKilledMidUseLeavesNoStaleBytesForTheNextFirstLoader)
{
    {
        ChildProcess holder;
        ASSERT_TRUE(holder.start(helper(), {"hold"}));
        for (int i = 0; i < 500 && holder.output().find("ready") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_NE(holder.output().find("ready"), std::string::npos);
    } // killed with SIGKILL: no clean-up ran
    auto section = SharedSection::attach();
    ASSERT_TRUE(section);
    EXPECT_TRUE(onlyLoadValuesSet(*section->area()));
}

TEST_F(SharedSectionTest, AnObjectOfTheWrongSizeIsRefused)
{
    auto holder = SharedSection::attach();
    ASSERT_TRUE(holder);
    // Someone shrank the object under a live holder: a new loader must not map past its end.
    int fd = shm_open(("/" + name_).c_str(), O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    close(fd);
    EXPECT_FALSE(SharedSection::attach());
}

} // namespace

TEST_F(SharedSectionTest, AFallbackLockFolderOthersCanEnterIsRefusedWithItsReason)
{
    // No runtime folder: the lock folder goes under $TMPDIR.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = runtime ? runtime : "";
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", env_.root().c_str(), 1);
    const std::string folder = env_.root() + "/vantiro-runtime-" + std::to_string(getuid());
    struct Case {
        mode_t mode;
        bool attaches;
        const char* reason;
    };
    const Case cases[] = {{0700, true, ""}, {0777, false, "mode 0777"}, {0750, false, "mode 0750"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        mkdir(folder.c_str(), 0700);
        chmod(folder.c_str(), c.mode);
        std::string error;
        auto section = SharedSection::attach(&error);
        EXPECT_EQ(section != nullptr, c.attaches) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        if (!c.attaches) {
            EXPECT_NE(error.find(folder), std::string::npos) << error;
        }
    }
    unsetenv("TMPDIR");
    setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
}

// A runtime folder the environment names is held to the same checks: one
// that another user owns, or that everyone may enter, is refused, saying why.
TEST_F(SharedSectionTest, AGivenRuntimeFolderOthersCanEnterIsRefusedWithItsReason)
{
    const std::string saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string shared = env_.root() + "/shared-run";
    mkdir(shared.c_str(), 0700);
    const uid_t other = getuid() == 65534 ? 65533 : 65534;
    const struct {
        uid_t owner;
        mode_t mode;
        const char* reason;
    } cases[] = {{other, 0700, "belongs to another user"}, {getuid(), 01777, "mode 1777"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        ASSERT_EQ(chown(shared.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(chmod(shared.c_str(), c.mode), 0);
        setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
        std::string error;
        EXPECT_FALSE(SharedSection::attach(&error));
        EXPECT_NE(error.find("XDG_RUNTIME_DIR=" + shared), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    chown(shared.c_str(), getuid(), getgid());
}

TEST_F(SharedSectionTest, TheLastHolderToLeaveRemovesTheObject)
{
    auto first = SharedSection::attach();
    auto second = SharedSection::attach();
    ASSERT_TRUE(first && second);
    const std::string object = "/dev/shm/" + name_;
    first->leave();
    EXPECT_TRUE(access(object.c_str(), F_OK) == 0) << "another holder is still there";
    second->leave();
    EXPECT_FALSE(access(object.c_str(), F_OK) == 0);
    // The next loader makes it anew.
    auto third = SharedSection::attach();
    ASSERT_TRUE(third);
    EXPECT_TRUE(onlyLoadValuesSet(*third->area()));
}

// Another user creates the area's name first: the camera still works, in a
// file of that name in our own runtime folder that every later holder (a
// camera client in another process) finds the same way; the message says
// plainly what happened; the other user's object is left alone.
TEST_F(SharedSectionTest, ANameTakenByAnotherUserMovesTheAreaIntoOurRuntimeFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making an object of another user needs root";
    const std::string object = "/dev/shm/" + name_;
    const int squat = shm_open(("/" + name_).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(squat, 0);
    ASSERT_EQ(fchown(squat, 65534, 65534), 0);
    close(squat);

    std::string error, notice;
    auto first = SharedSection::attach(&error, &notice);
    ASSERT_TRUE(first) << error;
    const std::string ownFile = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/" + name_;
    EXPECT_NE(notice.find("belongs to another user (uid 65534)"), std::string::npos) << notice;
    EXPECT_NE(notice.find(ownFile), std::string::npos) << notice;
    EXPECT_TRUE(onlyLoadValuesSet(*first->area()));
    struct stat st { };
    ASSERT_EQ(lstat(ownFile.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    first->area()->flagValue = 77;
    ChildProcess client;
    ASSERT_TRUE(client.start(helper(), {"check"}));
    EXPECT_EQ(client.wait(), 0) << "a client finds the same area";

    ASSERT_EQ(stat(object.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u) << "the other user's object stays theirs";
    EXPECT_EQ(st.st_size, 0);
    first.reset();
    EXPECT_FALSE(access(ownFile.c_str(), F_OK) == 0) << "the last holder removes our file";
}

// Another process of the user cuts the object short (ftruncate) while the
// area is mapped here: reads and writes of the lost pages go on, on zeroed
// memory of this process's own, instead of ending it with SIGBUS; the
// section says it was cut.
TEST_F(SharedSectionTest, AnAreaCutShortByAnotherProcessEndsNothingHere)
{
    auto section = SharedSection::attach();
    ASSERT_TRUE(section);
    SharedFrameArea* area = section->area();
    area->header.width = 1280;
    area->pixels[100] = 7;
    EXPECT_FALSE(section->cut());
    ASSERT_EQ(ChildProcess::run("/usr/bin/truncate", {"-s", "0", "/dev/shm/" + name_}), 0);
    volatile std::int32_t width = area->header.width;
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(section->cut());
    // The whole area is this process's now: every part of it reads and writes.
    EXPECT_EQ(area->pixels[100], 0);
    area->requestedWidth = 640;
    area->clientCount = 1;
    EXPECT_EQ(area->requestedWidth, 640);
    // A holder that comes next is refused the short object; the next first
    // holder makes it anew.
    EXPECT_FALSE(SharedSection::attach());
    section.reset();
    auto again = SharedSection::attach();
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->cut());
    EXPECT_TRUE(onlyLoadValuesSet(*again->area()));
}

// The cut met on one thread while another reads the area: the reader goes
// on over the fresh memory, which holds nothing of before. Nothing orders the
// reader after the cut but the cut itself (relaxed flags, as with another
// process's truncation); the race check judges that reading it is no race.
TEST_F(SharedSectionTest, AReaderOnAnotherThreadGoesOnOverTheMemoryACutLeaves)
{
    auto section = SharedSection::attach();
    ASSERT_TRUE(section);
    SharedFrameArea* area = section->area();
    area->header.width = 1280;
    std::atomic<bool> readBefore {false}, cutMet {false};
    std::int32_t widthBefore = -1, widthAfter = -1;
    std::thread reader([&] {
        // At the area's start, as the write count is: the detector judges a
        // new mapping's first and last pages, not the rest.
        std::atomic_ref<std::int32_t> width(area->header.width);
        widthBefore = width.load(std::memory_order_acquire);
        readBefore.store(true, std::memory_order_relaxed);
        while (!cutMet.load(std::memory_order_relaxed))
            std::this_thread::yield();
        widthAfter = width.load(std::memory_order_acquire);
    });
    while (!readBefore.load(std::memory_order_relaxed))
        std::this_thread::yield();
    ASSERT_EQ(ChildProcess::run("/usr/bin/truncate", {"-s", "0", "/dev/shm/" + name_}), 0);
    volatile std::int32_t height = area->header.height; // met here, on this thread
    cutMet.store(true, std::memory_order_relaxed);
    reader.join();
    EXPECT_EQ(height, 0);
    EXPECT_TRUE(section->cut());
    EXPECT_EQ(widthBefore, 1280);
    EXPECT_EQ(widthAfter, 0);
}
