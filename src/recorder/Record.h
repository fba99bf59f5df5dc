#pragma once

#include "src/base/HalvaneExport.h"

#include <QImage>
#include <QSize>

#include <boost/any.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

// The recorder: encodes the composed picture (H.264) and the mixed sound
// (AAC) on its own thread and hands the frames to the recording file and to
// a live push, which run independently. Copies share one recorder. The
// operations are virtual so that the pipeline can be given another recorder.
class HALVANE_API Record {
public:
    // Events of the push; the file writer reports its own events (values
    // from 100 up) through the same callback, hence the whole int range.
    // The payload of these is an int: 0, but for a connect that failed
    // kLoginAsked when the server asked for a login the push does not give,
    // kNotTrusted when the rtmps:// server's certificate is not trusted for
    // its name, kAddressTooLong when the address is longer than the push
    // takes, kAddressHasLogin when the address carries a login in front of
    // its host, kAddressHasBlank when a blank or control character stands
    // in front of its path, kAddressIsIpv6 when it names an IPv6 address
    // (these four refused before anything is looked up or connected to),
    // kStreamRefused when the server refused the stream (its key),
    // and kServerStalled for a push that failed because the server took
    // nothing for several seconds. rtmp_send_starved: the push goes on, but
    // a large share of its pictures of the last seconds were dropped (its
    // payload: that share in percent), as the network or the server is
    // slower than its rate (told once, and again only after the push got
    // through meanwhile).
    enum record_event : int {
        rtmp_send_failed = 2,
        rtmp_connect_failed = 3,
        rtmp_connected = 4,
        rtmp_send_starved = 5,
    };
    static constexpr int kLoginAsked = 1;
    static constexpr int kNotTrusted = 2;
    static constexpr int kServerStalled = 3;
    static constexpr int kAddressTooLong = 4;
    static constexpr int kStreamRefused = 5;
    static constexpr int kAddressHasLogin = 6;
    static constexpr int kAddressHasBlank = 7;
    static constexpr int kAddressIsIpv6 = 8;
    // The longest push address taken, in bytes of its UTF-8, once the
    // blanks at its ends are dropped.
    static constexpr int kMaxAddressLength = 255;
    using EventCallback = boost::function<void(record_event, boost::any)>;

    Record();
    virtual ~Record();
    Record(const Record&) = default;
    Record& operator=(const Record&) = default;

    virtual void set_event_callback(EventCallback callback);
    // UTF-8 path of the next recording; ".mp4" gives an MP4 file, anything
    // else FLV.
    virtual void set_record_file_path(const std::string& utf8Path);
    virtual void setRtmpUrl(const std::string& url);

    // Clears a pause; starts a recording of that size (cut to multiples of 4)
    // when none runs. During a push the recording takes the push's size.
    virtual void start_record(QSize& size);
    virtual void pause_record();
    // Ends the recording: the pictures handed before it go into the file
    // before this returns. The sound taken before it, which the mixer hands
    // on late, still goes in: the file is finished once that came (at once
    // when none is on its way, within a few seconds at most), and
    // record_file_finished tells when. A recording started meanwhile
    // finishes it at once.
    virtual void stop_record();

    // Posts the push start and returns true; the outcome arrives as event 4
    // or 3. rate is the video bit rate in kb/s, as typed on the Live page.
    // The connect runs on a thread of its own, so a slow server holds up
    // neither a recording nor its stop.
    virtual bool start_rtmp_push(QSize& size, int rate);
    // Ends the push at once, whatever the server does; a start still
    // connecting ends at once and quietly (no event 3: the caller took it
    // back). The push's frames are sent on a path of their own, so the
    // recording never waits for the push.
    virtual void stop_rtmp_push();

    // Takes one 32-bit frame (rows bottom-up) that the recorder may keep,
    // and when it was taken (the monotonic clock in 100-ns units, as sources
    // stamp their frames; -1 for now). The frame is placed at that time
    // beside the sound, however long it took to reach the recorder.
    virtual void add_video_data(QImage& frame, std::int64_t captureTime = -1);
    // Takes a copy of length bytes of 16-bit stereo PCM at 32000 Hz, and
    // when its first sample was taken (the monotonic clock in 100-ns units,
    // as the mixer tells it; -1 when unknown: the sound is then placed by
    // when it arrives). Sound of one recording or push comes one way, not both.
    virtual void add_audio_data(void* pcm, int length, std::int64_t captureTime = -1);
    // No source shows (any more: the user turned it off, the camera went
    // away; or yet): a recording shows the standby picture from now on until
    // pictures come again, as camera programs soon do, and so does a push,
    // also one that starts now.
    virtual void picture_source_ended();

    virtual bool is_recording();
    virtual bool is_record_pause();
    // A stopped recording's file still takes the sound taken before its stop.
    virtual bool is_record_finishing();
    virtual bool is_rtmp_pusing();
    virtual unsigned getFileTime();

    class Impl;

private:
    boost::shared_ptr<Impl> d;
};
