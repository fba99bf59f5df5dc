#pragma once

#include "platform/encivo/EncivoEncoder.h"
#include "platform/reelsave/flv_video_data.h"

#include <boost/any.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <list>
#include <memory>
#include <string>

// The recording file writer: H.264 pictures and AAC frames (32000 Hz stereo,
// low complexity) into an FLV file, or an MP4 file when the path ends in
// ".mp4". A file starts with setFlvStatus(true); it is opened at once, and
// its streams are written from the first picture that brings the parameter
// sets. setFlvStatus(false) finishes it. Calls may come from two threads.
class reelsave {
public:
    // Values chosen apart from the recorder's own events, which share the
    // callback. The payload is the file's path (std::string).
    enum record_event : int {
        record_file_started = 100,
        record_file_finished = 101,
        record_file_open_failed = 102,
        record_file_write_failed = 103,
    };

    reelsave();
    ~reelsave();
    reelsave(const reelsave&) = delete;
    reelsave& operator=(const reelsave&) = delete;

    void set_record_file_path(std::string path);
    void set_event_callback(boost::function<void(record_event, boost::any)> callback);
    void setFlvStatus(bool on, int width, int height);
    void add_video_data_thread(const boost::shared_ptr<flv_video_data>& frame, std::list<int> nalTypes, bool key,
        std::list<nal_out> parameterSets);
    // timeMs: steady-clock milliseconds at which the frame's first sample
    // was taken; the frame is placed there beside the pictures.
    void add_audio_data_thread(void* aac, int length, double timeMs);
    // Milliseconds of picture written to the current (or last) file.
    unsigned GetFileTime();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
