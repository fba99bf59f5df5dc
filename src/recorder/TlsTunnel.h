#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

// The TLS of an rtmps:// push, done here rather than by librtmp, which
// checks neither the server's certificate nor its name, and misreads what
// its TLS library returns (TLS 1.3 fails at the first read). The server's
// certificate is verified against the system's trust store (OpenSSL's, which
// SSL_CERT_FILE and SSL_CERT_DIR may name) and for the host name of the
// address; TLS 1.2 and 1.3 are spoken. librtmp then speaks plain RTMP into
// one end of a local socket pair, and a thread of the tunnel carries the
// bytes through TLS to the server and back.
class TlsTunnel {
public:
    enum class Failure {
        None,
        Untrusted, // the certificate or its name does not check out, or there is no trust store
        Broken, // the handshake failed, timed out or was stopped
    };

    // Shakes hands over the connected TCP socket `server` (non-blocking,
    // taken over: closed by the tunnel, also when this fails) for `host`,
    // until `end` or until `wake` becomes readable. Null on failure, with
    // `failure` and `why` set.
    static std::unique_ptr<TlsTunnel> open(int server, const std::string& host,
        std::chrono::steady_clock::time_point end, int wake, Failure& failure, std::string& why);
    // librtmp's end is closed by then (its connection closed): what it wrote
    // last (its goodbye) still goes to the server, for kFlushMs at most;
    // a connection that was cut (a stop shut it down) ends at once.
    ~TlsTunnel();
    TlsTunnel(const TlsTunnel&) = delete;
    TlsTunnel& operator=(const TlsTunnel&) = delete;

    // librtmp's end of the pair, blocking; the caller owns it from here on.
    int takeClientEnd();
    // The TLS version agreed on ("TLSv1.3").
    const std::string& version() const { return version_; }

private:
    struct Session;
    explicit TlsTunnel(std::unique_ptr<Session> session);
    void relay();
    void closeAfterSent(std::chrono::steady_clock::time_point end);

    std::unique_ptr<Session> session_;
    int clientEnd_ = -1;
    int relayEnd_ = -1;
    int stop_ = -1; // eventfd: the tunnel goes
    int ended_ = -1; // eventfd: the relay is over
    std::string version_;
    std::thread thread_;
};
