// Built with ThreadSanitizer: sources deliver frames and sound from their
// own threads while the GUI side switches modes and stops everything.
#include "tests/app/shell/FakeEngine.h"

#include <gtest/gtest.h>

#include <chrono>

TEST(EngineHolderRace, SourcesDeliverWhileModesSwitchAndStop)
{
    fake::sourcesRun = true;
    fake::Holder holder;
    holder.setScreenFactory([] { return new fake::Screen; });
    holder.init(1);

    // A capture thread that outlives its source's stop, as a loop-back
    // thread may: it holds the first callback and keeps delivering through
    // whatever pipeline and mixer are current.
    std::atomic<bool> done {false};
    auto sink = holder.dataCallback();
    std::thread stray([&done, sink] {
        while (!done) {
            auto frame = boost::shared_ptr<fake::Frame>(new fake::Frame);
            auto block = boost::shared_ptr<fake::Block>(new fake::Block);
            sink->onVideoSource(frame);
            sink->onAudioSource(block);
        }
    });

    for (int round = 0; round < 40; ++round) {
        holder.switchMode(round % 2 == 0 ? 2 : 1);
        if (round % 5 == 0) {
            holder.stopAll();
            holder.init(1);
        }
    }
    holder.stopAll();
    done = true;
    stray.join();
    fake::sourcesRun = false;
    SUCCEED();
}
