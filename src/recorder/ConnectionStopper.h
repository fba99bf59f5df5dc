#pragma once

#include <cstdint>
#include <mutex>

// Lets other threads end what a connection's own thread is blocked in:
// connecting, the handshake, waiting for the server's replies, a send. It
// keeps a descriptor of its own for the socket (shutdown() acts on the
// socket behind every descriptor of it), so a stop never reaches a
// descriptor number that the connection closed meanwhile and the process
// gave to something else.
class ConnectionStopper {
public:
    ConnectionStopper();
    ~ConnectionStopper();
    ConnectionStopper(const ConnectionStopper&) = delete;
    ConnectionStopper& operator=(const ConnectionStopper&) = delete;

    // Watches this socket from now on; false when a stop came first.
    bool watch(int socket);
    // Forgets the socket (its connection is over).
    void release();
    // The close of a connection that ends normally: waits, at most
    // `boundMs` and no longer than a stop, for the server to acknowledge
    // every byte written (the goodbye among them), then forgets the socket.
    // A server whose window stays shut meanwhile reads nothing: it is not
    // waited for. Bytes still unacknowledged at the end never will be: the
    // server is sent a reset, as by stop(), rather than left with a
    // connection that never ends on its side (its end would queue behind
    // bytes it does not read).
    void closeGracefully(int boundMs);
    // The connection is made: a stop of the connecting no longer acts.
    void connected();

    // Ends a connect under way at once (and any later one); nothing once
    // the connection is made.
    void stopConnecting();
    // Ends whatever the connection does, now and for good. The server is
    // sent a reset: what is still waiting to go would never reach it, and a
    // goodbye queued behind it would never be seen.
    void stop();
    bool stopped() const;
    // The bytes the server's end has acknowledged on the watched socket so
    // far; what a send blocked on a full socket waits for.
    std::uint64_t bytesAcknowledged() const;
    // Readable once stopped, for a wait beside the socket.
    int wakeDescriptor() const { return wake_; }

private:
    void stopLocked(bool reset);

    mutable std::mutex lock_;
    int own_ = -1;
    int wake_ = -1;
    bool connecting_ = true;
    bool stopped_ = false;
};
