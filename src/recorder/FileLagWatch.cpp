#include "src/recorder/FileLagWatch.h"

#include <algorithm>

FileLagWatch::FileLagWatch(std::int64_t keepsAllButMs, std::int64_t marginMs, std::int64_t steadyForMs)
    : keepsAllButMs_(keepsAllButMs)
    , marginMs_(marginMs)
    , steadyForMs_(steadyForMs)
{
}

void FileLagWatch::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    toldMs_ = 0;
    withinSinceMs_ = -1;
}

FileLagWatch::Told FileLagWatch::check(std::int64_t nowMs, std::int64_t oldestMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const std::int64_t behind = oldestMs < 0 ? 0 : std::max<std::int64_t>(nowMs - oldestMs, 0);
    const std::int64_t inStep = keepsAllButMs_ - marginMs_;
    if (behind > inStep)
        withinSinceMs_ = -1;
    if (behind > (toldMs_ == 0 ? keepsAllButMs_ : toldMs_) - marginMs_) {
        const Word word = toldMs_ == 0 ? Word::Behind : Word::FurtherBehind;
        // Twice as far, so that a file falling ever further behind takes a
        // few lines, not one a picture.
        toldMs_ = 2 * behind;
        return {word, behind, toldMs_};
    }
    if (toldMs_ == 0 || behind > inStep)
        return {};
    // Back only once it stays within the bound: a machine at its limit
    // would otherwise tell both every few pictures.
    if (withinSinceMs_ < 0)
        withinSinceMs_ = nowMs;
    if (nowMs - withinSinceMs_ < steadyForMs_)
        return {};
    toldMs_ = 0;
    withinSinceMs_ = -1;
    return {Word::BackInStep, behind, 0};
}
