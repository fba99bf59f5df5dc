#include "tests/support/SilentNameServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

std::string failed(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// The namespace's loopback, which starts down.
bool loopbackUp()
{
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request {};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    const bool up = s >= 0 && ioctl(s, SIOCGIFFLAGS, &request) == 0
        && (request.ifr_flags |= IFF_UP | IFF_RUNNING, ioctl(s, SIOCSIFFLAGS, &request) == 0);
    if (s >= 0)
        close(s);
    return up;
}

// On the calling thread: private network and mounts, a resolv.conf naming
// 127.0.0.1, and a socket there that reads no query. The socket, or -1.
int silenceNames(std::string* why)
{
    if (geteuid() != 0) {
        *why = "needs root for network and mount namespaces of its own";
        return -1;
    }
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        *why = failed("unshare(CLONE_NEWNET | CLONE_NEWNS)");
        return -1;
    }
    // Mounts made here stay here.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        *why = failed("making the mounts private");
        return -1;
    }
    if (!loopbackUp()) {
        *why = failed("bringing the loopback up");
        return -1;
    }
    char folder[] = "/tmp/silent-names-XXXXXX";
    if (!mkdtemp(folder)) {
        *why = failed("mkdtemp");
        return -1;
    }
    const std::string conf = std::string(folder) + "/resolv.conf";
    std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n";
    const bool mounted = mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    const int error = errno;
    // The bind holds the file; its name is not needed any more.
    std::remove(conf.c_str());
    rmdir(folder);
    if (!mounted) {
        errno = error;
        *why = failed("binding a resolv.conf over /etc/resolv.conf");
        return -1;
    }
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s < 0 || bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        *why = failed("binding 127.0.0.1:53");
        if (s >= 0)
            close(s);
        return -1;
    }
    return s;
}

} // namespace

bool SilentNameServer::run(const std::function<void(SilentNameServer&)>& body, std::string* why)
{
    std::string reason;
    bool ran = false;
    // The namespaces belong to this thread (and to the threads it starts);
    // they go with the last of them.
    std::thread([&] {
        const int socket = silenceNames(&reason);
        if (socket < 0)
            return;
        ran = true;
        SilentNameServer server(socket);
        body(server);
        close(socket);
    }).join();
    if (!ran && why)
        *why = reason;
    return ran;
}

bool SilentNameServer::waitForQuery(std::chrono::milliseconds bound) const
{
    // Queries are never read: the first one keeps the socket readable.
    pollfd watched {socket_, POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        const int ready = poll(&watched, 1, int(std::max<long long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}
