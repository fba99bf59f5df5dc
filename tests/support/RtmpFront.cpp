/*
 * Accepts loopback connections and relays their bytes to a backend port, with an accept thread and
 * one more thread for each connection. The constructor prepares TLS, the listening socket and the
 * wake pipe before it starts the accept thread; each accepted client then runs through serve(),
 * which buffers both directions and polls. The test's calls share the connection list, the
 * counters and the reading_ and stopping_ flags with those threads under lock_, and changed_ wakes
 * the waiting calls. The destructor stops and joins the threads before it frees what they use.
 */
#include "tests/support/RtmpFront.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

// One client and its link to the backend. Its own thread works on the descriptors and the TLS
// session, but the destructor releases them after joining that thread, so no descriptor number can
// be reused while serve() still holds it. The test reads received, kept and closed under lock_.
struct RtmpFront::Connection {
    int client = -1;
    int backend = -1;
    SSL* ssl = nullptr;
    std::size_t received = 0;
    std::string kept;
    bool closed = false;
    std::thread thread;
};

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    return address;
}

// Adds the flag to those already set on the descriptor instead of replacing them.
void nonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

} // namespace

// Either early return leaves listener_ at -1 and no thread started, so listening() tells the test
// of the failure and the destructor has little to undo.
RtmpFront::RtmpFront(const Options& options)
    : options_(options)
{
    if (!options_.certificate.empty()) {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        // The key is loaded after the certificate, so OpenSSL also refuses here a key that does
        // not belong to it.
        if (!context || SSL_CTX_use_certificate_chain_file(context, options_.certificate.c_str()) != 1
            || SSL_CTX_use_PrivateKey_file(context, options_.key.c_str(), SSL_FILETYPE_PEM) != 1) {
            if (context)
                SSL_CTX_free(context);
            return;
        }
        // Equal lower and upper bounds pin one version. Any other text, the empty one included,
        // leaves the range OpenSSL starts with.
        if (options_.version == "TLSv1.2") {
            SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
            SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
        } else if (options_.version == "TLSv1.3") {
            SSL_CTX_set_min_proto_version(context, TLS1_3_VERSION);
            SSL_CTX_set_max_proto_version(context, TLS1_3_VERSION);
        }
        // Set once the certificate and key are loaded: url() and serve() take a non-null context_
        // as the sign that this front speaks TLS.
        context_ = context;
    }
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    const sockaddr_in address = loopback(port_.port());
    // Set on the listening socket before it listens, because accepted sockets inherit both options
    // and the window is settled while a connection is being made.
    if (options_.smallReceiveBuffer) {
        const int size = 4096;
        ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        // Segments of a network's size: the loop-back's 64-KB segments
        // overflow so small a buffer, whose kernel then drops them, and a
        // client's reset after such a drop lies beyond the window and is
        // ignored (the server's side of a reset push would stay open).
        const int segment = 1400;
        ::setsockopt(s, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
    }
    // The port is held by a socket that never listens; this one may share it.
    if (s < 0 || port_.port() == 0 || ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0
        || ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(s, 16) != 0
        || ::pipe2(wake_, O_CLOEXEC) != 0) {
        if (s >= 0)
            ::close(s);
        return;
    }
    listener_ = s;
    acceptor_ = std::thread([this] { acceptLoop(); });
}

RtmpFront::~RtmpFront()
{
    {
        // Set under the lock, so that acceptLoop() either has its connection in the list already
        // or sees the flag and closes the new socket.
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (wake_[1] >= 0) {
        // Nobody reads this byte, so the pipe stays readable and the one write wakes the accept
        // thread and each connection's poll.
        [[maybe_unused]] const ssize_t written = ::write(wake_[1], "x", 1);
    }
    if (acceptor_.joinable())
        acceptor_.join();
    // The list can no longer grow, as the accept thread has been joined. The lock must not be held
    // here: a connection's thread takes it on its way out, and joining it would then never return.
    for (const auto& connection : connections_) {
        if (connection->thread.joinable())
            connection->thread.join();
        // Freeing the session does not close the socket given to SSL_set_fd, so the client's
        // descriptor is still closed below.
        if (connection->ssl)
            SSL_free(connection->ssl);
        for (int fd : {connection->client, connection->backend})
            if (fd >= 0)
                ::close(fd);
    }
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0)
            ::close(fd);
    if (context_)
        SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

std::string RtmpFront::url(const std::string& stream, const std::string& host) const
{
    return std::string(context_ ? "rtmps://" : "rtmp://") + host + ":" + std::to_string(port_.port()) + "/live/"
        + stream;
}

// Wakes nobody: a connection takes the new value at the start of its next pass, normally within
// the 50 ms its poll waits. A pass already under way may still read, so received() can rise a
// little after a stop.
void RtmpFront::setReading(bool reading)
{
    std::lock_guard<std::mutex> guard(lock_);
    reading_ = reading;
}

// Counts the connections accepted so far, ended ones included. Entries stay in the list until the
// front goes, which keeps a connection's index valid.
int RtmpFront::connections() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return int(connections_.size());
}

std::size_t RtmpFront::received(int connection) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return connection < int(connections_.size()) ? connections_[std::size_t(connection)]->received : 0;
}

