#include "src/recorder/TlsTunnel.h"

#include "platform/threads/ThreadName.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

namespace {

// What either direction holds at most before it stops reading its source.
constexpr std::size_t kHeldBytes = 64 * 1024;
constexpr int kPiece = 16 * 1024;
// After librtmp closed its end, what it wrote last (its goodbye) is carried
// on for this long at most.
constexpr int kFlushMs = 1000;

using Clock = std::chrono::steady_clock;

std::string lastError(const char* otherwise)
{
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0)
        return otherwise;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

bool isAddress(const std::string& host)
{
    unsigned char bytes[16];
    return inet_pton(AF_INET, host.c_str(), bytes) == 1 || inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

} // namespace

struct TlsTunnel::Session {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    int server = -1;

    ~Session()
    {
        if (ssl)
            SSL_free(ssl);
        if (context)
            SSL_CTX_free(context);
        if (server >= 0)
            ::close(server);
    }
};

std::unique_ptr<TlsTunnel> TlsTunnel::open(
    int server, const std::string& host, Clock::time_point end, int wake, Failure& failure, std::string& why)
{
    auto session = std::make_unique<Session>();
    session->server = server;
    failure = Failure::Broken;
    ERR_clear_error();
    session->context = SSL_CTX_new(TLS_client_method());
    if (!session->context) {
        why = lastError("no TLS context");
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(session->context, TLS1_2_VERSION);
    if (SSL_CTX_set_default_verify_paths(session->context) != 1) {
        failure = Failure::Untrusted;
        why = "no trust store to check the server's certificate against";
        return nullptr;
    }
    SSL_CTX_set_verify(session->context, SSL_VERIFY_PEER, nullptr);
    session->ssl = SSL_new(session->context);
    if (!session->ssl || SSL_set_fd(session->ssl, server) != 1) {
        why = lastError("no TLS session");
        return nullptr;
    }
    SSL_set_mode(session->ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // The certificate must name the host of the address: its name, or the
    // address itself when the address is a number.
    bool named = false;
    if (isAddress(host)) {
        named = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(session->ssl), host.c_str()) == 1;
    } else {
        SSL_set_hostflags(session->ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        named = SSL_set_tlsext_host_name(session->ssl, host.c_str()) == 1 && SSL_set1_host(session->ssl, host.c_str()) == 1;
    }
    if (!named) {
        failure = Failure::Untrusted;
        why = "the server's name cannot be checked: " + host;
        return nullptr;
    }

    for (;;) {
        ERR_clear_error();
        const int result = SSL_connect(session->ssl);
        if (result == 1)
            break;
        const int error = SSL_get_error(session->ssl, result);
        const short events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
        if (events == 0) {
            const long verified = SSL_get_verify_result(session->ssl);
            if (verified != X509_V_OK) {
                failure = Failure::Untrusted;
                why = X509_verify_cert_error_string(verified);
            } else {
                why = lastError("the server ended the handshake");
            }
            return nullptr;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) {
            why = "the handshake took too long";
            return nullptr;
        }
        pollfd watched[2] = {{server, events, 0}, {wake, POLLIN, 0}};
        const int ready = ::poll(watched, 2, int(left));
        if (ready < 0 && errno != EINTR) {
            why = "cannot wait for the server";
            return nullptr;
        }
        if (watched[1].revents != 0) {
            why = "stopped";
            return nullptr;
        }
    }

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        why = "no local socket pair";
        return nullptr;
    }
    const int stop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int ended = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop < 0 || ended < 0) {
        for (int fd : {pair[0], pair[1], stop, ended})
            if (fd >= 0)
                ::close(fd);
        why = "no event descriptor";
        return nullptr;
    }
    std::unique_ptr<TlsTunnel> tunnel(new TlsTunnel(std::move(session)));
    tunnel->clientEnd_ = pair[0];
    tunnel->relayEnd_ = pair[1];
    tunnel->stop_ = stop;
    tunnel->ended_ = ended;
    ::fcntl(pair[1], F_SETFL, ::fcntl(pair[1], F_GETFL) | O_NONBLOCK);
    tunnel->version_ = SSL_get_version(tunnel->session_->ssl);
    tunnel->thread_ = std::thread([t = tunnel.get()] {
        setThreadName("push-tls");
        t->relay();
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(t->ended_, &one, sizeof one);
    });
    failure = Failure::None;
    return tunnel;
}

TlsTunnel::TlsTunnel(std::unique_ptr<Session> session)
    : session_(std::move(session))
{
}

TlsTunnel::~TlsTunnel()
{
    // The relay ends by itself once it carried what librtmp wrote before it
    // closed its end (or once the server's connection is gone); told to stop
    // before that, it would drop the goodbye the server waits for.
    if (clientEnd_ >= 0) {
        ::close(clientEnd_);
        clientEnd_ = -1;
    }
    if (thread_.joinable() && ended_ >= 0) {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kFlushMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            pollfd watched {ended_, POLLIN, 0};
            const int ready = ::poll(&watched, 1, int(std::max<long long>(left, 0)));
            if (ready < 0 && errno == EINTR)
                continue;
            break;
        }
    }
    if (stop_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof one);
    }
    if (thread_.joinable())
        thread_.join();
    for (int fd : {clientEnd_, relayEnd_, stop_, ended_})
        if (fd >= 0)
            ::close(fd);
}

int TlsTunnel::takeClientEnd()
{
    const int fd = clientEnd_;
    clientEnd_ = -1;
    return fd;
}

