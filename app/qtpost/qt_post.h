#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

class QObject;
namespace boost::asio {
class io_context;
}

// Runs work on Qt's GUI thread on behalf of any other thread. Handlers wait
// in a queue that no thread runs on its own; each post sends the hidden
// receiver widget an event of type 6001, and that event empties the queue on
// the GUI thread. One instance per library that links this file.
class qt_post {
public:
    class impl;
    static constexpr int kWakeEventType = 6001;

    static qt_post& instance();

    // GUI thread only. Creates the receiver; a second call does nothing,
    // except after shutdown, when a new queue starts (what the old one held
    // never runs). No other thread posts while it runs.
    void init();
    // Any thread. Dropped (never run) before init; never run after shutdown.
    // A post made from a handler that the dispatcher is running runs at once.
    void post(boost::function<void()> handler);
    void wake();
    QObject* receiver() const;
    boost::asio::io_context* io_service() const;
    // GUI thread only. From here on nothing queued runs.
    void shutdown();

private:
    qt_post() = default;
    boost::shared_ptr<impl> impl_;
};

// The captured form: a caller that took receiver() and io_service() on the
// GUI thread hands handlers to the queue from any thread, then wakes the
// receiver. qt_post_wake ignores its second argument and returns 0.
void qt_post_dispatch(boost::asio::io_context* queue, boost::function<void()> handler);
int qt_post_wake(QObject* receiver, void* unused);
