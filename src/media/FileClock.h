#pragma once

#include <cstdint>
#include <deque>

// The moment each shown picture of a played file belongs to, on the steady
// clock in 100-ns units. A file's pictures lie a whole number of picture
// periods apart on its own clock; the player shows each a little late, by
// varying amounts, never early, and drops some when it falls behind. So each
// picture is placed on the lattice of periods whose phase is the earliest
// that any picture allows: the file's clock, not the player's jitter. The
// file's clock runs on while the player shows nothing (a busy machine holds
// it back for a second or more now and then): the lattice starts again only
// when the player is told to (restart: a new file, a pause, a seek). A
// player whose clock runs slower than ours, or a file whose rate was told a
// little high, moves the phase on once every picture of the last seconds
// has come a quarter period late, and the lattice takes the spacing that
// showed. A paused player shows its still picture again now and then; that
// is no picture of the file's, so none is counted as left out meanwhile.
class FileClock {
public:
    static constexpr std::int64_t kDriftWindow = 20000000; // 2 s
    // The most the spacing is changed by at once, as a part of it.
    static constexpr double kMostSpacingChange = 0.02;
    // How early against the phase learnt so far a picture may be shown and
    // still belong to the next lattice point, as a part of the period.
    static constexpr double kEarlyPart = 0.25;

    // Starts again with pictures `period` apart; 0 (unknown) passes the
    // times through. A pause ends with it.
    void restart(double period);
    // The player is told to pause: until the next restart each picture it
    // shows is its still picture shown again, placed where it is shown.
    void pause();
    // Where a picture shown at `shownAt` belongs; never later than shownAt
    // and always after the picture before.
    std::int64_t place(std::int64_t shownAt);
    // The file's pictures the player left out (showed none for their lattice
    // point) since it was created: a player that falls behind drops late
    // pictures.
    std::int64_t leftOut() const { return leftOut_; }

private:
    double period_ = 0;
    double toldPeriod_ = 0;
    bool started_ = false;
    bool paused_ = false;
    double phase_ = 0; // the time of lattice point 0
    std::int64_t index_ = 0; // the last picture's lattice point
    std::int64_t leftOut_ = 0;
    std::int64_t anchorIndex_ = 0; // the lattice point where the spacing was last set
    std::int64_t lastShown_ = 0;
    std::int64_t lastPlaced_ = 0;
    std::int64_t windowStart_ = 0;
    double windowEarliest_ = 0; // the earliest phase the window's pictures allow
    std::int64_t windowEarliestIndex_ = 0; // the lattice point of the picture that allowed it
};
