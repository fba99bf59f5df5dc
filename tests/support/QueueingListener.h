#pragma once

// A TCP listener on a loopback address of the test's choosing (127.0.0.2:
// where a push address's user name that reads as an address would lead)
// that accepts nothing: a connection made to it waits in its queue, where
// the test sees it. On a port the system picks, or on one of the test's
// choosing (1935, where librtmp goes for an address that names none).
class QueueingListener {
public:
    explicit QueueingListener(const char* address, int port = 0);
    ~QueueingListener();
    QueueingListener(const QueueingListener&) = delete;
    QueueingListener& operator=(const QueueingListener&) = delete;

    // 0 when it could not listen.
    int port() const { return port_; }
    // Whether a connection came.
    bool reached() const;

private:
    int socket_ = -1;
    int port_ = 0;
};
