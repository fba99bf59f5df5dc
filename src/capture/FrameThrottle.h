#pragma once

#include <cstdint>

// The frame-rate throttle of a frame sink: a frame passes when the time since
// the last frame handed on, plus the gaps of the frames dropped since, reaches
// the interval. Samples stamped 0 throughout switch throttling off for good
// from the third one on (such a graph gives no usable times).
class FrameThrottle {
public:
    // Times arrive in seconds, or in 100-ns units when timesIn100ns is set.
    explicit FrameThrottle(bool timesIn100ns = false)
        : timesIn100ns_(timesIn100ns)
    {
    }

    void setTimesIn100ns(bool on) { timesIn100ns_ = on; }
    // Interval 1 / (rate + 1) s, with rate + 1 taken as unsigned 32-bit.
    void setFrameRate(int rate);
    double interval() const { return interval_; }

    // Decides for a frame with sample time x; a passing frame clears the sum.
    bool admit(double x);
    // Records x as the time of the last frame handed on.
    void handedOn(double x) { previous_ = x; }
    void setPrevious(double x) { previous_ = x; }
    // A new graph: times start again from zero.
    void restart();

private:
    bool timesIn100ns_;
    double interval_ = 1.0 / 15.0;
    double previous_ = 0.0;
    double skippedSum_ = 0.0;
    int zeroTimeCount_ = 0;
    bool noThrottle_ = false;
};
