// One push connection against scripted servers, without the recorder: what
// a server does to the connection never makes it read memory it freed, what
// it wrote before a normal close reaches an rtmps:// server whole, and a
// close ends the connection on the server's side too. The
// address check of CI runs these (a read of freed memory ends the process
// there).
#include "src/recorder/ConnectionStopper.h"
#include "src/recorder/RtmpPublisherImpl.h"
#include "src/recorder/TlsTunnel.h"
#include "tests/support/HostileRtmpServer.h"
#include "tests/support/RtmpFront.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/support/TestAuthority.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A connected, non-blocking TCP socket to 127.0.0.1:port, as the push hands
// the tunnel; -1 when the connection was not made in time.
int connectedSocket(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    pollfd watched {fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    if (poll(&watched, 1, 10000) != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const std::string& bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        at += std::size_t(n);
    }
    return true;
}

} // namespace

// The server answers the connect with an ordinary result and resets the
// connection at once: librtmp's answers to the result (releaseStream,
// FCPublish, createStream) fail as it writes them, and its close on the
// first failure frees its copy of the stream's name while the next answer
// still names the stream. The push's own copy is what librtmp reads, and the
// connect fails as the closed connection it is.
TEST(PushConnection, AResultAndAResetAtOnceLeaveNothingFreedToRead)
{
    HostileRtmpServer server(HostileRtmpServer::Script::ResultThenReset);
    ASSERT_TRUE(server.listening());
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        rtmp_publisher::impl connection;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(connection.connect(server.url("the-stream-key").c_str()));
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
        // The server saw the connect it answered.
        EXPECT_TRUE(server.waitForCommand(attempt, 10s));
        connection.close();
        connection.destroy();
    }
    EXPECT_EQ(server.connections(), 5);
}

// Over rtmps:// what librtmp writes last before it closes its end (the
// unpublish and deleteStream of a stop) is carried on to the server by the
// tunnel before it goes, however much of it there is.
TEST(PushConnection, WhatWasWrittenBeforeACloseReachesAnRtmpsServerWhole)
{
    TempXdgEnv env;
    TestAuthority authority(env.root() + "/authority");
    ASSERT_TRUE(authority.ready());
    setenv("SSL_CERT_FILE", authority.ca().c_str(), 1);
    setenv("SSL_CERT_DIR", (env.root() + "/no-certificates").c_str(), 1);
    const TestAuthority::Issued certificate = authority.issue("localhost", "localhost", true);
    ASSERT_FALSE(certificate.certificate.empty());
    // A backend that reads whatever comes.
    HostileRtmpServer backend(HostileRtmpServer::Script::PingOnly);
    RtmpFront::Options options;
    options.backendPort = backend.port();
    options.certificate = certificate.certificate;
    options.key = certificate.key;
    RtmpFront front(options);
    ASSERT_TRUE(front.listening());

    constexpr std::size_t kBytes = 300000;
    const std::string written(kBytes, '\x2A');
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const int fd = connectedSocket(front.port());
        ASSERT_GE(fd, 0);
        TlsTunnel::Failure failure = TlsTunnel::Failure::None;
        std::string why;
        auto tunnel = TlsTunnel::open(fd, "localhost", std::chrono::steady_clock::now() + 10s, wake, failure, why);
        ASSERT_TRUE(tunnel) << why;
        const int client = tunnel->takeClientEnd();
        ASSERT_TRUE(writeAll(client, written));
        // librtmp's close, then the connection's.
        close(client);
        const auto closed = std::chrono::steady_clock::now();
        tunnel.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - closed, 2s);
        EXPECT_TRUE(front.waitForBytes(round, kBytes, 10s)) << front.received(round) << " of " << kBytes;
        EXPECT_TRUE(front.waitForClose(round, 10s));
    }
    close(wake);
    unsetenv("SSL_CERT_FILE");
    unsetenv("SSL_CERT_DIR");
}

// The close of a connection that ended normally: a server that reads gets
// every byte and then the end of the stream; one that reads nothing (its
// window shut, so that no end could ever reach it behind the bytes) is sent
// a reset once the close's bound has passed, and its side ends too.
TEST(PushConnection, ACloseEndsTheConnectionOnTheServersSideWhetherItReadsOrNot)
{
    for (bool reads : {true, false}) {
        SCOPED_TRACE(reads ? "a server that reads" : "a server that reads nothing");
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(listener, 0);
        if (!reads) {
            const int small = 4096;
            setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        ASSERT_EQ(listen(listener, 1), 0);
        const int client = connectedSocket(ntohs(address.sin_port));
        ASSERT_GE(client, 0);
        const int server = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(server, 0);
        close(listener);
        if (!reads)
            RtmpFront::askAfterQuietClient(server); // as the test front does

        // What the client writes: while the server reads nothing, until
        // nothing more fits; while it reads, a quarter of a megabyte, beside
        // the server's reading.
        std::size_t written = 0;
        const std::string block(16 * 1024, '\x2A');
        if (!reads) {
            for (;;) {
                const ssize_t n = send(client, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n <= 0)
                    break;
                written += std::size_t(n);
            }
            ASSERT_GT(written, 0u);
        }
        ConnectionStopper stopper;
        ASSERT_TRUE(stopper.watch(client));
        std::atomic<bool> wroteAll {true};
        auto closing = std::chrono::steady_clock::now();
        std::thread closer([&] {
            if (reads) {
                fcntl(client, F_SETFL, fcntl(client, F_GETFL) & ~O_NONBLOCK);
                for (int i = 0; i < 16 && wroteAll; ++i) {
                    wroteAll = writeAll(client, block);
                    written += block.size();
                }
            }
            close(client); // librtmp's own close
            stopper.closeGracefully(300);
        });

        std::size_t read = 0;
        bool ended = false;
        bool reset = false;
        const auto bound = std::chrono::steady_clock::now() + 10s;
        while (!ended && std::chrono::steady_clock::now() < bound) {
            pollfd watched {server, short(reads ? POLLIN : POLLRDHUP), 0};
            if (poll(&watched, 1, 100) <= 0)
                continue;
            if (!reads) {
                int error = 0;
                socklen_t size = sizeof error;
                getsockopt(server, SOL_SOCKET, SO_ERROR, &error, &size);
                reset = error == ECONNRESET;
                ended = true;
                break;
            }
            char buffer[65536];
            const ssize_t n = recv(server, buffer, sizeof buffer, 0);
            if (n > 0) {
                read += std::size_t(n);
            } else {
                reset = n < 0 && errno == ECONNRESET;
                ended = true;
            }
        }
        closer.join();
        close(server);
        EXPECT_TRUE(wroteAll);
        EXPECT_TRUE(ended) << "the server never saw the connection end";
        EXPECT_LT(std::chrono::steady_clock::now() - closing, 5s);
        if (reads) {
            EXPECT_EQ(read, written);
            EXPECT_FALSE(reset);
        } else {
            EXPECT_TRUE(reset);
        }
    }
}
