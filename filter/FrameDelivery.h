#pragma once

#include "filter/FrameFitter.h"
#include "filter/SharedAreaAccess.h"
#include "filter/SplashPicture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Fills one media sample: the newest engine frame when it is fresh, else the
// splash picture that suits the output's orientation, brought to the output
// size and format. A write under way is waited for a few milliseconds at
// most; one that outlasts that (a writer that stalled, died or never ends
// its writes), or writes that overlap every read, give the last picture this
// delivery made from an engine frame, while that frame is fresh, else the
// splash: never a picture that mixes two frames. The caller holds the frame
// lock for the whole fill.
// The last good picture is a copy the delivery keeps of every picture it
// makes, unless its caller keeps its pictures itself (a PipeWire node's
// buffers stay as they were written until they are written again): then
// the caller says where the last one is (`held`), and no copy is made.
class FrameDelivery {
public:
    enum class LastPicture {
        Kept, // the delivery keeps a copy of each picture it makes
        HeldByCaller, // the caller holds the last picture made and says where
    };

    // `area` may be null (the shared area could not be mapped): splash only.
    // `yield` gives the writer time while a write is under way (tests count
    // it and move their clock); null: the thread yields.
    explicit FrameDelivery(
        SharedAreaAccess* area, std::function<void()> yield = {}, LastPicture last = LastPicture::Kept);

    // `held` (HeldByCaller only): the last picture this delivery made,
    // untouched since, of the same size; it may be `sample` itself. Null
    // when the caller has none: no last picture can stand in then.
    void fill(std::uint8_t* sample, std::size_t sampleSize, int width, int height, FrameFitter::Format format,
        const std::uint8_t* held = nullptr);

    // An output as a last good picture must match it to stand in for a frame.
    struct Output {
        int width = 0;
        int height = 0;
        FrameFitter::Format format = FrameFitter::Format::None;
        // Bytes from one row to the next: 0 for the fitter's own layout, the
        // buffer's stride for a buffer that holds its rows top-down.
        int rowStride = 0;
        bool operator==(const Output&) const = default;
    };
    // Makes `out` from the newest fresh engine frame through `copy`, which
    // writes the output from the frame, or writes nothing and returns false
    // when the frame does not suit the output. Waits for a write under way
    // and reads again after one that overlapped the copy, as fill() does;
    // when no whole frame can be had, the last good picture of the same
    // output stands in while its frame is fresh. False when `out` got no
    // picture (the caller makes one another way); it never gets a torn one.
    // `held` as for fill(). The caller holds the frame lock.
    using Copy = std::function<bool(const SharedAreaAccess::Frame& frame)>;
    bool deliverFrame(std::uint8_t* out, std::size_t outSize, const Output& output, const Copy& copy,
        const std::uint8_t* held = nullptr);

private:
    // Fills of one sample at most, when writes keep overlapping them.
    static constexpr int kReadTries = 4;
    // How long a write under way is waited for, on the area's clock; an
    // engine write takes about a millisecond.
    static constexpr std::int64_t kWriteWaitNs = 4'000'000;

    const SplashPicture* splashFor(int width, int height);
    // Waits for a write under way to end; false when it does not within the
    // bound, or when its count is one that already outlasted a whole wait.
    bool writeEnded();
    // The last good picture into `out`, when it was made for the same output
    // and its frame is still fresh. `touched`: this fill already wrote
    // into `out`.
    bool repeatLastGood(
        std::uint8_t* out, std::size_t outSize, const Output& output, const std::uint8_t* held, bool touched);

    SharedAreaAccess* area_;
    std::function<void()> yield_;
    LastPicture last_;
    // The odd write count of a writer found dead (0: none yet).
    std::uint64_t deadWriteCount_ = 0;
    // The last output made from an engine frame (its bytes only when Kept),
    // and that frame's stamp.
    bool haveLastGood_ = false;
    std::vector<std::uint8_t> lastGood_;
    Output lastOutput_;
    std::int64_t lastWrittenNs_ = 0;
    FrameFitter fitter_;
    SplashPicture landscape_;
    SplashPicture portrait_;
    bool landscapeTried_ = false;
    bool portraitTried_ = false;
};
