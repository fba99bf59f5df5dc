#include "launcher/InstanceHandOver.h"

#include "platform/win32/NamedMutex.h"
#include "platform/win32/ShowRequest.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// How long each look waits for an answer before it checks the name again.
constexpr int kLookMs = 50;
// A running instance answers within moments; one that has not by then is
// waited for, and the start says so.
constexpr int kAnswerExpectedMs = 250;

} // namespace

InstanceHandOver::Result InstanceHandOver::run(NamedMutex& instance, const std::string& name, int boundMs)
{
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const auto elapsedMs
        = [&] { return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count()); };
    ShowRequest request(name);
    bool heard = false;
    int askedAt = 0;
    bool told = false;
    for (;;) {
        if (instance.take())
            return {Outcome::Taken, elapsedMs()};
        // Unheard (nobody listens), asked at every look; heard but not
        // answered, asked again now and then, in case the listener that
        // heard it has gone and another listens now.
        if (!heard || elapsedMs() - askedAt >= kAskAgainMs) {
            askedAt = elapsedMs();
            heard = request.ask();
        }
        if (request.waitForAnswer(kLookMs))
            return {Outcome::Shown, elapsedMs()};
        const int waited = elapsedMs();
        if (!told && (!heard || waited >= kAnswerExpectedMs)) {
            told = true;
            std::fprintf(stderr,
                "vantiro: the running Vantiro does not answer (it is ending, or still starting); waiting up to %g s "
                "for it\n",
                boundMs / 1000.0);
        }
        if (waited >= boundMs)
            return {Outcome::NoAnswer, waited};
    }
}

int InstanceHandOver::bound()
{
    const char* given = std::getenv("VANTIRO_ENDING_WAIT_MS");
    if (!given || !*given)
        return kEndingWaitMs;
    char* end = nullptr;
    const long value = std::strtol(given, &end, 10);
    return (*end == '\0' && value >= 0 && value < kEndingWaitMs) ? int(value) : kEndingWaitMs;
}
