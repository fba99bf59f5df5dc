#pragma once

#include <array>
#include <optional>

// Whether a running capture has stopped handing sound (a microphone that
// hangs, or one unplugged), and when it hands sound again. Times are
// milliseconds of the steady clock; the owner hands on each block as it
// comes and looks every kCheckEveryMs.
//
// A capture is told as stalled once nothing came for longer than its own
// rhythm explains: twice the longest of its recent intervals between pieces
// (a source that hands two-second pieces hands nothing for two seconds
// between them), or of the sound in the piece under way (which announces
// the next piece about that much later, before any interval is known), at
// least kLeastMs (a busy machine holds a source's thread back for hundreds
// of milliseconds now and then). Blocks that come close after one another,
// sooner than half the sound of the one before lasts, are one piece read in
// parts. The piece that ends a stall (what the source held back, handed at
// once) says nothing of its rhythm. A stream that opens hands its first sound
// late (a sound server takes a second or two), so its first sound is waited
// for kFirstSoundMs at least. A look much later than kCheckEveryMs shows the
// owner held back with the capture (a machine that stopped the whole
// program): that time counts against no capture.
//
// A stall is told once, and that the sound is back once, with the first
// block after it; a stall told outlives the capture (a microphone chosen
// instead that hands sound ends it).
class SoundStallWatch {
public:
    static constexpr double kCheckEveryMs = 200;
    static constexpr double kLeastMs = 1500;
    static constexpr double kFirstSoundMs = 4000;
    // A look this much later than its time shows the owner held back.
    static constexpr double kLateLookMs = 300;

    // A capture opened (or its stream opened again): sound is awaited from
    // now on, its first sound for kFirstSoundMs at least.
    void opened(double nowMs);
    // No capture runs: nothing is awaited.
    void closed();
    // A block of `soundMs` of sound came. When it ends a stall told, how
    // long nothing came before it.
    std::optional<double> delivered(double nowMs, double soundMs);
    // A look at `nowMs`: when a stall is to be told now, how long nothing
    // came. Told once a stall.
    std::optional<double> check(double nowMs);

    bool stallTold() const { return told_; }
    // How long nothing may come before a stall is told.
    double allowanceMs() const;

private:
    bool watching_ = false;
    bool told_ = false;
    bool awaitingFirst_ = false;
    double lastMs_ = 0; // the last block, or the opening
    double lastSoundMs_ = 0; // sound in the last block
    double pieceStartMs_ = 0; // when the piece under way began to come
    double pieceSoundMs_ = 0; // the sound in it
    bool pieceIsRhythm_ = false; // it is no backlog after a stall
    bool rhythmFromHere_ = false; // the next piece's interval is the source's own
    std::array<double, 8> intervals_ {}; // between the latest pieces
    std::size_t next_ = 0;
    std::optional<double> lastLookMs_;
};
