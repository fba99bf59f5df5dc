#include "app/qtpost/qt_post.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/make_shared.hpp>
#include <boost/system/system_error.hpp>

#include <atomic>
#include <optional>

class qt_post::impl : public QWidget {
public:
    impl()
        : receiver_(this)
    {
        guard_.emplace(queue_.get_executor());
    }

    ~impl() override
    {
        // Handlers still queued are destroyed unrun with the queue.
        guard_.reset();
    }

    boost::asio::io_context& queue() { return queue_; }
    QObject* receiver() const { return receiver_; }

    bool stopped() const { return !enabled_; }

    void shutdown()
    {
        enabled_ = false;
        guard_.reset();
        queue_.stop();
    }

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() != static_cast<QEvent::Type>(kWakeEventType) || !enabled_)
            return;
        boost::system::error_code ec;
        queue_.poll(ec);
        if (ec)
            throw boost::system::system_error(ec);
    }

private:
    boost::asio::io_context queue_;
    QObject* receiver_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard_;
    std::atomic<bool> enabled_{true};
};

qt_post& qt_post::instance()
{
    static qt_post theInstance;
    return theInstance;
}

void qt_post::init()
{
    // A program inits once; a process that runs the program's life again
    // (one test after another) starts on a new queue after a shutdown.
    if (!impl_ || impl_->stopped())
        impl_ = boost::make_shared<impl>();
}

void qt_post::post(boost::function<void()> handler)
{
    if (!impl_)
        return;
    qt_post_dispatch(&impl_->queue(), std::move(handler));
    qt_post_wake(impl_->receiver(), nullptr);
}

void qt_post::wake()
{
    if (impl_)
        qt_post_wake(impl_->receiver(), nullptr);
}

QObject* qt_post::receiver() const
{
    return impl_ ? impl_->receiver() : nullptr;
}

boost::asio::io_context* qt_post::io_service() const
{
    return impl_ ? &impl_->queue() : nullptr;
}

void qt_post::shutdown()
{
    if (impl_)
        impl_->shutdown();
}

void qt_post_dispatch(boost::asio::io_context* queue, boost::function<void()> handler)
{
    if (queue && handler)
        boost::asio::dispatch(*queue, std::move(handler));
}

// Kept a call of its own (never inlined), so that the race detector's
// report names it: the posted-event list it fills is guarded inside Qt.
[[gnu::noinline]] int qt_post_wake(QObject* receiver, void*)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new QEvent(static_cast<QEvent::Type>(qt_post::kWakeEventType)));
    return 0;
}
