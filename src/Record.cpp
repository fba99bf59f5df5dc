/*
 * Holds the recorder's flags, path and frame size. The flags are atomic and read without the
 * mutex, which guards the path and size.
 */
#include "Record.h"

Record::Record() = default;
Record::~Record() = default;

bool Record::is_recording()
{
    return recording_;
}

bool Record::is_record_pause()
{
    return paused_;
}

bool Record::is_rtmp_pusing()
{
    return pushing_;
}

void Record::add_video_data(QImage&)
{
}

void Record::add_audio_data(void*, int)
{
}

void Record::set_record_file_path(const std::string& utf8Path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    filePath_ = utf8Path;
}

void Record::start_record(QSize& size)
{
    // Cleared before the early return, so starting during a paused recording resumes it.
    paused_ = false;
    if (recording_)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    // Integer division rounds down: 1366x768 becomes 1364x768.
    recordSize_ = QSize(size.width() / 4 * 4, size.height() / 4 * 4);
    recording_ = true;
}

void Record::pause_record()
{
    paused_ = true;
}

void Record::stop_record()
{
    recording_ = false;
}
