#include "src/recorder/FileLagWatch.h"

#include <algorithm>

FileLagWatch::FileLagWatch(std::int64_t boundMs, std::int64_t steadyForMs)
    : boundMs_(boundMs)
    , steadyForMs_(steadyForMs)
{
}

void FileLagWatch::reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    nextWordMs_ = 0;
    withinSinceMs_ = -1;
}

FileLagWatch::Told FileLagWatch::check(std::int64_t nowMs, std::int64_t newestMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (newestMs < 0)
        return {};
    const std::int64_t behind = std::max<std::int64_t>(nowMs - newestMs, 0);
    if (behind > boundMs_) {
        withinSinceMs_ = -1;
        if (nextWordMs_ == 0 || behind > nextWordMs_) {
            const Word word = nextWordMs_ == 0 ? Word::Behind : Word::FurtherBehind;
            // Twice as far, so that a file falling ever further behind
            // takes a few lines, not one a picture.
            nextWordMs_ = 2 * behind;
            return {word, behind, nextWordMs_};
        }
        return {};
    }
    if (nextWordMs_ == 0)
        return {};
    // Back only once it stays within the bound: a machine at its limit
    // would otherwise tell both every few pictures.
    if (withinSinceMs_ < 0)
        withinSinceMs_ = nowMs;
    if (nowMs - withinSinceMs_ < steadyForMs_)
        return {};
    nextWordMs_ = 0;
    withinSinceMs_ = -1;
    return {Word::BackInStep, behind, 0};
}
