#include "tests/support/HostileRtmpServer.h"

#include "tests/support/Amf0.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

// Length of each handshake block; the first one in either direction follows a single version byte.
constexpr std::size_t kSignatureBytes = 1536;

// A user control message (type 4) with event 6, a ping request, and its time. The length 2 is
// spelled out because the event begins with a zero byte, which would end a plain C string at once.
std::string pingMessage(std::uint32_t time)
{
    return amf0::message(2, 4, std::string("\x00\x06", 2) + amf0::int32(time));
}

} // namespace

// A failure at any step of the set-up leaves listener_ at -1 and starts no thread, so listening()
// is how a test learns of it.
HostileRtmpServer::HostileRtmpServer(Script script, int depth, std::chrono::milliseconds dripEvery)
    : script_(script)
    , depth_(depth)
    , dripEvery_(dripEvery)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the address is 0, so bind takes a free one and getsockname reads back which. The
    // checks stop at the first failure, and the pipe comes last, so nothing but the socket needs
    // closing here.
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(s, 16) != 0
        || getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe2(wake_, O_CLOEXEC) != 0) {
        if (s >= 0)
            close(s);
        return;
    }
    // Set before the thread starts, since acceptLoop() reads listener_ without the lock.
    listener_ = s;
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

HostileRtmpServer::~HostileRtmpServer()
{
    {
        // Under the lock, so that acceptLoop() either has its new connection in the list by now or
        // sees stopping_ and closes it itself. The shutdown wakes threads blocked in poll, recv or
        // send, while the descriptors stay valid for them.
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
        for (const auto& connection : connections_)
            if (connection->socket >= 0)
                shutdown(connection->socket, SHUT_RDWR);
    }
    changed_.notify_all();
    // The accept thread polls without a time limit; this byte is what ends its wait.
    if (wake_[1] >= 0) {
        [[maybe_unused]] const ssize_t written = write(wake_[1], "x", 1);
    }
    // The accept thread goes first: once it is joined the list can no longer grow, and the loop
    // below may walk it without the lock. Holding the lock there would deadlock, as each
    // connection's thread takes it to set closed.
    if (acceptor_.joinable())
        acceptor_.join();
    for (const auto& connection : connections_) {
        if (connection->thread.joinable())
            connection->thread.join();
        if (connection->socket >= 0)
            close(connection->socket);
    }
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0)
            close(fd);
}

std::string HostileRtmpServer::url(const std::string& stream) const
{
    return "rtmp://127.0.0.1:" + std::to_string(port_) + "/live/" + stream;
}

int HostileRtmpServer::connections() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return int(connections_.size());
}

// An index not accepted yet gives an empty string, the same as a connection that has sent nothing.
std::string HostileRtmpServer::received(int connection) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return connection < int(connections_.size()) ? connections_[std::size_t(connection)]->received : std::string();
}

bool HostileRtmpServer::waitForCommand(int connection, std::chrono::milliseconds bound) const
{
    std::unique_lock<std::mutex> guard(lock_);
    // The connection need not exist yet when the wait begins: the condition looks at the list anew
    // after each signal.
    return changed_.wait_for(guard, bound, [&] {
        return connection < int(connections_.size()) && !connections_[std::size_t(connection)]->received.empty();
    });
}

bool HostileRtmpServer::waitForClose(int connection, std::chrono::milliseconds bound) const
{
    // closed is set when serve() returns for whatever reason, so a script that ends the connection
    // itself satisfies this wait too.
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, bound,
        [&] { return connection < int(connections_.size()) && connections_[std::size_t(connection)]->closed; });
}

void HostileRtmpServer::acceptLoop()
{
    for (;;) {
        pollfd watched[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // An interrupted poll leaves both revents at the zeros set above, so the loop simply
        // starts over.
        if (poll(watched, 2, -1) < 0 && errno != EINTR)
            return;
        if (watched[1].revents != 0)
            return;
        if (!(watched[0].revents & POLLIN))
            continue;
        const int s = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0)
            continue;
        // Held until the thread is stored in the connection, so the destructor cannot come between
        // the check of stopping_ and the new entry.
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_) {
            close(s);
            return;
        }
        connections_.push_back(std::make_unique<Connection>());
        // The list holds pointers, so this reference stays good for the thread when the vector
        // grows and moves its elements.
        Connection& connection = *connections_.back();
        connection.socket = s;
        connection.thread = std::thread([this, &connection] {
            serve(connection);
            {
                std::lock_guard<std::mutex> ended(lock_);
                connection.closed = true;
            }
            changed_.notify_all();
        });
        changed_.notify_all();
    }
}

