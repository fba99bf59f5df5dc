#pragma once

// Ends a recorder as the program's quit does, judging how long that takes.
#include "src/recorder/Record.h"
#include "tests/support/InstrumentedPace.h"

#include <chrono>
#include <future>
#include <memory>
#include <thread>

// Stops the recorder's recording and lets the recorder go, on a thread of
// its own; false when that did not return within the limit. The thread is
// joined either way: nothing of the recorder outlives the case, and an end
// that never comes shows in the case's own bound with every thread's stack
// rather than as a crash of the objects the case left behind.
inline bool endsWithin(std::unique_ptr<Record> record, std::chrono::milliseconds limit)
{
    // The instrumented recorder finishes its file's last pictures many
    // times slower; what is judged is that the push does not hold it up.
    limit *= kInstrumentedSlowdown;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread ender([record = std::move(record), done]() mutable {
        record->stop_record();
        record.reset();
        done->set_value();
    });
    const bool inTime = ended.wait_for(limit) == std::future_status::ready;
    ender.join();
    return inTime;
}
