#include "platform/win32/ShowRequest.h"

#include "platform/win32/NamedMutex.h"

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

std::string ShowRequest::socketPath(const std::string& mutexName)
{
    const std::string folder = NamedMutex::runtimeFolder();
    if (folder.empty())
        return {};
    const std::string path = folder + "/" + mutexName + ".sock";
    return path.size() < sizeof(sockaddr_un::sun_path) ? path : std::string();
}

bool ShowRequest::post(const std::string& mutexName)
{
    const std::string path = socketPath(mutexName);
    if (path.empty())
        return false;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const Record record {kMessage, 0, 0};
    const ssize_t sent = sendto(fd, &record, sizeof record, MSG_DONTWAIT | MSG_NOSIGNAL,
        reinterpret_cast<const sockaddr*>(&address), sizeof address);
    close(fd);
    return sent == static_cast<ssize_t>(sizeof record);
}
