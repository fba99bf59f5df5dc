// Preloaded into the test processes of the race-check run (scripts/tsan).
// Qt's picture code splits large conversions and scalings among the
// threads of its global pool and joins them with its own locks, which the
// race detector cannot see, so every such split reads as races inside Qt.
// Here each task Qt hands its pool runs at once on the thread that hands
// it over: Qt's picture code stays on the program's own threads, where the
// detector sees everything it does with the program's pictures.
#include <QThreadPool>

#include <functional>

void QThreadPool::start(std::function<void()> functionToRun, int)
{
    if (functionToRun)
        functionToRun();
}
