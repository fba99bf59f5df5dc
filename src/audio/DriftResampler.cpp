#include "src/audio/DriftResampler.h"

#include "src/audio/ClockFollower.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr std::uint32_t kRatioDen = ClockFollower::kRatioSteps;
// As the mixer's own conversion.
constexpr int kQuality = 6;
// More than the longest filter holds back.
constexpr std::size_t kHistoryFrames = 256;
constexpr std::uint32_t kChunkFrames = 4096;
} // namespace

DriftResampler::DriftResampler(int channels, int rate)
    : channels_(std::max(channels, 1))
    , rate_(std::max(rate, 1))
{
}

DriftResampler::~DriftResampler()
{
    if (state_)
        speex_resampler_destroy(state_);
}

void DriftResampler::start()
{
    int error = 0;
    state_ = speex_resampler_init_frac(
        std::uint32_t(channels_), kRatioDen, kRatioDen, std::uint32_t(rate_), std::uint32_t(rate_), kQuality, &error);
    if (!state_)
        return;
    ratioNum_ = kRatioDen;
    // The first frame out is the first frame in, not the filter's lead.
    speex_resampler_skip_zeros(state_);
    latency_ = speex_resampler_get_input_latency(state_);
    // The last frames passed as they were fill the filter, at the ratio 1,
    // where every frame out is one in: what comes out for them was heard.
    const std::size_t have = history_.size() / std::size_t(channels_);
    const auto fed = std::uint32_t(std::min<std::size_t>(have, std::size_t(latency_)));
    leaveOut_ = fed;
    QByteArray ignored;
    run(history_.data() + (have - fed) * std::size_t(channels_), fed, ignored);
    history_.clear();
}

void DriftResampler::setRatio(double ratio)
{
    const auto num = std::uint32_t(std::llround(ratio * kRatioDen));
    if (num == ratioNum_ || num == 0)
        return;
    ratioNum_ = num;
    speex_resampler_set_rate_frac(state_, num, kRatioDen, std::uint32_t(rate_), std::uint32_t(rate_));
}

void DriftResampler::run(const std::int16_t* in, std::uint32_t frames, QByteArray& out)
{
    std::vector<std::int16_t> chunk(std::size_t(kChunkFrames) * std::size_t(channels_));
    while (frames > 0) {
        std::uint32_t taken = frames;
        std::uint32_t made = kChunkFrames;
        speex_resampler_process_interleaved_int(state_, in, &taken, chunk.data(), &made);
        in += std::size_t(taken) * std::size_t(channels_);
        frames -= taken;
        const auto skip = std::uint32_t(std::min<std::int64_t>(leaveOut_, made));
        leaveOut_ -= skip;
        out.append(reinterpret_cast<const char*>(chunk.data() + std::size_t(skip) * std::size_t(channels_)),
            qsizetype(std::size_t(made - skip) * std::size_t(channels_) * sizeof(std::int16_t)));
        if (taken == 0 && made == 0)
            break;
    }
}

QByteArray DriftResampler::process(const QByteArray& pcm, double ratio)
{
    const std::size_t frameBytes = std::size_t(channels_) * sizeof(std::int16_t);
    const auto frames = std::uint32_t(std::size_t(pcm.size()) / frameBytes);
    const auto* in = reinterpret_cast<const std::int16_t*>(pcm.constData());
    if (!state_ && ratio != 1.0)
        start();
    if (!state_) {
        // Passed as it is; its last frames are kept for a start later.
        const std::size_t keep = std::min<std::size_t>(frames, kHistoryFrames) * std::size_t(channels_);
        history_.insert(history_.end(), in + std::size_t(frames) * std::size_t(channels_) - keep,
            in + std::size_t(frames) * std::size_t(channels_));
        const std::size_t most = kHistoryFrames * std::size_t(channels_);
        if (history_.size() > most)
            history_.erase(history_.begin(), history_.end() - std::ptrdiff_t(most));
        return pcm.left(qsizetype(std::size_t(frames) * frameBytes));
    }
    setRatio(ratio);
    QByteArray out;
    run(in, frames, out);
    return out;
}

QByteArray DriftResampler::drain()
{
    QByteArray out;
    if (!state_)
        return out;
    const std::vector<std::int16_t> silence(std::size_t(latency_) * std::size_t(channels_), 0);
    run(silence.data(), std::uint32_t(latency_), out);
    // What comes next is another stream, passed as it is until a ratio
    // other than 1 starts the resampler again.
    speex_resampler_destroy(state_);
    state_ = nullptr;
    ratioNum_ = 0;
    leaveOut_ = 0;
    return out;
}
