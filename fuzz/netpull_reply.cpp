// netpull's handling of whatever a server answers: a server on this machine
// replies with the input's bytes, and the request's status must be one the
// library can give (0, an HTTP status from 300 to 599, or a transport
// failure), never one of its own statuses by accident.
#include "platform/netpull/HttpTools.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Answers each connection on the loopback address with the reply last set, whatever was asked. One
// detached thread serves connections in turn, and the mutex guards reply_, which that thread
// shares with the caller of setReply().
class ReplyServer {
public:
    ReplyServer()
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so the system picks a free one and getsockname reads it back for the
        // URL; fuzzers running side by side do not collide.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/reply";
        // The thread loops forever on this object, so the server is made once, as a static, not
        // per input. It starts after listen(), and an early connection waits in the backlog.
        std::thread([this] { serve(); }).detach();
    }
    void setReply(std::string reply)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reply_ = std::move(reply);
    }
    const std::string& url() const { return url_; }

private:
    void serve()
    {
        for (;;) {
            const int peer = accept(listener_, nullptr, nullptr);
            if (peer < 0)
                continue;
            std::string request;
            char buffer[4096];
            pollfd wait {peer, POLLIN, 0};
            // Reads up to the blank line and the "ping" body that the request below sends, or
            // until a second of silence. Closing with unread bytes could reset the connection and
            // lose the reply.
            while (request.find("\r\n\r\nping") == std::string::npos && poll(&wait, 1, 1000) > 0) {
                const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, std::size_t(n));
            }
            std::string reply;
            {
                // Copies the reply so that the lock is not held during the send.
                std::lock_guard<std::mutex> lock(mutex_);
                reply = reply_;
            }
            // MSG_NOSIGNAL turns a client that has already hung up into an error return; SIGPIPE
            // would end the fuzzer.
            send(peer, reply.data(), reply.size(), MSG_NOSIGNAL);
            shutdown(peer, SHUT_WR);
            close(peer);
        }
    }

    int listener_ = -1;
    std::string url_;
    std::mutex mutex_;
    std::string reply_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ReplyServer server;
    server.setReply(std::string(reinterpret_cast<const char*>(data), size));
    const int status = ov::http::client::http_request(server.url(), "ping", nullptr, nullptr, nullptr, 2000, 0);
    // The last test has no upper limit: any status from http_status_transport up counts as a
    // transport failure.
    const bool known = status == ov::http::tools::http_status_ok || (status >= 300 && status <= 599)
        || status >= ov::http::tools::http_status_transport;
    if (!known)
        std::abort();
    return 0;
}
