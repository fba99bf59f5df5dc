/*
 * Checks a process-wide queue that carries calls from other threads to the thread running Qt's
 * event loop. Worker threads post and are joined, then the test pumps events until the calls have
 * run. The tests share one QApplication and one dispatcher, and each calls app() first because
 * that starts both. The shutdown test has to call init again, or later tests would post to a
 * stopped dispatcher.
 */
#include "app/qtpost/qt_post.h"

#include <QApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The dispatcher is a process-wide singleton, so the suite shares one
// application and one live dispatcher; the shutdown case starts it again.
QApplication& app()
{
    // QApplication keeps references to argc and argv for its whole life, so they are static rather
    // than locals of this function.
    static int argc = 1;
    static char name[] = "qtpost_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* a = [] {
        // A platform chosen in the environment wins; otherwise offscreen lets the tests run
        // without a display.
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
        auto* created = new QApplication(argc, argv);
        qt_post::instance().init();
        return created;
    }();
    return *a;
}

// Runs the event loop in slices of up to 10 ms until the predicate holds or the time is up. The
// result is the predicate asked once more, so a timeout shows as false.
template <typename Pred>
bool pumpUntil(Pred done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

TEST(QtPost, FourThreadsEveryCallOnceInOrderOnTheGuiThread)
{
    app();
    constexpr int kThreads = 4, kPosts = 500;
    std::mutex m;
    std::map<int, std::vector<int>> seen;
    std::atomic<int> offGui{0}, total{0};
    QThread* gui = QThread::currentThread();

    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i) {
                qt_post::instance().post([&, t, i] {
                    if (QThread::currentThread() != gui)
                        ++offGui;
                    std::lock_guard<std::mutex> lock(m);
                    seen[t].push_back(i);
                    ++total;
                });
            }
        });
    }
    for (auto& w : workers)
        w.join();
    ASSERT_TRUE(pumpUntil([&] { return total.load() == kThreads * kPosts; }));
    // One more pass gives a duplicated call the chance to run and push the count past 2000.
    QCoreApplication::processEvents();
    EXPECT_EQ(total.load(), kThreads * kPosts) << "a handler ran twice";
    EXPECT_EQ(offGui.load(), 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t(kPosts));
        for (int i = 0; i < kPosts; ++i)
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

// The nested post runs inside the outer handler, before post returns, so its entry stands between
// the other two. A handler that posts must expect this reentry.
TEST(QtPost, PostFromARunningHandlerRunsAtOnce)
{
    app();
    std::vector<std::string> order;
    bool done = false;
    std::thread([&] {
        qt_post::instance().post([&] {
            order.push_back("outer-begin");
            qt_post::instance().post([&] { order.push_back("nested"); });
            order.push_back("outer-end");
            done = true;
        });
    }).join();
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_EQ(order, (std::vector<std::string>{"outer-begin", "nested", "outer-end"}));
}

TEST(QtPost, CapturedFormAndEmptyWakes)
{
    app();
    QObject* receiver = qt_post::instance().receiver();
    auto* queue = qt_post::instance().io_service();
    ASSERT_NE(receiver, nullptr);
    ASSERT_NE(queue, nullptr);
    std::atomic<int> ran{0};
    std::thread([&] {
        for (int i = 0; i < 10; ++i) {
            qt_post_dispatch(queue, [&] { ++ran; });
            EXPECT_EQ(qt_post_wake(receiver, nullptr), 0);
        }
        // The ten wakes in the loop and this one bring no call of their own: the count has to stay
        // at ten.
        qt_post::instance().wake();
    }).join();
    ASSERT_TRUE(pumpUntil([&] { return ran.load() == 10; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.load(), 10);
}

TEST(QtPost, NothingRunsAfterShutdownUntilItIsStartedAgain)
{
    app();
    qt_post::instance().shutdown();
    bool ran = false;
    std::thread([&] { qt_post::instance().post([&] { ran = true; }); }).join();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(ran);

    // A program's life run again in the same process starts on a new queue;
    // what was posted to the old one stays unrun.
    qt_post::instance().init();
    bool again = false;
    std::thread([&] { qt_post::instance().post([&] { again = true; }); }).join();
    ASSERT_TRUE(pumpUntil([&] { return again; }));
    EXPECT_FALSE(ran);
}