// Runs one connection's script from start to end on that connection's thread. Write failures
// mostly go unchecked, since a client that leaves early is an ordinary outcome. Except in
// ResultThenReset the descriptor is left for the destructor to close.
void HostileRtmpServer::serve(Connection& connection)
{
    const int s = connection.socket;
    if (script_ == Script::Drip) {
        // The handshake's first bytes, slower than any read time-out notices.
        const std::string answer = std::string(1, '\x03') + std::string(2 * kSignatureBytes, '\x00');
        for (char byte : answer) {
            if (!writeAll(s, std::string(1, byte)) || sleepUnlessStopping(dripEvery_))
                return;
        }
        return;
    }
    if (!handshake(s))
        return;
    switch (script_) {
    case Script::NestedReply: {
        // The trailing 3 is AMF0's object marker and opens the outermost object, which is why the
        // loop below starts at level 1: a depth of 3 adds two more.
        std::string body = amf0::string("_result") + amf0::number(1) + "\x03";
        body.reserve(body.size() + 4 * std::size_t(depth_));
        // Each level is a name of length 1, the name "a" and another object marker, and no object
        // is ever closed. The literal is split because the "a" would otherwise be read as part of
        // the hex escape, and its length is given because it starts with a zero byte.
        for (int level = 1; level < depth_; ++level)
            body.append("\x00\x01"
                        "a\x03",
                4);
        // The chunk size goes first and exceeds the body (about 4 MB at the default depth), so the
        // client expects no chunk headers inside it.
        writeAll(s, amf0::setChunkSize(0xFFFFFF) + amf0::command(body));
        drain(connection, false);
        break;
    }
    case Script::AnnounceAndClose: {
        // A type 0 header on chunk stream 3: 16 MB of a command, then 100 bytes.
        const std::string header
            = std::string(1, '\x03') + amf0::int24(0) + amf0::int24(0xFFFFFF) + '\x14' + std::string(4, '\x00');
        // No chunk size was announced, so RTMP's default of 128 bytes holds and these 100 do not
        // even fill the first chunk.
        writeAll(s, header + std::string(100, '\x05'));
        shutdown(s, SHUT_RDWR);
        break;
    }
    case Script::MalformedReply: {
        // 60000 one-byte AMF0 nulls, then marker 4, which AMF0 reserves. The body stays below the
        // chunk size of 65536 announced with it.
        const std::string body
            = amf0::string("_result") + amf0::number(1) + std::string(60000, '\x05') + std::string(1, '\x04');
        writeAll(s, amf0::setChunkSize(65536) + amf0::command(body));
        shutdown(s, SHUT_RDWR);
        break;
    }
    case Script::PingOnly:
        drain(connection, true);
        break;
    case Script::AskForCredentials:
        writeAll(s,
            amf0::setChunkSize(4096)
                + amf0::command(amf0::string("_error") + amf0::number(1) + amf0::null()
                    + amf0::info("error", "NetConnection.Connect.Rejected",
                        "[ AccessManager.Reject ] : [ authmod=adobe ] : ?reason=needauth&user=pushuser"
                        "&salt=c2FsdA==&challenge=Y2hhbGxlbmdl&opaque=b3BhcXVl")));
        drain(connection, false);
        break;
    case Script::ErrorDetailsAsEcmaArray:
    case Script::ErrorDescriptionAsXml:
    case Script::RejectConnect: {
        const std::string description = "[ AccessManager.Reject ] : denied";
        std::string details;
        // The three scripts send the same _error to transaction 1 and differ only in how these
        // details are encoded.
        if (script_ == Script::ErrorDetailsAsEcmaArray) {
            details = std::string(1, '\x08') + amf0::int32(3)
                + amf0::property("level", amf0::string("error"))
                + amf0::property("code", amf0::string("NetConnection.Connect.Rejected"))
                + amf0::property("description", amf0::string(description)) + amf0::endMarker();
        } else if (script_ == Script::ErrorDescriptionAsXml) {
            // An XML value has marker 15 and a length of four bytes, where a plain string has two.
            // Here that length is 8 + 33 + 9 = 50.
            const std::string xml = "<reason>" + description + "</reason>";
            details = amf0::object(amf0::property("level", amf0::string("error"))
                + amf0::property("code", amf0::string("NetConnection.Connect.Rejected"))
                + amf0::property("description", std::string(1, '\x0F') + amf0::int32(std::uint32_t(xml.size())) + xml));
        } else {
            details = amf0::info("error", "NetConnection.Connect.Rejected", description);
        }
        writeAll(s,
            amf0::setChunkSize(4096) + amf0::command(amf0::string("_error") + amf0::number(1) + amf0::null() + details));
        drain(connection, false);
        break;
    }
    case Script::ResultThenReset: {
        // The connect is read first, so that the result answers a command the client has really
        // sent.
        if (!awaitCommand(connection))
            break;
        // Data messages first, which the client reads and sets aside while
        // the reset comes in behind the result (all of it fits the client's
        // window, so none of it is left unsent, which the reset would drop).
        std::string replies = amf0::setChunkSize(65536);
        for (int i = 0; i < 3; ++i)
            replies += amf0::message(4, 18, amf0::string("onMetaData") + std::string(16000, '\x05'));
        // Closed with no lingering: a reset, with the result still unread.
        const linger now {1, 0};
        // With a linger time of zero, close() sends a reset instead of the usual orderly end.
        setsockopt(s, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        writeAll(s, replies + amf0::connectResult());
        // Closing and setting -1 are one step under the lock: the destructor must not shut down a
        // number that may by then belong to another descriptor. The guard ends with this case,
        // before the thread locks again to set closed.
        std::lock_guard<std::mutex> guard(lock_);
        close(connection.socket);
        connection.socket = -1;
        break;
    }
    case Script::RefuseStreamName: {
        if (!awaitCommand(connection))
            break;
        // The publish follows the createStream's result at once.
        writeAll(s,
            amf0::setChunkSize(4096) + amf0::connectResult() + amf0::createStreamResult()
                + amf0::publishStatus("error", "NetStream.Publish.BadName", "Already publishing"));
        drain(connection, false);
        break;
    }
    // Handled before the handshake; listed so that the switch names each script.
    case Script::Drip:
        break;
    }
}

// Takes whatever a single recv returns, up to 4096 bytes, which may be less than the whole command
// or more. What comes later is left for drain(), if the script calls it.
bool HostileRtmpServer::awaitCommand(Connection& connection)
{
    char buffer[4096];
    for (;;) {
        pollfd watched {connection.socket, POLLIN, 0};
        // The wait is cut into seconds so that stopping_ is looked at even while the client stays
        // silent.
        const int ready = poll(&watched, 1, 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (stopping_)
                return false;
        }
        if (ready == 0)
            continue;
        const ssize_t got = recv(connection.socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        {
            std::lock_guard<std::mutex> guard(lock_);
            connection.received.append(buffer, std::size_t(got));
        }
        changed_.notify_all();
        return true;
    }
}

// Reads 1537 bytes, answers with 3073 and reads the client's last 1536, whose content is not
// checked. Consuming exactly these keeps handshake bytes out of received.
bool HostileRtmpServer::handshake(int s)
{
    std::string hello(1 + kSignatureBytes, '\0');
    if (!readExactly(s, hello.data(), hello.size()))
        return false;
    // Version 3, a signature of our own (time and zero version, so the
    // client takes the simple handshake), and the client's echoed.
    std::string signature(kSignatureBytes, '\0');
    // Bytes 0 to 7 stay zero; from there the pattern is the index times 7, cut to a byte: 56 at
    // index 8, 3 at index 37 (259 - 256).
    for (std::size_t i = 8; i < kSignatureBytes; ++i)
        signature[i] = char(i * 7);
    if (!writeAll(s, std::string(1, '\x03') + signature + hello.substr(1)))
        return false;
    std::string echo(kSignatureBytes, '\0');
    return readExactly(s, echo.data(), echo.size());
}

// recv may return less than asked for, so the loop goes on until size is used up. False means an
// error or that the peer ended first; the buffer may then be partly filled.
bool HostileRtmpServer::readExactly(int s, char* into, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = recv(s, into, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        into += got;
        size -= std::size_t(got);
    }
    return true;
}

bool HostileRtmpServer::writeAll(int s, const std::string& bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Without MSG_NOSIGNAL a write to a client that has gone would raise SIGPIPE, which by
        // default ends the whole test process.
        const ssize_t sent = send(s, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        at += std::size_t(sent);
    }
    return true;
}

void HostileRtmpServer::drain(Connection& connection, bool ping)
{
    std::uint32_t time = 0;
    char buffer[16384];
    for (;;) {
        pollfd watched {connection.socket, POLLIN, 0};
        const int ready = poll(&watched, 1, 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        {
            // The destructor's shutdown makes the poll return at once, so stopping is seen here
            // without waiting out the second.
            std::lock_guard<std::mutex> guard(lock_);
            if (stopping_)
                return;
        }
        if (ready == 0) {
            // Only a full second without data from the client leads here, so traffic puts the next
            // ping off. The time is raised before it is sent: the first ping carries 1000, the
            // second 2000.
            if (ping && !writeAll(connection.socket, pingMessage(time += 1000)))
                return;
            continue;
        }
        const ssize_t got = recv(connection.socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        {
            std::lock_guard<std::mutex> guard(lock_);
            connection.received.append(buffer, std::size_t(got));
        }
        changed_.notify_all();
    }
}

bool HostileRtmpServer::sleepUnlessStopping(std::chrono::milliseconds length)
{
    std::unique_lock<std::mutex> guard(lock_);
    // Signals meant for other waiters wake this too, but the condition sends it back to sleep for
    // the rest of the time.
    return changed_.wait_for(guard, length, [&] { return stopping_; });
}
