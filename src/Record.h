#pragma once

#include "HalvaneExport.h"

#include <QImage>
#include <QSize>

#include <atomic>
#include <mutex>
#include <string>

// The recorder: file recording and live push of the composed picture. This
// is its control surface; encoding and sending sit behind it. The
// operations are virtual so that the pipeline can be given another recorder.
class HALVANE_API Record {
public:
    Record();
    virtual ~Record();
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    virtual bool is_recording();
    virtual bool is_record_pause();
    virtual bool is_rtmp_pusing();
    // Takes a deep copy of one composed frame that the recorder may keep.
    virtual void add_video_data(QImage& frame);
    // Copies one block of mixed sound (2 channels, 16 bits, 32000 Hz).
    virtual void add_audio_data(void* pcm, int length);
    virtual void set_record_file_path(const std::string& utf8Path);
    // Clears a pause; starts a recording of that size (cut to multiples of 4)
    // when none runs.
    virtual void start_record(QSize& size);
    virtual void pause_record();
    virtual void stop_record();

protected:
    std::atomic<bool> recording_ {false};
    std::atomic<bool> paused_ {false};
    std::atomic<bool> pushing_ {false};
    std::mutex mutex_;
    std::string filePath_;
    QSize recordSize_;
};
