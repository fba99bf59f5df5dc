#include "filter/FrameDelivery.h"

#include "filter/SplashResource.h"

#include <algorithm>
#include <cstring>
#include <thread>

FrameDelivery::FrameDelivery(SharedAreaAccess* area, std::function<void()> yield, LastPicture last)
    : area_(area)
    , yield_(yield ? std::move(yield) : [] { std::this_thread::yield(); })
    , last_(last)
{
}

bool FrameDelivery::writeEnded()
{
    std::uint64_t count = area_->writeCount();
    if (!(count & 1u))
        return true;
    // A count that stayed odd through a whole wait before belongs to a
    // writer that died in its write: no wait ends it.
    if (count == deadWriteCount_)
        return false;
    // Bounded by time, not by turns: on a loaded machine a single yield can
    // take milliseconds.
    const FilterClock& clock = area_->clock();
    const std::int64_t deadline = clock.monotonicNs() + kWriteWaitNs;
    do {
        yield_();
        count = area_->writeCount();
        if (!(count & 1u))
            return true;
    } while (clock.monotonicNs() < deadline);
    deadWriteCount_ = count;
    return false;
}

bool FrameDelivery::repeatLastGood(
    std::uint8_t* out, std::size_t outSize, const Output& output, const std::uint8_t* held, bool touched)
{
    const bool standsIn = haveLastGood_ && lastOutput_ == output && area_->stillFresh(lastWrittenNs_);
    if (last_ == LastPicture::Kept) {
        if (!standsIn || lastGood_.size() != outSize)
            return false;
        std::memcpy(out, lastGood_.data(), outSize);
        return true;
    }
    // Whatever the caller puts in its place instead, the picture held is
    // gone after this fill unless it stands in.
    haveLastGood_ = false;
    if (!standsIn || !held || (held == out && touched))
        return false;
    if (held != out)
        std::memcpy(out, held, outSize);
    haveLastGood_ = true;
    return true;
}

bool FrameDelivery::deliverFrame(
    std::uint8_t* out, std::size_t outSize, const Output& output, const Copy& copy, const std::uint8_t* held)
{
    // The engine may write the next frame while this one is read. A copy
    // that overlapped a write is made again from the newer frame; a write
    // under way is let finish first (it takes about a millisecond).
    // A write that outlasts the wait (its writer stalled or died in it), or
    // writes that overlap every try, leave no whole frame to copy: the last
    // good picture stands in for it.
    bool touched = false;
    for (int attempt = 0; area_ && attempt < kReadTries; ++attempt) {
        if (!writeEnded())
            return repeatLastGood(out, outSize, output, held, touched);
        SharedAreaAccess::Frame frame {};
        if (!area_->takeFreshFrame(&frame) || !copy(frame))
            break;
        touched = true;
        if (area_->unchangedSince(frame)) {
            if (last_ == LastPicture::Kept)
                lastGood_.assign(out, out + outSize);
            haveLastGood_ = true;
            lastOutput_ = output;
            lastWrittenNs_ = frame.writtenNs;
            return true;
        }
        if (attempt == kReadTries - 1)
            return repeatLastGood(out, outSize, output, held, touched);
    }
    lastGood_.clear();
    haveLastGood_ = false;
    return false;
}

const SplashPicture* FrameDelivery::splashFor(int width, int height)
{
    // Square outputs take the portrait picture.
    const bool landscape = width > height;
    SplashPicture& picture = landscape ? landscape_ : portrait_;
    bool& tried = landscape ? landscapeTried_ : portraitTried_;
    if (!tried) {
        tried = true;
        picture.load(landscape ? SplashResource::kLandscape : SplashResource::kPortrait);
    }
    return picture.loaded() ? &picture : nullptr;
}

void FrameDelivery::fill(std::uint8_t* sample, std::size_t sampleSize, int width, int height,
    FrameFitter::Format format, const std::uint8_t* held)
{
    const bool delivered = deliverFrame(
        sample, sampleSize, {width, height, format, 0},
        [&](const SharedAreaAccess::Frame& frame) {
            const BilinearScaler::Picture picture {frame.pixels, frame.width, frame.height, frame.width * 4};
            if (frame.width == width && frame.height == height)
                fitter_.copySameSize(picture, std::min(frame.payloadBytes, sampleSize), format, sample, sampleSize);
            else
                fitter_.fit(picture, width, height, format, sample, sampleSize);
            return true;
        },
        held);
    if (delivered)
        return;
    if (const SplashPicture* splash = splashFor(width, height))
        fitter_.fit(splash->picture(), width, height, format, sample, sampleSize);
}
