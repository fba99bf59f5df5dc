#include "tests/platform/netpull/LoopbackTlsServer.h"
#include "tests/support/ChildProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackTlsServer::LoopbackTlsServer(const std::string& folder)
{
    const std::string key = folder + "/tls-key.pem";
    const std::string cert = folder + "/tls-cert.pem";
    // A key without a passphrase loads without a prompt. The address is in subjectAltName because
    // clients compare it with the host in the URL.
    if (ChildProcess::run("/usr/bin/openssl",
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj",
                "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"})
        != 0)
        return;
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate_file(ctx, cert.c_str(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) != 1) {
        // SSL_CTX_free accepts null, so this also covers a context that was never created.
        SSL_CTX_free(ctx);
        return;
    }
    context_ = ctx;
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 16) != 0
        || getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(listenFd_);
        // Tells the destructor that there is no thread to join.
        listenFd_ = -1;
        return;
    }
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread(&LoopbackTlsServer::acceptLoop, this);
}

LoopbackTlsServer::~LoopbackTlsServer()
{
    if (listenFd_ >= 0) {
        // Wakes the blocked accept().
        shutdown(listenFd_, SHUT_RDWR);
        // The thread creates its sessions from context_, so it has to end before the context is
        // freed.
        acceptor_.join();
        close(listenFd_);
    }
    SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

std::string LoopbackTlsServer::url(const std::string& path) const
{
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackTlsServer::acceptLoop()
{
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // Bounds each wait for input, in the handshake too; a silent client would otherwise block
        // this single thread and the destructor's join.
        timeval limit {5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        SSL* ssl = SSL_new(static_cast<SSL_CTX*>(context_));
        SSL_set_fd(ssl, fd);
        // A client that rejects the certificate breaks off the handshake and gets no reply.
        if (SSL_accept(ssl) == 1) {
            char buffer[4096];
            SSL_read(ssl, buffer, sizeof buffer);
            const std::string reply = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 7\r\n\r\ntrusted";
            SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
            SSL_shutdown(ssl);
        }
        SSL_free(ssl);
        close(fd);
    }
}
