#pragma once

#include <cstdint>
#include <vector>

// Which moments of a gap in a source's pictures get a stand-in (the last
// picture while it is fresh, then the standby picture), at the recording's
// rate, when the recorder looks at the gap at `upToNs`. While a source shows,
// the stand-ins begin once it has handed nothing for `gapNs` and wait
// `latePictureNs` for its late pictures; a source known gone gets them from
// its last picture's own moment on, also where that picture came late or its
// end was known a little after it. One look catches up at most
// `latePictureNs`; the moments before that count as skipped. A look that
// comes late itself (a busy machine) makes no burst: the first stand-in
// still goes at its moment and the one of the last moment stands for those
// between, which count as skipped. The stop fills its gap at the rate. All
// times on one clock, in nanoseconds.
class PictureGapPlan {
public:
    struct Rules {
        std::int64_t periodNs = 0;
        std::int64_t gapNs = 0;
        std::int64_t latePictureNs = 0;
    };
    struct Look {
        std::int64_t upToNs = 0;
        std::int64_t previousLookNs = 0; // 0 for none
        std::int64_t lastKeptNs = 0; // the last stand-in's moment; 0 for none yet
        std::int64_t handedNs = 0; // when the last picture was handed
        std::int64_t takenNs = 0; // the newest picture's own moment
        bool shows = true; // no one said the source ended, or it handed a picture since
        bool stopping = false;
    };

    PictureGapPlan(const Rules& rules, const Look& look);

    // The stand-ins' moments, in order.
    const std::vector<std::int64_t>& moments() const { return moments_; }
    // The moments left without a picture (a late look, more than a look
    // catches up), counted from `startNs` on (an output's own start).
    int skippedSince(std::int64_t startNs) const;

private:
    struct Skipped {
        std::int64_t afterNs; // the moments strictly between these two
        std::int64_t beforeNs;
    };
    std::vector<std::int64_t> moments_;
    std::vector<Skipped> skipped_;
    std::int64_t periodNs_ = 0;
};
