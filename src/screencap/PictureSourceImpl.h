/*
 * Holds what the owner's thread and the timer thread share: atomic settings that can change while
 * pictures are playing, and a Boost.Asio queue with one timer. Being a shared_from_this class, an
 * Impl has to be owned by a boost::shared_ptr, and it cannot hand out a reference to itself from
 * its constructor.
 */
#pragma once

#include "src/base/CaptureClock.h"
#include "src/screencap/PictureSource.h"

#include <QImage>
#include <QSize>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/enable_shared_from_this.hpp>

#include <atomic>
#include <mutex>
#include <memory>
#include <optional>
#include <thread>

class PictureSource::Impl : public boost::enable_shared_from_this<PictureSource::Impl> {
public:
    Impl();
    ~Impl();

    void setCurrentPixmap(const QImage& picture);
    void stop();

    // Written by the owner, read by the next tick.
    boost::weak_ptr<SourceDataCallBack> callback;
    std::atomic<int> switchTime {200};
    std::atomic<int> frameRate {20};
    std::atomic<bool> isStatic {false};
    std::atomic<bool> playing {false};
    std::atomic<bool> started {false};

    void setOutputSize(QSize size);

private:
    using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

    void startThread();
    boost::weak_ptr<Impl> weakSelf();
    void takePicture(const QImage& picture);
    void tick(const boost::system::error_code& error);
    QSize outputSize();

    QImage current_;
    QImage previous_;
    // Shared with the thread, which may outlive the implementation when the
    // last reference goes on the thread itself.
    std::shared_ptr<boost::asio::io_context> queue_ = std::make_shared<boost::asio::io_context>();
    // Declared after queue_, since members are built in this order and a timer needs an existing
    // io_context.
    boost::asio::steady_timer timer_;
    std::thread thread_;
    // While a work guard is held, io_context::run() does not return for lack of pending handlers.
    std::optional<WorkGuard> guard_;
    std::mutex sizeMutex_;
    QSize outputSize_ {640, 480};
    int slideOffset_ = 0;
    CaptureClock clock_;
};
