#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An RTMP server on a free loopback port that answers every push with one
// scripted behaviour, as a broken or hostile server (or anyone on the path
// of plain rtmp://) may. Each connection runs on a thread of its own; all
// of them end when the server goes.
class HostileRtmpServer {
public:
    enum class Script {
        // After the handshake, a connect result whose AMF nests objects
        // `depth` deep (4 bytes a level).
        NestedReply,
        // After the handshake, the header of a 16 MB command, a few bytes of
        // its body, and the end of the connection.
        AnnounceAndClose,
        // After the handshake, a connect result of many values that breaks
        // off in a kind librtmp cannot decode, and the end of the connection.
        MalformedReply,
        // A byte of the handshake every `dripEvery`, never more.
        Drip,
        // The handshake, then only pings, one a second.
        PingOnly,
        // After the handshake, an error that asks for credentials the way
        // Adobe's servers do (librtmp's answer overruns its buffers).
        AskForCredentials,
        // After the handshake, an error in answer to the connect whose
        // details are an ECMA array instead of an object (librtmp finds no
        // description in it and reads a null pointer).
        ErrorDetailsAsEcmaArray,
        // The same with an object whose description is an XML document.
        ErrorDescriptionAsXml,
        // After the handshake, a plain error in answer to the connect.
        RejectConnect,
        // Once the client's connect came, an ordinary result to it (behind
        // 48 KB of data messages, which the client sets aside),
        // and at once a reset (SO_LINGER 0): the client's answers to the
        // result fail as it writes them.
        ResultThenReset,
        // Once the client's connect came, results to the connect and to the
        // createStream that follows, then an error status to the publish:
        // NetStream.Publish.BadName (a wrong stream key, or one in use).
        RefuseStreamName,
    };
    // depth: of NestedReply; dripEvery: of Drip.
    explicit HostileRtmpServer(
        Script script, int depth = 1000000, std::chrono::milliseconds dripEvery = std::chrono::seconds(10));
    ~HostileRtmpServer();
    HostileRtmpServer(const HostileRtmpServer&) = delete;
    HostileRtmpServer& operator=(const HostileRtmpServer&) = delete;

    bool listening() const { return listener_ >= 0; }
    std::string url(const std::string& stream = "key") const;
    int port() const { return port_; }
    // Connections accepted so far.
    int connections() const;
    // What the client sent on that connection (0 is the first) after the
    // handshake, so far.
    std::string received(int connection) const;
    // Waits until the client has sent something after the handshake on that
    // connection (its connect command); false after the bound.
    bool waitForCommand(int connection, std::chrono::milliseconds bound) const;
    // Waits until the client has closed that connection; false after the
    // bound.
    bool waitForClose(int connection, std::chrono::milliseconds bound) const;

private:
    struct Connection {
        int socket = -1; // -1 once the script closed it
        std::string received;
        bool closed = false; // by the client, or the script ended it
        std::thread thread;
    };

    void acceptLoop();
    void serve(Connection& connection);
    bool handshake(int socket);
    bool readExactly(int socket, char* into, std::size_t size);
    bool writeAll(int socket, const std::string& bytes);
    // Reads what the client sends until it or the server ends; with a ping
    // each second when asked.
    void drain(Connection& connection, bool ping);
    // Waits for the server's end up to that long; true when it came.
    bool sleepUnlessStopping(std::chrono::milliseconds length);
    // Reads the client's first bytes after the handshake (its connect);
    // false when it or the server ended first.
    bool awaitCommand(Connection& connection);

    Script script_;
    int depth_;
    std::chrono::milliseconds dripEvery_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::thread acceptor_;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::vector<std::unique_ptr<Connection>> connections_;
};
