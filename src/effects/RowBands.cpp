#include "src/effects/RowBands.h"

#ifdef VANTIRO_THREAD_SANITIZER
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>
#else
// oneTBB's headers use `emit` as a name, which Qt defines as a macro.
#pragma push_macro("emit")
#undef emit
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#pragma pop_macro("emit")
#endif

#ifdef VANTIRO_THREAD_SANITIZER

// TBB comes from the system without the race detector's instrumentation, so
// its hand-offs between workers are invisible to it. The detector build runs
// the bands on plain threads instead, which it sees start and end: the bands
// still run side by side, so a race between them is found.
int RowBands::threads()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
}

void RowBands::run(int rows, int grain, const Body& body)
{
    if (rows <= 0)
        return;
    grain = std::max(grain, 1);
    const int bands = (rows + grain - 1) / grain;
    std::atomic<int> next {0};
    const auto work = [&] {
        for (int band = next++; band < bands; band = next++)
            body(band * grain, std::min(rows, (band + 1) * grain));
    };
    std::vector<std::thread> helpers;
    const int count = std::min(threads(), bands) - 1;
    helpers.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
}

#else

int RowBands::threads()
{
    return tbb::this_task_arena::max_concurrency();
}

void RowBands::run(int rows, int grain, const Body& body)
{
    if (rows <= 0)
        return;
    tbb::parallel_for(
        tbb::blocked_range<int>(0, rows, grain > 0 ? grain : 1),
        [&body](const tbb::blocked_range<int>& range) { body(range.begin(), range.end()); },
        tbb::simple_partitioner());
}

#endif
