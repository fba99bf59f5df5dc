/*
 * Turns a call into a line of text at once, while the answer to addOverImage becomes a job for a
 * worker thread. The job goes through work_, or waits in held_ until releaseOne moves it there.
 * One mutex covers the records, the identifiers and both queues. GuiPoster carries a handler to
 * the thread of its own object through the event loop.
 */
#include "tests/ui/effects/store/RecordingPipeline.h"

#include <QMetaObject>

#include <pthread.h>

RecordingPipeline::RecordingPipeline()
    : worker_([this] { run(); })
{
}

RecordingPipeline::~RecordingPipeline()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void RecordingPipeline::run()
{
    // Linux limits a thread name to 15 characters plus the terminator; this one uses all 15.
    pthread_setname_np(pthread_self(), "fake-vdp-worker");
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !work_.empty(); });
        // stop_ is tested before the queue, so jobs still waiting at destruction are dropped and
        // their done is not called.
        if (stop_)
            return;
        auto job = std::move(work_.front());
        work_.pop_front();
        // The job locks mutex_ itself and done may call back into this object, so it must run
        // unlocked.
        lock.unlock();
        job();
        lock.lock();
    }
}

void RecordingPipeline::log(const std::string& line)
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(line);
}

std::vector<std::string> RecordingPipeline::takeCalls()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(calls_, {});
}

std::vector<EffectImageInfo> RecordingPipeline::takeInfos()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(infos_, {});
}

std::vector<QImage> RecordingPipeline::takePictures()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(pictures_, {});
}

void RecordingPipeline::holdAnswers(bool hold)
{
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = hold;
}

void RecordingPipeline::releaseOne()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (held_.empty())
            return;
        work_.push_back(std::move(held_.front()));
        held_.pop_front();
    }
    wake_.notify_all();
}

void RecordingPipeline::SetRevolve(bool enable, bool horizontal, bool vertical)
{
    log(std::string("SetRevolve ") + (enable ? "1" : "0") + (horizontal ? "1" : "0") + (vertical ? "1" : "0"));
}

void RecordingPipeline::addOverImage(const IdCallback& done, const EffectImageInfo& info, const QImage& picture,
                                     bool animated)
{
    // log takes mutex_, which is not recursive, so it has to come before the lock below.
    log("addOverImage " + info.path.toStdString() + (animated ? " animated" : ""));
    std::lock_guard<std::mutex> lock(mutex_);
    infos_.push_back(info);
    pictures_.push_back(picture);
    if (!answering_)
        return;
    auto job = [this, done] {
        int id = 0;
        {
            std::lock_guard<std::mutex> inner(mutex_);
            // The identifier is picked when the job runs, not when it is queued: with 0 and 2 in
            // use the loop gives 1.
            while (ids_.count(id))
                ++id;
            ids_.insert(id);
        }
        done(id);
    };
    if (hold_)
        held_.push_back(job);
    else
        work_.push_back(job);
    wake_.notify_all();
}

void RecordingPipeline::modifyImageInfo(int id, const EffectImageInfo& info, const QImage& picture)
{
    log("modifyImageInfo " + std::to_string(id) + " " + info.path.toStdString());
    std::lock_guard<std::mutex> lock(mutex_);
    infos_.push_back(info);
    pictures_.push_back(picture);
}

void RecordingPipeline::deleteOverImage(int id)
{
    log("deleteOverImage " + std::to_string(id));
    std::lock_guard<std::mutex> lock(mutex_);
    ids_.erase(id);
}

void GuiPoster::post(std::function<void()> handler)
{
    // Queued even when the caller is already on the object's thread, so handler does not run
    // inside post.
    QMetaObject::invokeMethod(
        this,
        [this, handler] {
            handler();
            emit ran();
        },
        Qt::QueuedConnection);
}