// Carries bytes both ways until librtmp closed its end and what it wrote
// before went on to the server (kFlushMs at most), the tunnel goes, or the
// server's connection breaks (a stop shuts it down); then librtmp's end
// reads its end and its writes fail. librtmp's end closed is seen in both
// directions apart: a send to it fails while its last bytes still wait to be
// read, and those are carried on all the same.
void TlsTunnel::relay()
{
    SSL* ssl = session_->ssl;
    std::string toServer;
    std::string toClient;
    bool serverOpen = true;
    bool fromClient = true; // librtmp's bytes are read until their end
    bool clientTakes = true; // the server's are handed to librtmp until it takes none
    short readWants = POLLIN;
    short writeWants = 0;
    int retryLength = 0; // a TLS write to repeat with the same length
    Clock::time_point flushEnd {};
    char piece[kPiece];
    for (;;) {
        // TLS to librtmp (read on once librtmp takes nothing, so that TLS
        // goes on; what it sends then has nobody to go to).
        while (serverOpen && toClient.size() < kHeldBytes) {
            ERR_clear_error();
            const int n = SSL_read(ssl, piece, int(std::min<std::size_t>(sizeof piece, kHeldBytes - toClient.size())));
            if (n > 0) {
                if (clientTakes)
                    toClient.append(piece, std::size_t(n));
                continue;
            }
            const int error = SSL_get_error(ssl, n);
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                readWants = error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
                break;
            }
            serverOpen = false;
        }
        while (clientTakes && !toClient.empty()) {
            const ssize_t n = ::send(relayEnd_, toClient.data(), toClient.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                toClient.erase(0, std::size_t(n));
            } else {
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    toClient.clear();
                    clientTakes = false;
                }
                break;
            }
        }
        // librtmp to TLS.
        while (fromClient && toServer.size() < kHeldBytes) {
            const ssize_t n = ::recv(relayEnd_, piece, std::min(sizeof piece, kHeldBytes - toServer.size()), MSG_DONTWAIT);
            if (n > 0) {
                toServer.append(piece, std::size_t(n));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                fromClient = false;
                clientTakes = false;
                toClient.clear();
                flushEnd = Clock::now() + std::chrono::milliseconds(kFlushMs);
            }
            break;
        }
        writeWants = 0;
        while (serverOpen && !toServer.empty()) {
            const int length = retryLength > 0 ? retryLength : int(std::min<std::size_t>(toServer.size(), kPiece));
            ERR_clear_error();
            const int n = SSL_write(ssl, toServer.data(), length);
            if (n > 0) {
                toServer.erase(0, std::size_t(n));
                retryLength = 0;
                continue;
            }
            const int error = SSL_get_error(ssl, n);
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                writeWants = error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
                retryLength = length;
                break;
            }
            serverOpen = false;
        }

        // A server that is gone has nothing more for librtmp either.
        if (!serverOpen)
            break;
        if (!fromClient && (toServer.empty() || Clock::now() >= flushEnd)) {
            if (toServer.empty()) {
                SSL_shutdown(ssl); // one close notify, not waited for
                closeAfterSent(flushEnd);
            }
            break;
        }

        const short clientWants = short((fromClient && toServer.size() < kHeldBytes ? POLLIN : 0)
            | (clientTakes && !toClient.empty() ? POLLOUT : 0));
        pollfd watched[3] = {
            // (Not watched while nothing is wanted of it: a closed end would
            // report its hang-up over and over.)
            {clientWants ? relayEnd_ : -1, clientWants, 0},
            {session_->server,
                short((serverOpen && toClient.size() < kHeldBytes ? readWants : 0) | (toServer.empty() ? 0 : writeWants)),
                0},
            {stop_, POLLIN, 0},
        };
        int timeout = -1;
        if (!fromClient)
            timeout = int(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(flushEnd - Clock::now()).count()));
        const int ready = ::poll(watched, 3, timeout);
        if (ready < 0 && errno != EINTR)
            break;
        if (watched[2].revents != 0)
            break;
        // A connection that broke (or that a stop shut down) ends the
        // carrying; what TLS still holds is read first when it can be.
        if (watched[1].revents & (POLLERR | POLLNVAL))
            serverOpen = false;
        else if ((watched[1].revents & POLLHUP) && !(watched[1].revents & POLLIN))
            serverOpen = false;
        // librtmp's end broke: its reads and writes fail from here on.
        if (watched[0].revents & (POLLERR | POLLNVAL)) {
            clientTakes = false;
            toClient.clear();
        }
    }
    // librtmp's reads see the end, and its writes fail.
    ::shutdown(relayEnd_, SHUT_RDWR);
    ::shutdown(session_->server, SHUT_RDWR);
}

// The end after everything was handed to the server's connection: the end of
// sending follows the last byte, and what the server still sends is read
// until it closes too (or until `end`), so that the close is no reset, which
// would drop what is still on its way to the server.
void TlsTunnel::closeAfterSent(Clock::time_point end)
{
    const int server = session_->server;
    ::shutdown(server, SHUT_WR);
    char piece[kPiece];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return;
        pollfd watched[2] = {{server, POLLIN, 0}, {stop_, POLLIN, 0}};
        const int ready = ::poll(watched, 2, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || watched[1].revents != 0)
            return;
        const ssize_t n = ::recv(server, piece, sizeof piece, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return;
    }
}
