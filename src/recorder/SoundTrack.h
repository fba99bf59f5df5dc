#pragma once

#include "src/recorder/CCodec_FdkaacEnc.h"
#include "src/audio/SoundClock.h"

#include <cstdint>
#include <deque>
#include <vector>

// One encoded sound stream of the recorder, the file's or the push's: the
// mixed sound (16-bit stereo, 32000 Hz) through an AAC encoder of its own,
// each AAC frame leaving with the time its first sample was taken (the
// encoder's leading silence counted in), on the steady clock in
// milliseconds. Frames never overlap: each starts at least one frame's
// length after the one before. A frame waits until the clock has settled
// the times of all its samples, so that the first frames are placed as well
// as the later ones; the end drains the encoder, so that the stream keeps
// its last moments.
class SoundTrack {
public:
    static constexpr int kRate = 32000;
    static constexpr int kChannels = 2;
    static constexpr int kFrameSamples = 1024;
    static constexpr double kFrameMs = 1000.0 * kFrameSamples / kRate;

    struct Frame {
        std::vector<std::uint8_t> bytes;
        double timeMs;
    };

    SoundTrack();
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    // Opens the encoder and forgets what came before; false when the encoder
    // cannot be opened (the track then gives no frames).
    bool start();
    bool running() const { return running_; }
    // A block of PCM whose last sample arrived at arrivalMs. Frames that are
    // ready are appended to `out`.
    void add(const void* pcm, int bytes, double arrivalMs, std::vector<Frame>& out);
    // A block of PCM whose first sample was taken at takenMs, as the mixer
    // tells; a track is fed either way, not both. Time without sound since
    // the block before (the mixer had none: every source was away) becomes
    // silence, up to kLongestSilenceMs, so that the track runs on beside
    // the pictures.
    void addTaken(const void* pcm, int bytes, double takenMs, std::vector<Frame>& out);
    static constexpr double kLongestSilenceMs = 10 * 60 * 1000;
    // How much later than the clock now places it the track has put its
    // sound, in milliseconds (0 or more). Frames never overlap, so when
    // blocks that came early show the start earlier than it was settled,
    // the sound already given its times stays where it is, and so does
    // the sound that follows it; the pictures are placed this much later
    // to stay with it, since pictures may move and sound may not be lost.
    double lagMs() const { return lagMs_; }
    // Where the sound given so far ends, as the frames' times run (lag
    // included); 0 before any sound.
    double endMs() const;
    // Silence taken from `fromMs` (where the track's sound ends, or where
    // it is to start when it has none yet) up to `untilMs`, as addTaken
    // takes it; nothing when that is no later.
    void addSilence(double fromMs, double untilMs, std::vector<Frame>& out);
    // Appends everything still held or in the encoder and ends the track.
    void finish(std::vector<Frame>& out);
    // Ends the track, dropping what it holds.
    void stop();

private:
    void encode(const void* pcm, int bytes, std::vector<Frame>& out);
    // Gives the held frames their times as far as the clock has settled
    // them, or all of them.
    void release(std::vector<Frame>& out, bool all);

    static constexpr int kOutSize = 3072;
    CCodec_FdkaacEnc aac_;
    SoundClock clock_;
    bool running_ = false;
    int delay_ = 0;
    std::int64_t framesTaken_ = 0; // frames out of the encoder
    std::int64_t framesTimed_ = 0; // of those, frames that left with a time
    double lastTime_ = 0;
    double lagMs_ = 0;
    std::deque<std::vector<std::uint8_t>> held_;
};
