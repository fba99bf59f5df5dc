#pragma once

// A loopback TCP port held for as long as the object lives: bound, never
// listening. The system gives it to no other socket, so a connection there
// is refused until a server of the holder's own listens on it (nginx binds
// with SO_REUSEADDR, as the hold does, and so may). Tests run side by side;
// a port only looked up and let go could be another test's server by the
// time it is used.
class HeldPort {
public:
    HeldPort();
    ~HeldPort();
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    // 0 when no port could be held.
    int port() const { return port_; }
    // Whether a server listens on the port now: a connection is taken.
    bool accepts() const;

private:
    int socket_ = -1;
    int port_ = 0;
};
