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
// ".mp4". A file starts with setFlvStatus(true); it is created at once, and
// its streams are written from the first picture that brings the parameter
// sets. setFlvStatus(false) finishes it. Calls may come from two threads.
//
// What is on the disk plays at every moment: four times a second at least (by
// the pictures' and the sound's own time, and by the clock, however slowly
// they come) the file is brought to a whole state (an MP4 is written in
// fragments, each complete with its own index; an FLV's header is given the
// length so far), so a crash, a kill or a full disk loses no more than what
// came since, and the newest picture and sound frame, which wait for their
// successors to tell how long they last. wholeUntil() tells how far the
// whole state reaches. A write that fails cuts the file back to its last
// whole state; a file with nothing playable in it is removed. A packet the
// muxer refuses (while the disk takes everything) is left out and the
// recording goes on.
//
// The file is created only where no file and no link of that name is (a
// link is never followed), so a name someone else placed in a shared folder
// cannot redirect the recording.
class reelsave {
public:
    // Values chosen apart from the recorder's own events, which share the
    // callback. The payload is the file's path (std::string).
    enum record_event : int {
        record_file_started = 100,
        record_file_finished = 101,
        record_file_open_failed = 102, // also: the name is taken
        record_file_write_failed = 103,
        record_disk_full = 104, // no room left for the file; what was written is kept
        record_file_removed = 105, // the file (or its folder) was deleted while it was written
        record_folder_not_writable = 106, // the file could not be made: its folder takes no new file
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
    void add_audio_data_thread(const void* aac, int length, double timeMs);
    // Where the current file's pictures start and end (the end of the last
    // picture, which lasts as long as the one before it), on the steady
    // clock in milliseconds as the frames' times are; -1 before the first
    // picture.
    double pictureStartMs();
    double pictureEndMs();
    // Milliseconds of picture written to the current (or last) file.
    unsigned GetFileTime();
    // How far the current file's last whole state (what a crash or a kill
    // leaves of it) reaches: every picture that lies before `pictureMs` and
    // all the sound before `soundMs`, from the file's start on, are in it;
    // on the steady clock in milliseconds as the frames' times are, -1
    // before the file starts (its first picture), infinite once it takes
    // nothing more (a write failed). Never waits for a write under way.
    struct Whole {
        double pictureMs = -1;
        double soundMs = -1;
    };
    Whole wholeUntil() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
