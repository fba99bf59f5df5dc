/*
 * Converts a PCM block stage by stage, each stage reading what the one before left in its work
 * buffer and skipped when the formats already agree on it; resampling always runs. init must
 * succeed before convert does anything, and reset must come before another init. The Speex
 * resampler keeps filter history between calls, so one object should serve one continuous stream.
 * One lock covers the resampler and the work buffers.
 */
#include "src/audio/CSoundConvert2.h"

#include "src/audio/DebugOutput.h"
#include "src/audio/PcmRoutines.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cstdint>

namespace {
constexpr int kResamplerQuality = 6;
// Slack every work buffer gets beyond its exact need.
constexpr int kWorkSlack = 100;
} // namespace

// Grows but never shrinks, and does not carry old contents over, so a stage must reserve before it
// writes. The pointer holds until the next growth or release.
char* CSoundConvert2::WorkBuffer::reserve(int needed)
{
    if (needed > capacity) {
        delete[] bytes;
        bytes = new char[std::size_t(needed) + 1];
        capacity = needed;
    }
    return bytes;
}

void CSoundConvert2::WorkBuffer::release()
{
    delete[] bytes;
    bytes = nullptr;
    capacity = 0;
}

CSoundConvert2::CSoundConvert2() = default;

CSoundConvert2::~CSoundConvert2()
{
    // The work buffers have no destructor of their own; reset frees them along with the resampler.
    reset();
}

bool CSoundConvert2::init(const SoundFormat* source, const SoundFormat* target)
{
    CAutoLock lock(&lock_);
    if (resampler_)
        return false;
    source_ = *source;
    target_ = *target;
    int error = 0;
    if (target_.channels > 0 && source_.rate > 0 && target_.rate > 0)
        resampler_ = speex_resampler_init(spx_uint32_t(target_.channels), spx_uint32_t(source_.rate),
            spx_uint32_t(target_.rate), kResamplerQuality, &error);
    const double rates = double(source_.rate) / double(target_.rate);
    const double channels = double(source_.channels) / double(target_.channels);
    const double bits = double(source_.bits) / double(target_.bits);
    // Input bytes per output byte: 48000 Hz stereo to 16000 Hz mono, both 16-bit, gives 3 × 2 × 1
    // = 6, so 1000 bytes of room admit 6000 bytes of input.
    ratio_ = float(rates * channels * bits);
    debug_output::writef("0x%x (%d %d %d) -> (%d %d %d)转换比:1 ： %.1f\n", unsigned(std::uintptr_t(this)),
        source_.rate, source_.bits, source_.channels, target_.rate, target_.bits, target_.channels, double(ratio_));
    return resampler_ != nullptr;
}

int CSoundConvert2::convert(const char* in, int* inLength, char* out, unsigned* outLength)
{
    // Only as much input as the output can take is converted.
    const auto limit = unsigned(double(ratio_) * double(*outLength));
    // The clamp to zero keeps a negative length from turning into a huge unsigned one.
    if (unsigned(std::max(*inLength, 0)) > limit)
        *inLength = int(limit);
    *inLength = std::max(*inLength, 0);
    // Whole frames only, 4 bytes for 16-bit stereo; a split frame would shift the samples of all
    // that follows.
    const int frame = (source_.bits == 16 ? 2 : 1) * (source_.channels == 2 ? 2 : 1);
    if (frame != 1)
        *inLength -= *inLength % frame;

    CAutoLock lock(&lock_);
    if (!resampler_)
        return 0;

    const char* data = in;
    int n = *inLength;
    if (source_.bits == 8) {
        int taken = n;
        int written = 2 * n + kWorkSlack;
        char* wide = widen_.reserve(written);
        pcm::Pcm8To16(data, &taken, wide, &written);
        data = wide;
        n = written;
    } else if (source_.bits != 16) {
        return 0;
    }

    // Samples are 16 bits wide from here on, whatever the source had.
    if (source_.channels != target_.channels) {
        int taken = n;
        int written = 0;
        if (source_.channels == 2 && target_.channels == 1) {
            written = n / 2 + kWorkSlack;
            pcm::StereoToMono(data, &taken, channel_.reserve(written), &written);
        } else if (source_.channels == 1 && target_.channels == 2) {
            written = 2 * n + kWorkSlack;
            pcm::MonoToStereo(data, &taken, channel_.reserve(written), &written);
        } else {
            return 0;
        }
        data = channel_.bytes;
        n = written;
    }

    if (target_.bits == 8) {
        if (source_.bits != 16)
            return 0;
        // The product needs 64 bits: 44740 bytes × 48000 already exceeds an int.
        const int room = int(std::int64_t(n) * target_.rate / source_.rate) + kWorkSlack;
        char* narrow = narrow_.reserve(room);
        int produced = resample(data, n, narrow, room);
        int written = int(std::min<unsigned>(*outLength, unsigned(produced)));
        pcm::Pcm16To8(narrow, &produced, out, &written);
        *outLength = unsigned(written);
    } else {
        *outLength = unsigned(resample(data, n, out, int(std::min<unsigned>(*outLength, 0x7FFFFFFF))));
    }
    return 1;
}

// Resamples 16-bit samples in the target's channel count; returns the
// bytes written to out.
int CSoundConvert2::resample(const char* in, int n, char* out, int room)
{
    const auto* samples = reinterpret_cast<const spx_int16_t*>(in);
    auto* result = reinterpret_cast<spx_int16_t*>(out);
    if (target_.channels == 2) {
        // Speex counts samples per channel, hence 4 bytes per stereo frame, and overwrites
        // outFrames with the number actually produced.
        spx_uint32_t inFrames = spx_uint32_t(n / 4);
        spx_uint32_t outFrames = spx_uint32_t(room / 4);
        speex_resampler_process_interleaved_int(resampler_, samples, &inFrames, result, &outFrames);
        return int(outFrames) * 4;
    }
    spx_uint32_t inSamples = spx_uint32_t(n / 2);
    spx_uint32_t outSamples = spx_uint32_t(room / 2);
    speex_resampler_process_int(resampler_, 0, samples, &inSamples, result, &outSamples);
    return int(outSamples) * 2;
}

void CSoundConvert2::reset()
{
    CAutoLock lock(&lock_);
    // convert reserves buffers only while a resampler exists, so without one there is nothing to
    // free and a repeated reset is harmless.
    if (!resampler_)
        return;
    speex_resampler_destroy(resampler_);
    resampler_ = nullptr;
    widen_.release();
    channel_.release();
    narrow_.release();
}
