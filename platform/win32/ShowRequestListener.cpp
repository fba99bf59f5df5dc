/*
 * Receives show requests as datagrams on a local socket and answers the senders that have an
 * address. The constructor binds the socket, replacing a file that nobody serves any more; when it
 * can't, fd_ stays -1 and the other methods return at once. takeRequests() drains the queue and
 * counts the valid records, and waitForRequests() puts a poll in front of that drain. The
 * destructor closes the socket and removes its file.
 */
#include "platform/win32/ShowRequestListener.h"

#include "platform/win32/ShowRequest.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Precondition: the path and its terminating null fit into sun_path.
sockaddr_un addressOf(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// A socket file left behind by an instance that crashed refuses datagrams;
// a live one accepts the connect.
bool someoneListens(const sockaddr_un& address)
{
    const int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    const bool live = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return live;
}

} // namespace

ShowRequestListener::ShowRequestListener(const std::string& mutexName)
{
    const std::string path = ShowRequest::socketPath(mutexName);
    if (path.empty())
        return;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    const sockaddr_un address = addressOf(path);
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    int rc = bind(fd, raw, sizeof address);
    // A leftover file makes bind fail with EADDRINUSE just as a live socket does, so the probe
    // decides whether to unlink it and bind again.
    if (rc != 0 && errno == EADDRINUSE && !someoneListens(address)) {
        unlink(path.c_str());
        rc = bind(fd, raw, sizeof address);
    }
    if (rc != 0) {
        close(fd);
        return;
    }
    chmod(path.c_str(), 0600);
    // Set only after a successful bind, so a listener that failed leaves the file alone when it
    // goes.
    fd_ = fd;
    path_ = path;
}

ShowRequestListener::~ShowRequestListener()
{
    if (fd_ < 0)
        return;
    close(fd_);
    unlink(path_.c_str());
}

int ShowRequestListener::takeRequests()
{
    if (fd_ < 0)
        return 0;
    int shows = 0;
    for (;;) {
        ShowRequest::Record record {};
        sockaddr_un sender {};
        socklen_t senderLength = sizeof sender;
        // MSG_TRUNC reports the datagram's full length: one of 20 bytes gives 20, not the 12
        // copied, and so fails the size check below.
        const ssize_t n = recvfrom(fd_, &record, sizeof record, MSG_DONTWAIT | MSG_TRUNC,
            reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Anything else that reaches the socket is not ours to act on.
        if (n != static_cast<ssize_t>(sizeof record) || record.message != ShowRequest::kMessage || record.wParam != 0
            || record.lParam != 0)
            continue;
        ++shows;
        // A start that asked from an address of its own waits to hear that
        // the request was taken; one that only posted has no address.
        if (senderLength > sizeof sender.sun_family) {
            const ShowRequest::Record answer {ShowRequest::kMessage, ShowRequest::kShown, 0};
            // Must not block the drain: if the asker's queue is full the answer is lost, but the
            // request still counts.
            [[maybe_unused]] const ssize_t sent = sendto(fd_, &answer, sizeof answer, MSG_DONTWAIT | MSG_NOSIGNAL,
                reinterpret_cast<const sockaddr*>(&sender), senderLength);
        }
    }
    return shows;
}

int ShowRequestListener::waitForRequests(int timeoutMs)
{
    if (fd_ < 0)
        return 0;
    pollfd p {fd_, POLLIN, 0};
    int rc;
    do
        rc = poll(&p, 1, timeoutMs);
    while (rc < 0 && errno == EINTR);
    // Can be 0 even after poll woke, when what arrived was no valid request.
    return rc > 0 ? takeRequests() : 0;
}
