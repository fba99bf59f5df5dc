#include "platform/pulse/CaptureStamps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using ov::pulse::CaptureStamps;

namespace {

constexpr int kBytesPerSecond = 48000 * 2 * 2; // 48 kHz stereo
constexpr double kStartMs = 10000; // when the stream's first sound was taken

// How the server hands a stream: each piece's bytes, and when it came on
// the reader's side.
struct Piece {
    std::size_t bytes;
    double cameMs;
};

double msOf(std::size_t bytes)
{
    return double(bytes) * 1000.0 / kBytesPerSecond;
}

// Reads every whole block as soon as its last piece came, as the reader
// does (having taken in all that came by then), and gives when each
// block's first sound was taken, in ms.
std::vector<double> stampsOf(const std::vector<Piece>& pieces, std::size_t block)
{
    using Clock = CaptureStamps::Clock;
    const auto at = [](double ms) {
        return Clock::time_point(
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms)));
    };
    CaptureStamps stamps(kBytesPerSecond);
    std::vector<double> taken;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        stamps.pieceCame(pieces[p].bytes, at(pieces[p].cameMs));
        if (p + 1 < pieces.size() && pieces[p + 1].cameMs <= pieces[p].cameMs)
            continue;
        while (stamps.pending() >= block)
            taken.push_back(
                std::chrono::duration<double, std::milli>(stamps.take(block, at(pieces[p].cameMs)).time_since_epoch())
                    .count());
    }
    return taken;
}

// A source's sound in pieces of `bytes` that come as soon as their sound is
// taken, the source's clock `slow` times as slow as ours; the reader held
// back for `holds` (from the coming of a piece, for so many ms) sees every
// piece that came meanwhile only when the hold ends.
struct Hold {
    int piece;
    double ms;
};
std::vector<Piece> pieces(std::size_t bytes, double seconds, double slow = 1, std::vector<Hold> holds = {})
{
    std::vector<Piece> out;
    for (int i = 0; msOf(bytes * std::size_t(i)) < seconds * 1000; ++i)
        out.push_back({bytes, kStartMs + msOf(bytes * std::size_t(i + 1)) * slow});
    for (const Hold& hold : holds) {
        const double from = out[std::size_t(hold.piece)].cameMs, until = from + hold.ms;
        for (Piece& piece : out)
            if (piece.cameMs >= from && piece.cameMs < until)
                piece.cameMs = until;
    }
    return out;
}

} // namespace

// An open stream's sound is continuous: however late the reader gets to a
// piece, its blocks are stamped where the sound before them ends.
TEST(CaptureStamps, AContinuousStreamIsStampedWhereItsSoundWasTaken)
{
    constexpr std::size_t kTwoSeconds = kBytesPerSecond * 2;
    struct Case {
        std::string name;
        std::vector<Piece> pieces;
        std::size_t block;
        // A reader that takes in all that came while it was held back knows
        // the sound's time to within the last piece.
        double toleranceMs = 1;
    };
    const Case cases[] = {
        {"an ordinary microphone", pieces(4096, 10), 4096},
        {"pieces that do not match the blocks", pieces(4000, 10), 8192},
        {"two-second pieces", pieces(kTwoSeconds, 20), 8192},
        {"a two-second piece 1.5 s late", pieces(kTwoSeconds, 20, 1, {{4, 1500}}), 8192},
        {"two pieces in a row late", pieces(kTwoSeconds, 20, 1, {{4, 1900}, {5, 1200}}), 8192},
        {"ordinary pieces held back 3 s", pieces(4096, 10, 1, {{200, 3000}}), 4096, msOf(4096)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> taken = stampsOf(c.pieces, c.block);
        ASSERT_GT(taken.size(), 100u);
        int off = 0;
        for (std::size_t n = 0; n < taken.size(); ++n)
            off += std::abs(taken[n] - (kStartMs + msOf(c.block * n))) > c.toleranceMs;
        EXPECT_EQ(off, 0) << "blocks off their sound's time, of " << taken.size();
    }
}

// What the stamps must still show: a source whose clock runs slower than
// ours (its sound seems taken a little later at every block), and a reader
// held back for so long that the server may have let sound go.
TEST(CaptureStamps, ASlowClockAndAReaderHeldBackTooLongStillShow)
{
    const std::vector<double> slow = stampsOf(pieces(4096, 60, 1.001), 4096);
    const double lastTaken = kStartMs + msOf(4096 * (slow.size() - 1)) * 1.001;
    EXPECT_NEAR(slow.back(), lastTaken, 1) << "the slow clock's 60 ms a minute";

    // Two-second pieces, the reader held back so long that the server let
    // two of them go: what comes after is taken where it came.
    constexpr std::size_t kTwoSeconds = kBytesPerSecond * 2;
    std::vector<Piece> away = pieces(kTwoSeconds, 20);
    away.erase(away.begin() + 4, away.begin() + 6);
    const std::vector<double> taken = stampsOf(away, kTwoSeconds);
    ASSERT_EQ(taken.size(), 8u);
    EXPECT_NEAR(taken[4], kStartMs + 12000, 1) << "starts anew after the sound let go";
}