std::string RtmpFront::receivedBytes(int connection) const
{
    std::lock_guard<std::mutex> guard(lock_);
    return connection < int(connections_.size()) ? connections_[std::size_t(connection)]->kept : std::string();
}

// The connection need not exist yet: the wait covers its arrival too, since acceptLoop() also
// signals changed_. One that does not come within the bound gives false.
bool RtmpFront::waitForClose(int connection, std::chrono::milliseconds bound) const
{
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, bound,
        [&] { return connection < int(connections_.size()) && connections_[std::size_t(connection)]->closed; });
}

void RtmpFront::askAfterQuietClient(int socket)
{
    // The first probe goes out after one quiet second and three may go unanswered, so a peer that
    // has vanished without a word is given up after about four seconds. The error then shows in
    // serve()'s poll.
    const int on = 1, idle = 1, interval = 1, count = 3;
    ::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

// Over TLS the count is of decrypted bytes, without the handshake or the record overhead.
bool RtmpFront::waitForBytes(int connection, std::size_t bytes, std::chrono::milliseconds bound) const
{
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, bound, [&] {
        return connection < int(connections_.size()) && connections_[std::size_t(connection)]->received >= bytes;
    });
}

void RtmpFront::acceptLoop()
{
    for (;;) {
        pollfd watched[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            return;
        // Looked at before the listener, so a stop wins over a client that arrives at the same
        // moment.
        if (watched[1].revents != 0)
            return;
        if (!(watched[0].revents & POLLIN))
            continue;
        const int s = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (s < 0)
            continue;
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_) {
            ::close(s);
            return;
        }
        if (options_.smallReceiveBuffer)
            askAfterQuietClient(s);
        // Held by pointer because the thread below keeps a reference to it, which must survive the
        // vector's growth.
        connections_.push_back(std::make_unique<Connection>());
        Connection& connection = *connections_.back();
        connection.client = s;
        connection.thread = std::thread([this, &connection] {
            serve(connection);
            // The backend sees the connection end with the client's, and the
            // client sees the front's end.
            if (connection.backend >= 0)
                ::shutdown(connection.backend, SHUT_RDWR);
            ::shutdown(connection.client, SHUT_RDWR);
            {
                std::lock_guard<std::mutex> ended(lock_);
                // Set after any end of serve(), including a failed handshake or a backend that
                // could not be reached, and after both sockets were shut down.
                connection.closed = true;
            }
            changed_.notify_all();
        });
        changed_.notify_all();
    }
}

