/*
 * Checks how one running instance keeps later starts out and hears from them. A NamedMutex holds a
 * lock file in the runtime folder, and a ShowRequestListener receives datagrams on a Unix socket
 * whose path is derived from the same name. The tests play both sides within one process, with
 * scopes ending an owner or listener where an instance would quit. They cover exclusive ownership,
 * which runtime folders are accepted, counting and answering of requests, stray datagrams, and a
 * socket file left without its owner.
 */
#include "platform/win32/NamedMutex.h"
#include "platform/win32/ShowRequest.h"
#include "platform/win32/ShowRequestListener.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Names both the lock and the socket; the lock file is this name with ".lock" added.
constexpr const char* kName = "OvVCamRun";

TEST(NamedMutex, TheFirstOwnerKeepsItUntilItGoes)
{
    TempXdgEnv env;
    {
        NamedMutex first(kName);
        EXPECT_TRUE(first.owned());
        EXPECT_FALSE(first.alreadyExisted());
        // Ownership belongs to the object, not the process: a second one with the same name is
        // refused even here, while another name is independent.
        NamedMutex second(kName);
        EXPECT_FALSE(second.owned());
        EXPECT_TRUE(second.alreadyExisted());
        NamedMutex other("OtherName");
        EXPECT_TRUE(other.owned());
        EXPECT_EQ(std::filesystem::path(NamedMutex::lockFilePath(kName)).parent_path(), env.runtimeDir());
    }
    // A left-over lock file is no owner.
    EXPECT_TRUE(std::filesystem::exists(NamedMutex::lockFilePath(kName)));
    NamedMutex again(kName);
    EXPECT_TRUE(again.owned());
    EXPECT_FALSE(again.alreadyExisted());
}

