/*
 * Stands in for the engine behind the holder with small objects whose calls can be read back
 * afterwards. A source holds the sink weakly and passes it empty frames or blocks; Callback hands
 * these to a SourceLink over a Pipeline and a Mixer, which count what reaches them. Many
 * constructors and stop calls write to one shared journal, so a test can compare the order of
 * events. Set sourcesRun before setDataCallback, because the delivering thread starts only there.
 * Engine bundles the types for EngineHolder.
 */
#pragma once

#include "app/shell/EngineHolderImpl.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An engine of fakes for the holder: each object writes what happens to it
// into one journal; the sources can run a thread that delivers to their
// callback as a capture thread does.
namespace fake {

struct Journal {
    std::mutex lock;
    std::vector<std::string> lines;
    void add(const std::string& line)
    {
        std::lock_guard<std::mutex> g(lock);
        lines.push_back(line);
    }
    // Swapping moves the lines out and leaves the journal empty, so a second take returns only
    // what was added since the first.
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> g(lock);
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
};
// Being inline, this is one object for all sources that include the header. Lines stay in it until
// take is called, so a test that compares the whole journal has to empty it first.
inline Journal journal;
// Sources start a delivering thread only when this is set.
inline std::atomic<bool> sourcesRun {false};

struct Frame { };
struct Block { };

class SinkBase {
public:
    virtual void onVideoSource(boost::shared_ptr<Frame>& frame) = 0;
    virtual void onAudioSource(boost::shared_ptr<Block>& block) = 0;

protected:
    // Protected and not virtual: nobody outside can delete a sink through this base. A
    // shared_ptr<SinkBase> still works when it is converted from a shared_ptr<Callback>, which
    // remembers how to delete a Callback.
    ~SinkBase() = default;
};

class Recorder {
public:
    Recorder() { journal.add("Record"); }
    bool is_recording() { return recording; }
    bool is_rtmp_pusing() { return pushing; }
    // A stopped recording waits for its last sound this long after its stop.
    bool is_record_finishing()
    {
        if (!finishing)
            return false;
        if (std::chrono::steady_clock::now() < finishedAt)
            return true;
        // The end of the wait is noticed only by asking. The first call at or after finishedAt
        // clears the flag and writes the line; later calls return false at the top, so the line
        // appears at most once per stop.
        finishing = false;
        journal.add("Record::finished");
        return false;
    }
    void stop_record()
    {
        recording = false;
        journal.add("Record::stop_record");
        // With finishingFor at 0 the flag stays false and this stop gives no Record::finished
        // line; with 50 ms, is_record_finishing answers true until 50 ms have passed.
        finishing = finishingFor.count() > 0;
        finishedAt = std::chrono::steady_clock::now() + finishingFor;
    }
    std::chrono::milliseconds finishingFor {0};
    bool finishing = false;
    std::chrono::steady_clock::time_point finishedAt;
    void stop_rtmp_push()
    {
        pushing = false;
        journal.add("Record::stop_rtmp_push");
    }
    bool recording = false;
    bool pushing = false;
};

class Mixer {
public:
    Mixer() { journal.add("AudioHandle"); }
    void setRecorder(boost::weak_ptr<Recorder>& r) { recorder = r; }
    void onAudioSource(boost::shared_ptr<Block>&) { ++blocks; }
    boost::weak_ptr<Recorder> recorder;
    std::atomic<int> blocks {0};
};

class Pipeline {
public:
    Pipeline() { journal.add("VideoDataProcess"); }
    ~Pipeline() { journal.add("~VideoDataProcess"); }
    void setOvelaLogo(const std::string& path) { logo = path; }
    void setRecorder(const boost::weak_ptr<Recorder>& r) { recorder = r; }
    void setAudioHandlePtr(const boost::shared_ptr<Mixer>& m) { mixer = m; }
    void onVideoSource(boost::shared_ptr<Frame>&) { ++frames; }
    bool isLoadStatus() { return false; }
    std::string logo;
    boost::weak_ptr<Recorder> recorder;
    boost::shared_ptr<Mixer> mixer;
    std::atomic<int> frames {0};
};

// A source: keeps the sink weakly and, while sourcesRun is set, delivers
// from a thread of its own until it is stopped.
template <class Tag>
class Source {
public:
    Source() { journal.add(Tag::name()); }
    // A std::thread that is still joinable when destroyed ends the program, so the destructor
    // joins it even if no stop call came before.
    ~Source() { stop(); }
    void setDataCallback(boost::weak_ptr<SinkBase>& sink)
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_sink = sink;
        }
        journal.add(std::string(Tag::name()) + "::setDataCallback");
        // The sink is stored before the thread starts. A later call only swaps the sink, since a
        // running thread is still joinable. As m_stop is not reset, a thread started after stop
        // leaves its loop at once.
        if (sourcesRun && !m_thread.joinable())
            m_thread = std::thread([this] { deliver(); });
    }
    void stop()
    {
        // The flag must be set before the join, or the loop in deliver would not end and join
        // would wait for ever. A repeated stop finds nothing to join.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

protected:
    void deliver()
    {
        while (!m_stop) {
            boost::shared_ptr<SinkBase> sink;
            {
                std::lock_guard<std::mutex> g(m_lock);
                // The strong reference lasts for one pass: it keeps the sink alive through the
                // delivery below, and an owner that lets go is noticed on the next pass. If the
                // last owner lets go during the pass, the sink is destroyed on this thread.
                sink = m_sink.lock();
            }
            std::this_thread::yield();
            if (!sink)
                continue;
            auto frame = boost::shared_ptr<Frame>(new Frame);
            auto block = boost::shared_ptr<Block>(new Block);
            if (Tag::video)
                sink->onVideoSource(frame);
            else
                sink->onAudioSource(block);
        }
    }

private:
    std::mutex m_lock;
    boost::weak_ptr<SinkBase> m_sink;
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

struct CameraTag {
    static const char* name() { return "RealCamera"; }
    static constexpr bool video = true;
};
struct PlayerTag {
    static const char* name() { return "PlayFileControl"; }
    static constexpr bool video = true;
};
struct CaptureTag {
    static const char* name() { return "ScreenCapture"; }
    static constexpr bool video = true;
};
struct SoundTag {
    static const char* name() { return "KalaOK"; }
    static constexpr bool video = false;
};
struct PicturesTag {
    static const char* name() { return "PictureSource"; }
    static constexpr bool video = true;
};

class Camera : public Source<CameraTag> {
public:
    void stopCamera()
    {
        // Joined first, journal line second: once the line appears, this source delivers nothing
        // more.
        stop();
        journal.add("RealCamera::stopCamera");
    }
};

class Player : public Source<PlayerTag> {
public:
    void start() { journal.add("PlayFileControl::start"); }
    int playState() { return state; }
    void stopPlay()
    {
        stop();
        state = 2;
        journal.add("PlayFileControl::stopPlay");
    }
    int state = 2;
};

class Capture : public Source<CaptureTag> {
public:
    void stopCapture()
    {
        stop();
        journal.add("ScreenCapture::stopCapture");
    }
};

class Sound : public Source<SoundTag> {
public:
    void stopCapture()
    {
        stop();
        journal.add("KalaOK::stopCapture");
    }
};

class Pictures : public Source<PicturesTag> {
public:
    void stopPictureSource()
    {
        stop();
        journal.add("PictureSource::stopPictureSource");
    }
};

class Preview {
public:
    Preview() { journal.add("OvelaCameraPreview"); }
};

class Screen {
public:
    Screen() { journal.add("CameraMainUI"); }
    ~Screen() { journal.add("~CameraMainUI"); }
};

class Callback : public SinkBase {
public:
    using Link = SourceLink<Pipeline, Mixer>;
    explicit Callback(std::shared_ptr<Link> link) : m_link(std::move(link)) { }
    void onVideoSource(boost::shared_ptr<Frame>& frame) override { m_link->forwardVideo(frame); }
    void onAudioSource(boost::shared_ptr<Block>& block) override { m_link->forwardAudio(block); }

private:
    std::shared_ptr<Link> m_link;
};

struct Engine {
    using Camera = fake::Camera;
    using Preview = fake::Preview;
    using Recorder = fake::Recorder;
    using Pipeline = fake::Pipeline;
    using Player = fake::Player;
    using Capture = fake::Capture;
    using Sound = fake::Sound;
    using Pictures = fake::Pictures;
    using Mixer = fake::Mixer;
    using Screen = fake::Screen;
    using Callback = fake::Callback;
    using CallbackBase = fake::SinkBase;

    static std::string resourcePrefix() { return ":/Resources/"; }
    static boost::shared_ptr<Callback> makeCallback(const std::shared_ptr<SourceLink<Pipeline, Mixer>>& link)
    {
        return boost::shared_ptr<Callback>(new Callback(link));
    }
};

using Holder = EngineHolder<Engine>;

} // namespace fake
