/*
 * Asks a running instance, over a local datagram socket named after its mutex, to show itself.
 * post sends one request and expects no reply. An object of the class instead keeps a socket with
 * an address of its own: ask sends the request, and waitForAnswer then collects the reply.
 */
#include "platform/win32/ShowRequest.h"

#include "platform/win32/NamedMutex.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The path must fit sun_path with its terminating zero. socketPath sees to that by returning an
// empty string for a longer one, so callers must test for empty first.
sockaddr_un instanceAddress(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

} // namespace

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
    const sockaddr_un address = instanceAddress(path);
    const Record record {kMessage, 0, 0};
    // MSG_DONTWAIT makes a full queue a failure instead of a wait.
    const ssize_t sent = sendto(fd, &record, sizeof record, MSG_DONTWAIT | MSG_NOSIGNAL,
        reinterpret_cast<const sockaddr*>(&address), sizeof address);
    close(fd);
    return sent == static_cast<ssize_t>(sizeof record);
}

ShowRequest::ShowRequest(const std::string& mutexName)
    : path_(socketPath(mutexName))
{
    if (path_.empty())
        return;
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    // Bound to an address of the kernel's choosing, so that the instance
    // has somewhere to answer to.
    sockaddr_un own {};
    own.sun_family = AF_UNIX;
    // The length covers the family alone, which is how Linux is asked to choose an address.
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&own), sizeof own.sun_family) != 0) {
        // With fd_ back at -1, ask and waitForAnswer return false and the destructor does not
        // close the descriptor twice.
        close(fd_);
        fd_ = -1;
    }
}

ShowRequest::~ShowRequest()
{
    if (fd_ >= 0)
        close(fd_);
}

// True means the request was queued, not that anything was shown; waitForAnswer tells that.
bool ShowRequest::ask()
{
    if (fd_ < 0)
        return false;
    // Connected to the instance's socket, this one takes datagrams from
    // nobody else; connecting again follows a new instance on the same path.
    const sockaddr_un address = instanceAddress(path_);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    const Record record {kMessage, 0, 0};
    return send(fd_, &record, sizeof record, MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof record);
}

bool ShowRequest::waitForAnswer(int timeoutMs)
{
    if (fd_ < 0)
        return false;
    pollfd p {fd_, POLLIN, 0};
    int rc;
    do
        rc = poll(&p, 1, timeoutMs);
    while (rc < 0 && errno == EINTR);
    if (rc <= 0)
        return false;
    bool shown = false;
    bool errorTaken = false;
    // Empties the queue rather than stopping at the first answer, so that no old reply is left to
    // be taken for the answer to a later ask.
    for (;;) {
        Record record {};
        // MSG_TRUNC returns the datagram's full length, so a longer one fails the size check below
        // instead of passing as a cut-off record.
        const ssize_t n = recv(fd_, &record, sizeof record, MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A pending error (the instance asked went away) is reported
            // once and cleared; the next ask finds out who listens now.
            if (errno != EAGAIN && errno != EWOULDBLOCK && !errorTaken) {
                // Only one error is skipped; a second ends the loop, which could otherwise run on
                // without end.
                errorTaken = true;
                continue;
            }
            break;
        }
        if (n == static_cast<ssize_t>(sizeof record) && record.message == kMessage && record.wParam == kShown
            && record.lParam == 0)
            shown = true;
    }
    return shown;
}
