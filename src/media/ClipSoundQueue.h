#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

// A played file's sound on its way to the loudspeaker. The player hands
// blocks stamped with when each is due to be heard; the output stream asks
// for samples it will play from a known moment. Each sample goes to the
// moment it belongs to: silence before a block that is not due yet,
// overdue samples skipped. So the sound is heard with the pictures the
// player shows at their own times, and a recording that takes both keeps
// them together. Once in step, differences within kSlackUs (the output's
// moment is an estimate) are let be, so the sound plays on unbroken.
// Times are on the steady clock in microseconds. Thread-safe.
class ClipSoundQueue {
public:
    static constexpr int kRate = 48000;
    static constexpr int kChannels = 2;
    static constexpr std::int64_t kSlackUs = 8000;
    // The most sound held; the player decodes well under a second ahead.
    static constexpr std::size_t kMostFrames = kRate * 4;

    // Queues `frames` frames due from `dueUs` on (0 or less: no moment
    // told, they follow on as they come). True when the queue was idle
    // (nothing since the last flush): the output then starts anew.
    bool push(const std::int16_t* samples, std::size_t frames, std::int64_t dueUs);
    // Fills `frames` frames heard from `heardAtUs` on (0: not known, the
    // sound then follows on as it is). Returns how many it filled: all of
    // them once sound came since the last flush (silence where none is
    // due), none while idle.
    std::size_t fill(std::int16_t* out, std::size_t frames, std::int64_t heardAtUs);
    // The player paused at `atUs`: silence until it resumes, when what is
    // queued is due as much later as the pause lasted.
    void pause(std::int64_t atUs);
    void resume(std::int64_t atUs);
    // Drops everything queued and goes idle (a stop or a seek).
    void flush();
    // The player's volume, 0 to 1, and whether it is muted.
    void setVolume(float volume, bool mute);
    // Frames of sound left out so far because they were overdue when the
    // output asked (a busy machine held the output back) or more than the
    // queue holds came at once: the sound stays with its pictures, and
    // the log can say how much it lost.
    std::int64_t skippedFrames();

private:
    struct Block {
        std::vector<std::int16_t> samples;
        std::int64_t dueUs;
        std::size_t used = 0; // frames already played or skipped
        std::size_t frames() const { return samples.size() / kChannels; }
    };
    static std::int64_t framesToUs(std::int64_t frames) { return frames * 1000000 / kRate; }
    static std::int64_t usToFrames(std::int64_t us) { return us * kRate / 1000000; }

    std::mutex mutex_;
    std::deque<Block> blocks_;
    std::size_t queued_ = 0; // frames in blocks_ not yet used
    bool active_ = false;
    bool inStep_ = false;
    bool paused_ = false;
    std::int64_t pausedAtUs_ = 0;
    float gain_ = 1.0f;
    std::int64_t skipped_ = 0;
};