// A runtime folder the environment names is held to what the program's own
// fallback folder is: this user's, and no other user's to enter. Another
// user's lock there (held) and their socket then neither make a start think
// an instance runs nor receive its requests; the refusal says why.
TEST(NamedMutex, AGivenRuntimeFolderIsCheckedAsTheFallbackIs)
{
    TempXdgEnv env;
    // Any user id but the test's own will do. Giving files to it needs the privilege to change
    // owners, without which the assertions below fail.
    const uid_t other = ::getuid() == 65534 ? 65533 : 65534;
    const std::string shared = env.root() + "/shared-run";
    const std::string mine = env.root() + "/mine";
    std::filesystem::create_directories(shared);
    std::filesystem::create_directories(mine);
    ::chmod(mine.c_str(), 0700);
    // Created and locked through a plain descriptor, as another user's instance would hold it. A
    // mutex that used this folder would find the lock taken and report that an instance already
    // existed.
    const int theirLock = ::open((shared + "/" + kName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(theirLock, 0);
    ASSERT_EQ(::flock(theirLock, LOCK_EX), 0);
    ASSERT_EQ(::symlink(mine.c_str(), (env.root() + "/my-link").c_str()), 0);
    ASSERT_EQ(::symlink(mine.c_str(), (env.root() + "/their-link").c_str()), 0);
    // Changes the owner of the link itself; its target stays with the test's user. The two links
    // thus differ only in who owns them.
    ASSERT_EQ(::lchown((env.root() + "/their-link").c_str(), other, other), 0);
    const struct {
        const char* what;
        std::string folder;
        uid_t owner;
        mode_t mode;
        const char* reason; // empty: used
    } cases[] = {
        {"another user's folder", shared, other, 0700, "belongs to another user (uid "},
        {"a folder open to everyone", shared, ::getuid(), 01777, "is open to other users (mode 1777)"},
        {"a folder others may read", shared, ::getuid(), 0750, "is open to other users (mode 0750)"},
        {"a link of another user", env.root() + "/their-link", ::getuid(), 0700, "is a link of another user"},
        {"the user's own link to the user's folder", env.root() + "/my-link", ::getuid(), 0700, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Owner and mode are set anew for every row, so no row depends on the one before. The link
        // rows do not point to this folder.
        ASSERT_EQ(::chown(shared.c_str(), c.owner, c.owner == ::getuid() ? ::getgid() : c.owner), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.mode), 0);
        // Must be set before the calls below, which pick up the folder from the environment.
        setenv("XDG_RUNTIME_DIR", c.folder.c_str(), 1);
        std::string problem;
        const std::string folder = NamedMutex::runtimeFolder(&problem);
        NamedMutex mutex(kName);
        if (*c.reason) {
            // A refused folder gives an empty path, and the problem text names the variable, the
            // folder and the reason. The mutex is then neither owned nor already existing, so
            // callers have to tell this third state apart.
            EXPECT_EQ(folder, "");
            EXPECT_NE(problem.find("XDG_RUNTIME_DIR=" + c.folder), std::string::npos) << problem;
            EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
            EXPECT_FALSE(mutex.owned());
            EXPECT_FALSE(mutex.alreadyExisted()) << "another user's lock is no instance of ours";
            EXPECT_EQ(ShowRequest::socketPath(kName), "");
        } else {
            // The folder comes back as it was given, with the link not resolved.
            EXPECT_EQ(folder, c.folder) << problem;
            EXPECT_TRUE(mutex.owned());
        }
    }
    ::close(theirLock);
    ::chown(shared.c_str(), ::getuid(), ::getgid());
}

TEST(ShowRequest, ReachesTheListenerOncePerPost)
{
    TempXdgEnv env;
    EXPECT_FALSE(ShowRequest::post(kName)) << "nobody listens yet";
    {
        ShowRequestListener listener(kName);
        ASSERT_TRUE(listener.listening());
        // With nothing queued this returns 0 at once; waitForRequests is the call that takes a
        // time limit.
        EXPECT_EQ(listener.takeRequests(), 0);
        EXPECT_TRUE(ShowRequest::post(kName));
        EXPECT_EQ(listener.waitForRequests(10000), 1);
        EXPECT_TRUE(ShowRequest::post(kName));
        EXPECT_TRUE(ShowRequest::post(kName));
        // Both posts wait in the socket and are counted one by one, not merged; taking them
        // empties the queue, so the next call gives 0.
        EXPECT_EQ(listener.takeRequests(), 2);
        EXPECT_EQ(listener.takeRequests(), 0);

        ShowRequestListener rival(kName);
        EXPECT_FALSE(rival.listening()) << "a live listener keeps its socket";
        // The failed rival must not have removed or replaced the socket file, or this post would
        // not reach the first listener.
        EXPECT_TRUE(ShowRequest::post(kName));
        EXPECT_EQ(listener.waitForRequests(10000), 1);
    }
    // The listener removes its socket file when it is destroyed, so later posts fail.
    EXPECT_FALSE(std::filesystem::exists(ShowRequest::socketPath(kName)));
    EXPECT_FALSE(ShowRequest::post(kName));
}

// A start that asks hears back once the instance took its request, and
// only then; a listener that goes (the instance's quit began) takes nothing
// more, and the name it held is taken again once its owner let it go.
TEST(ShowRequest, AnAskIsAnsweredOnceTheInstanceTookIt)
{
    TempXdgEnv env;
    ShowRequest request(kName);
    EXPECT_FALSE(request.ask()) << "nobody listens yet";
    {
        ShowRequestListener listener(kName);
        ASSERT_TRUE(listener.listening());
        // True means only that the request was sent; the answer comes when the listener takes it.
        ASSERT_TRUE(request.ask());
        EXPECT_FALSE(request.waitForAnswer(0)) << "not taken yet";
        EXPECT_EQ(listener.waitForRequests(10000), 1);
        EXPECT_TRUE(request.waitForAnswer(10000));
        // One that only posts is still shown to, without an answer.
        EXPECT_TRUE(ShowRequest::post(kName));
        EXPECT_EQ(listener.waitForRequests(10000), 1);
        // Left untaken on purpose: the listener is destroyed with this request still queued.
        ASSERT_TRUE(request.ask());
    }
    EXPECT_FALSE(request.ask()) << "the listener is gone";
    // The answer to the first request was used up above and must not count for this one.
    EXPECT_FALSE(request.waitForAnswer(0)) << "the request it did not take is not answered";

    auto owner = std::make_unique<NamedMutex>(kName);
    NamedMutex waiting(kName);
    ASSERT_TRUE(owner->owned());
    // An object refused at construction can try again later; it succeeds once the owner is
    // destroyed, without being built anew.
    EXPECT_FALSE(waiting.take());
    owner.reset();
    EXPECT_TRUE(waiting.take());
    EXPECT_TRUE(waiting.owned());
}

TEST(ShowRequest, OtherDatagramsAreNotShowRequests)
{
    TempXdgEnv env;
    ShowRequestListener listener(kName);
    ASSERT_TRUE(listener.listening());
    const std::string path = ShowRequest::socketPath(kName);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The path and its terminating null have to fit into sun_path.
    std::strcpy(address.sun_path, path.c_str());
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    // The first record has the wrong message, the second the right message but a nonzero second
    // field.
    const ShowRequest::Record wrongMessage {2024, 0, 0}, wrongParam {ShowRequest::kMessage, 1, 0};
    const char shortOne[] = "2025";
    // The first pair's type is spelled out so that all three entries share it. The last entry is
    // five bytes of text, its null included.
    for (const auto& [data, size] : {std::pair<const void*, std::size_t> {&wrongMessage, sizeof wrongMessage},
             {&wrongParam, sizeof wrongParam}, {shortOne, sizeof shortOne}})
        ASSERT_GT(sendto(fd, data, size, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
    EXPECT_EQ(listener.takeRequests(), 0);
}

TEST(ShowRequest, ASocketLeftByACrashedInstanceIsTakenOver)
{
    TempXdgEnv env;
    const std::string path = ShowRequest::socketPath(kName);
    // Bound and closed without removal, as a killed process leaves it.
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    // Binding creates the socket file, and closing the descriptor does not remove it.
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
    EXPECT_FALSE(ShowRequest::post(kName));

    ShowRequestListener listener(kName);
    // Binding to a path that exists fails, so the listener has to clear the dead file first.
    ASSERT_TRUE(listener.listening());
    EXPECT_TRUE(ShowRequest::post(kName));
    EXPECT_EQ(listener.waitForRequests(10000), 1);
}

} // namespace
