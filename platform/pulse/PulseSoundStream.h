#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ov::pulse {

// One playback stream kept open on the sound server for sounds that must
// start at once (the live-effect window's sounds) or be heard at a given
// moment (a played file's sound): 16-bit stereo at 48000 Hz with a short
// buffer. The stream pulls its samples from a source;
// restart() drops what the server still holds and pulls anew, so a new sound
// replaces the old one without opening or closing anything. It connects in
// the background and again after the server went away; until then nothing
// sounds and nothing waits. The server's thread ("pulse-sounds") runs the
// source.
class PulseSoundStream {
public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;

    // Fills up to `frames` frames of interleaved samples into `out` and
    // returns how many it filled; fewer than asked when nothing more is
    // ready now (kick() then asks again). `heardAtUs` is when the first of
    // them will be heard, on the steady clock in microseconds; 0 while the
    // server has not told the stream's timing yet. Never runs at the same
    // time as another call of this class.
    using Source = std::function<std::size_t(std::int16_t* out, std::size_t frames, std::int64_t heardAtUs)>;

    struct Options {
        // The stream's name, as the sound server lists it.
        const char* name = "Live sounds";
        // What the server holds ahead of the loudspeaker: a new sound is at
        // most this much later than asked for, and a busy machine may be
        // late by this much before the sound breaks up.
        unsigned aheadMs = 20;
    };

    explicit PulseSoundStream(Source source);
    PulseSoundStream(Source source, Options options);
    ~PulseSoundStream();
    PulseSoundStream(const PulseSoundStream&) = delete;
    PulseSoundStream& operator=(const PulseSoundStream&) = delete;

    // The sink to play on, by the description the device lists show or by
    // the server's name of it; empty or "Default" for the server's default
    // sink. An unknown one plays on the default sink.
    void setOutput(const std::string& description);
    // Drops what the server holds and pulls anew, at once.
    void restart();
    // Drops what the server holds.
    void stop();
    // New samples are ready: pulls what the server takes now.
    void kick();
    // Whether the stream is open on the server.
    bool ready() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace ov::pulse