// Carries the bytes both ways until either side ends or the front goes.
void RtmpFront::serve(Connection& connection)
{
    const int client = connection.client;
    if (context_) {
        // The handshake blocks, bounded: a client that refuses the
        // certificate ends it at once.
        const timeval bound {10, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
        {
            std::lock_guard<std::mutex> guard(lock_);
            connection.ssl = ssl;
        }
        if (!ssl || SSL_set_fd(ssl, client) != 1 || SSL_accept(ssl) != 1) {
            // OpenSSL's error queue belongs to the thread, and SSL_get_error consults it: an old
            // entry would make a later harmless result look like a failure.
            ERR_clear_error();
            return;
        }
        // toClient may grow and move between two tries of the same write, which OpenSSL refuses
        // without the moving-buffer mode. Partial writes let the loop erase what has gone out so
        // far.
        SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    }
    // Connected after the handshake, so a client that refuses the certificate leaves no connection
    // at the backend.
    const int backend = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    {
        std::lock_guard<std::mutex> guard(lock_);
        connection.backend = backend;
    }
    const sockaddr_in address = loopback(options_.backendPort);
    if (backend < 0 || ::connect(backend, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return;
    // The handshake and the connect above rely on blocking sockets; from here on one thread serves
    // both directions and must not wait in either.
    nonBlocking(client);
    nonBlocking(backend);
    SSL* ssl = connection.ssl;

    std::string toBackend;
    std::string toClient;
    int retryLength = 0;
    char piece[16384];
    // A slow reader's allowance: bytes it may read now, at most a second's.
    const double rate = options_.readBytesPerSecond;
    double allowance = rate;
    auto refilled = std::chrono::steady_clock::now();
    for (;;) {
        bool reading = false;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (stopping_)
                return;
            reading = reading_;
        }
        std::size_t most = sizeof piece;
        if (rate > 0) {
            const auto now = std::chrono::steady_clock::now();
            // At a rate of 10000 the first pass may read 10000 bytes. With the allowance spent, a
            // pass 50 ms later finds 500 more. However long the client is quiet, the allowance
            // stops at 10000.
            allowance = std::min(rate, allowance + rate * std::chrono::duration<double>(now - refilled).count());
            refilled = now;
            most = std::min(most, std::size_t(allowance));
            // With less than one whole byte allowed, the poll below must not ask for readable
            // data, or it would return at once again and again.
            reading = reading && most > 0;
        }
        // The client's bytes, while the front reads them.
        while (reading && most > 0 && toBackend.size() < sizeof piece * 4) {
            // The loop's bound of 65536 buffered bytes passes a slow backend's delay on to the
            // client, whose bytes then stay in the socket.
            const int n = ssl ? SSL_read(ssl, piece, int(most)) : int(::recv(client, piece, most, 0));
            if (n > 0) {
                toBackend.append(piece, std::size_t(n));
                if (rate > 0) {
                    allowance -= n;
                    most = std::min(most, std::size_t(std::max(allowance, 0.0)));
                }
                std::lock_guard<std::mutex> guard(lock_);
                connection.received += std::size_t(n);
                if (options_.keepReceived)
                    connection.kept.append(piece, std::size_t(n));
                changed_.notify_all();
                continue;
            }
            const bool later = ssl ? (SSL_get_error(ssl, n) == SSL_ERROR_WANT_READ
                                         || SSL_get_error(ssl, n) == SSL_ERROR_WANT_WRITE)
                                   : (n < 0 && (errno == EAGAIN || errno == EINTR));
            ERR_clear_error();
            if (!later)
                return; // the client ended
            break;
        }
        while (!toBackend.empty()) {
            const ssize_t n = ::send(backend, toBackend.data(), toBackend.size(), MSG_NOSIGNAL);
            if (n > 0)
                toBackend.erase(0, std::size_t(n));
            else if (n < 0 && (errno == EAGAIN || errno == EINTR))
                break;
            else
                return;
        }
        // The backend's answers.
        while (toClient.size() < sizeof piece * 4) {
            const ssize_t n = ::recv(backend, piece, sizeof piece, 0);
            if (n > 0)
                toClient.append(piece, std::size_t(n));
            else if (n < 0 && (errno == EAGAIN || errno == EINTR))
                break;
            else
                return;
        }
        while (!toClient.empty()) {
            // A TLS write that could not finish must be repeated with the same length. If 5000
            // bytes were refused and the backend then added 3000, the next try is again 5000, not
            // 8000.
            const int length = retryLength > 0 ? retryLength : int(std::min(toClient.size(), sizeof piece));
            const int n = ssl ? SSL_write(ssl, toClient.data(), length)
                              : int(::send(client, toClient.data(), std::size_t(length), MSG_NOSIGNAL));
            if (n > 0) {
                toClient.erase(0, std::size_t(n));
                retryLength = 0;
                continue;
            }
            const bool later = ssl ? (SSL_get_error(ssl, n) == SSL_ERROR_WANT_READ
                                         || SSL_get_error(ssl, n) == SSL_ERROR_WANT_WRITE)
                                   : (n < 0 && (errno == EAGAIN || errno == EINTR));
            ERR_clear_error();
            if (!later)
                return;
            retryLength = length;
            break;
        }
        // A client that ends while nothing is read is seen too: its reset
        // (or a close once its bytes are read).
        pollfd watched[3] = {
            {client, short(POLLRDHUP | (reading ? POLLIN : 0) | (toClient.empty() ? 0 : POLLOUT)), 0},
            {backend, short(POLLIN | (toBackend.empty() ? 0 : POLLOUT)), 0},
            {wake_[0], POLLIN, 0},
        };
        // The timeout lets a pass notice setReading() and refill the allowance. It also brings the
        // loop back to bytes OpenSSL has already decrypted, which poll cannot see.
        if (::poll(watched, 3, 50) < 0 && errno != EINTR)
            return;
        if (watched[2].revents != 0)
            return;
        if (watched[0].revents & (POLLERR | POLLHUP | POLLNVAL))
            return;
        // While the front reads, a client's half-close is left to the read above, which first
        // takes the bytes still waiting. When it does not read, this is the sign of the close.
        if (!reading && (watched[0].revents & POLLRDHUP))
            return;
        if (watched[1].revents & (POLLERR | POLLHUP | POLLNVAL))
            return;
    }
}
