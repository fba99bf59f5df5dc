#pragma once

#include "app/shell/SourceLink.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <functional>
#include <memory>

// The operations' bodies are in EngineHolderImpl.h, which needs the
// engine's complete types; one source file instantiates them.

// Owns the engine objects of one application mode and the main camera
// screen, and wires every source to the pipeline and the mixer through one
// data callback object. `E` names the engine's types (the real engine, or
// fakes in tests):
//   Camera, Preview, Recorder, Pipeline, Player, Capture, Sound, Pictures,
//   Mixer, Screen, Callback (the sink every source gets; made by
//   E::makeCallback(link) from the shared hand-over), CallbackBase (the sink
//   type the sources take), and E::resourcePrefix().
// Everything but the two forwarding calls runs on the GUI thread.
template <class E>
class EngineHolder {
public:
    using Link = SourceLink<typename E::Pipeline, typename E::Mixer>;
    using ScreenFactory = std::function<typename E::Screen*()>;

    EngineHolder() : m_link(std::make_shared<Link>()) { }
    ~EngineHolder();
    EngineHolder(const EngineHolder&) = delete;
    EngineHolder& operator=(const EngineHolder&) = delete;

    // The main camera screen is made by the screens' library, which the
    // shell does not include.
    void setScreenFactory(ScreenFactory factory) { m_screenFactory = std::move(factory); }

    // Builds everything for the mode; nothing when already initialised.
    void init(int mode);
    // Another mode: stopAll, then init for it; the same mode: nothing.
    void switchMode(int mode);
    // Finishes a running recording or push (waiting a moment for the sound
    // still on its way to it), stops the sources and releases the mode's
    // objects; the mixer, the recorder and the callback stay.
    void stopAll();
    // The program's end: stopAll, and the recorder goes too, its thread
    // joined. A picture still queued there would otherwise be drawn while
    // the program's statics (Qt's among them) are being destroyed.
    void end();

    int mode() const { return m_mode; }
    bool initialised() const { return m_initialised; }

    boost::shared_ptr<typename E::Camera>& realCamera() { return m_camera; }
    boost::shared_ptr<typename E::Preview>& preview() { return m_preview; }
    boost::shared_ptr<typename E::Pipeline>& videoDataProcess() { return m_pipeline; }
    boost::shared_ptr<typename E::Player>& playFileControl() { return m_player; }
    boost::shared_ptr<typename E::Capture>& screenCapture() { return m_capture; }
    boost::shared_ptr<typename E::Sound>& kalaOK() { return m_sound; }
    boost::shared_ptr<typename E::Mixer>& audioHandle() { return m_mixer; }
    boost::shared_ptr<typename E::Recorder>& record() { return m_recorder; }
    boost::shared_ptr<typename E::Pictures>& pictureSource() { return m_pictures; }
    boost::shared_ptr<typename E::Screen>& mainUi() { return m_screen; }
    boost::shared_ptr<typename E::Callback>& dataCallback() { return m_callback; }
    const std::shared_ptr<Link>& link() const { return m_link; }

private:
    // How long a stop waits for a finished recording's or push's last sound:
    // as long as the recorder itself waits for it after a user's stop (four
    // seconds at the most, on a busy machine whose microphone hands its
    // sound a second and more late; it ends as soon as the sound came), and
    // a second more for pictures still queued there. A shorter wait made
    // the program's end cut the last second of the microphone on such a
    // machine.
    static constexpr int kLastSoundWaitMs = 5000;
    // Declaration order is release order in reverse, as the design keeps it.
    boost::shared_ptr<typename E::Camera> m_camera;
    boost::shared_ptr<typename E::Preview> m_preview;
    boost::shared_ptr<typename E::Pipeline> m_pipeline;
    boost::shared_ptr<typename E::Player> m_player;
    boost::shared_ptr<typename E::Capture> m_capture;
    boost::shared_ptr<typename E::Sound> m_sound;
    boost::shared_ptr<typename E::Mixer> m_mixer;
    boost::shared_ptr<typename E::Recorder> m_recorder;
    boost::shared_ptr<typename E::Pictures> m_pictures;
    boost::shared_ptr<typename E::Screen> m_screen;
    boost::shared_ptr<typename E::Callback> m_callback;
    bool m_initialised = false;
    int m_mode = 0;
    std::shared_ptr<Link> m_link;
    ScreenFactory m_screenFactory;
};
