#pragma once

#include "platform/pulse/CaptureStamps.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct pa_context;
struct pa_mainloop;
struct pa_stream;
struct pollfd;

namespace ov::pulse {

// A record stream on one PulseAudio source (16-bit samples), read on the
// caller's thread through a main loop of its own. Another thread may
// interrupt whatever the reader waits for (sound from a source that stopped
// delivering, an answer from the server, the time for a pause): stopping
// never waits on sound that may not come.
class PulseRecordStream {
public:
    enum class Read {
        Done,
        Interrupted, // interrupt() was called
        Lost, // the server or the source went away; the stream is closed
        // The server moved the stream away from the source asked for (it was
        // unplugged, and the server rescued the stream to another); the
        // stream is closed.
        Moved,
    };

    // An empty source name records the server's default source.
    PulseRecordStream(std::string source, int channels, int rate, std::uint32_t fragmentBytes);
    ~PulseRecordStream();
    PulseRecordStream(const PulseRecordStream&) = delete;
    PulseRecordStream& operator=(const PulseRecordStream&) = delete;

    // Connects to the server and opens the stream, waiting at most `bound`;
    // false when the server or the source is not there, it did not answer
    // in time, or an interrupt came. `mayStartServer` lets the client
    // library start a server where it would.
    bool open(std::chrono::milliseconds bound, bool mayStartServer);
    void close();
    bool isOpen() const { return stream_ != nullptr; }
    const std::string& source() const { return source_; }
    // Where the server moved the stream, after Read::Moved.
    const std::string& movedTo() const { return movedTo_; }

    // Fills all `bytes` of `data` (a whole number of frames) and tells when
    // the first of them was taken, on the steady clock: at the latest, as
    // the pieces the server handed them in tell (the sound up to each
    // piece's end was taken before the piece came), not when the read ends,
    // and where the sound read before them ends (CaptureStamps).
    Read read(void* data, std::size_t bytes, std::chrono::steady_clock::time_point& taken);
    // Waits until `deadline`; false when interrupted first.
    bool waitUntil(std::chrono::steady_clock::time_point deadline);

    // From any thread: ends the wait under way and every later one until
    // resume().
    void interrupt();
    void resume() { interrupted_ = false; }

private:
    // One pass of the loop, waiting at most `timeoutMs` (-1: until
    // something happens or an interrupt); false when the loop failed.
    bool iterate(int timeoutMs);
    static int pollUnlessInterrupted(pollfd* fds, unsigned long count, int timeoutMs, void* self);
    static void onMoved(pa_stream* stream, void* self);
    // Whether the stream now records another source than the one asked for.
    bool movedAway();
    bool contextGood() const;
    bool streamGood() const;

    std::string source_;
    int channels_;
    int rate_;
    std::uint32_t fragmentBytes_;
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::vector<std::uint8_t> pending_; // read from the server, not yet handed on
    CaptureStamps stamps_; // when what is pending was taken
    std::atomic<bool> interrupted_ {false};
    bool moved_ = false; // the server said it moved the stream
    std::string movedTo_;
};

} // namespace ov::pulse
