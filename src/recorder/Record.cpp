/*
 * Forwards its calls to one shared Impl, so copies of a Record drive the same recorder, which
 * shuts down when the last copy goes.
 */
#include "src/recorder/Record.h"

#include "src/recorder/RecordImpl.h"

#include <boost/make_shared.hpp>

Record::Record()
    : d(boost::make_shared<Impl>())
{
}

Record::~Record() = default;

void Record::set_event_callback(EventCallback callback)
{
    d->setEventCallback(std::move(callback));
}

void Record::set_record_file_path(const std::string& utf8Path)
{
    d->setRecordFilePath(utf8Path);
}

// The connect task reads the address when it runs, so a change just after start_rtmp_push may
// still reach that push.
void Record::setRtmpUrl(const std::string& url)
{
    d->setRtmpUrl(url);
}

void Record::start_record(QSize& size)
{
    d->startRecord(size);
}

void Record::pause_record()
{
    d->pauseRecord();
}

// Waits for queued pictures up to kStopWaitMs; past that the recorder thread finishes the file
// later.
void Record::stop_record()
{
    d->stopRecord();
}

bool Record::start_rtmp_push(QSize& size, int rate)
{
    return d->startRtmpPush(size, rate);
}

void Record::stop_rtmp_push()
{
    d->stopRtmpPush();
}

void Record::add_video_data(QImage& frame, std::int64_t captureTime)
{
    d->addVideoData(frame, captureTime);
}

void Record::add_audio_data(void* pcm, int length, std::int64_t captureTime)
{
    d->addAudioData(pcm, length, captureTime);
}

void Record::picture_source_ended()
{
    d->pictureSourceEnded();
}

bool Record::is_recording()
{
    return d->recording;
}

bool Record::is_record_pause()
{
    return d->paused;
}

// Set before recording clears, so a stop leaves no moment when both read false with the file still
// open.
bool Record::is_record_finishing()
{
    return d->finishing;
}

bool Record::is_rtmp_pusing()
{
    return d->pushing;
}

unsigned Record::getFileTime()
{
    return d->flv.GetFileTime();
}
