#include "platform/win32/NamedMutex.h"
#include "platform/win32/ShowRequest.h"
#include "platform/win32/ShowRequestListener.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr const char* kName = "OvVCamRun";

TEST(NamedMutex, TheFirstOwnerKeepsItUntilItGoes)
{
    TempXdgEnv env;
    {
        NamedMutex first(kName);
        EXPECT_TRUE(first.owned());
        EXPECT_FALSE(first.alreadyExisted());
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

TEST(ShowRequest, ReachesTheListenerOncePerPost)
{
    TempXdgEnv env;
    EXPECT_FALSE(ShowRequest::post(kName)) << "nobody listens yet";
    {
        ShowRequestListener listener(kName);
        ASSERT_TRUE(listener.listening());
        EXPECT_EQ(listener.takeRequests(), 0);
        EXPECT_TRUE(ShowRequest::post(kName));
        EXPECT_EQ(listener.waitForRequests(10000), 1);
        EXPECT_TRUE(ShowRequest::post(kName));
        EXPECT_TRUE(ShowRequest::post(kName));
        EXPECT_EQ(listener.takeRequests(), 2);
        EXPECT_EQ(listener.takeRequests(), 0);

        ShowRequestListener rival(kName);
        EXPECT_FALSE(rival.listening()) << "a live listener keeps its socket";
        EXPECT_TRUE(ShowRequest::post(kName));
        EXPECT_EQ(listener.waitForRequests(10000), 1);
    }
    EXPECT_FALSE(std::filesystem::exists(ShowRequest::socketPath(kName)));
    EXPECT_FALSE(ShowRequest::post(kName));
}

TEST(ShowRequest, OtherDatagramsAreNotShowRequests)
{
    TempXdgEnv env;
    ShowRequestListener listener(kName);
    ASSERT_TRUE(listener.listening());
    const std::string path = ShowRequest::socketPath(kName);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
    const ShowRequest::Record wrongMessage {2024, 0, 0}, wrongParam {ShowRequest::kMessage, 1, 0};
    const char shortOne[] = "2025";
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
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
    EXPECT_FALSE(ShowRequest::post(kName));

    ShowRequestListener listener(kName);
    ASSERT_TRUE(listener.listening());
    EXPECT_TRUE(ShowRequest::post(kName));
    EXPECT_EQ(listener.waitForRequests(10000), 1);
}

} // namespace
