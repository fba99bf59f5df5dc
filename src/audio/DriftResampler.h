#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

struct SpeexResamplerState_;

// Resamples one stream of 16-bit sound by the ratio its clock follower
// gives (ClockFollower): the source's frames for one frame on our clock,
// changed as the follower's measure is. The sound passes as it is until the
// first ratio other than 1; from then on the resampler holds back
// latency() frames, which the first resampled block lacks (it starts on
// the frame after the last one passed as it was: nothing is heard twice or
// left out), and drain() hands on at the stream's end.
class DriftResampler {
public:
    DriftResampler(int channels, int rate);
    ~DriftResampler();
    DriftResampler(const DriftResampler&) = delete;
    DriftResampler& operator=(const DriftResampler&) = delete;

    // The block's whole frames, resampled by `ratio`.
    QByteArray process(const QByteArray& pcm, double ratio);
    // The frames held back, to the last one given: the stream ends, and
    // what comes after passes as it is again.
    QByteArray drain();
    // How many of the frames given are held back (0 while the sound passes
    // as it is).
    int latency() const { return state_ ? latency_ : 0; }

private:
    void start();
    void setRatio(double ratio);
    // Resamples `frames` frames and appends what comes out to `out`, less
    // what is still to be left out.
    void run(const std::int16_t* in, std::uint32_t frames, QByteArray& out);

    int channels_;
    int rate_;
    SpeexResamplerState_* state_ = nullptr;
    int latency_ = 0;
    std::uint32_t ratioNum_ = 0;
    // The frames that came out for sound already passed as it was.
    std::int64_t leaveOut_ = 0;
    // The last frames passed as they were, to start the resampler with.
    std::vector<std::int16_t> history_;
};
