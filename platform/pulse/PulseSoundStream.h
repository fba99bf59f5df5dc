#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ov::pulse {

// One playback stream kept open on the sound server for sounds that must
// start at once (the live-effect window's sounds): 16-bit stereo at
// 48000 Hz with a short buffer. The stream pulls its samples from a source;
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
    // ready now (kick() then asks again). Never runs at the same time as
    // another call of this class.
    using Source = std::function<std::size_t(std::int16_t* out, std::size_t frames)>;

    explicit PulseSoundStream(Source source);
    ~PulseSoundStream();
    PulseSoundStream(const PulseSoundStream&) = delete;
    PulseSoundStream& operator=(const PulseSoundStream&) = delete;

    // The sink to play on, by the description the device lists show;
    // empty or "Default" for the server's default sink. An unknown one
    // plays on the default sink.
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
