#pragma once

#include "app/shell/EngineHolder.h"

#include <chrono>
#include <thread>

template <class E>
EngineHolder<E>::~EngineHolder()
{
    stopAll();
}

template <class E>
void EngineHolder<E>::init(int mode)
{
    if (m_initialised)
        return;
    m_camera = boost::make_shared<typename E::Camera>();
    m_preview = boost::make_shared<typename E::Preview>();
    m_recorder = boost::make_shared<typename E::Recorder>();
    const auto prefix = E::resourcePrefix();
    if (mode == 1) {
        m_pipeline = boost::make_shared<typename E::Pipeline>();
        m_pipeline->setOvelaLogo(prefix + "webURL.png");
        m_pipeline->setRecorder(boost::weak_ptr<typename E::Recorder>(m_recorder));
    }
    m_player = boost::make_shared<typename E::Player>();
    m_player->start();
    m_capture = boost::make_shared<typename E::Capture>();
    m_sound = boost::make_shared<typename E::Sound>();
    m_pictures = boost::make_shared<typename E::Pictures>();
    m_mixer = boost::make_shared<typename E::Mixer>();
    boost::weak_ptr<typename E::Recorder> recorder(m_recorder);
    m_mixer->setRecorder(recorder);
    m_link->setMixer(m_mixer);
    if (mode == 1)
        m_pipeline->setAudioHandlePtr(m_mixer);
    m_callback = E::makeCallback(m_link);
    boost::weak_ptr<typename E::CallbackBase> sink = m_callback;
    m_camera->setDataCallback(sink);
    m_player->setDataCallback(sink);
    m_capture->setDataCallback(sink);
    m_sound->setDataCallback(sink);
    m_pictures->setDataCallback(sink);
    m_screen.reset();
    if (m_screenFactory) {
        if (typename E::Screen* screen = m_screenFactory())
            m_screen = boost::shared_ptr<typename E::Screen>(screen, [](typename E::Screen* s) { delete s; });
    }
    m_initialised = true;
    m_mode = mode;
    // Frames that arrived before this point were dropped: the link's
    // mode was still 0.
    m_link->run(mode, m_pipeline);
}

template <class E>
void EngineHolder<E>::switchMode(int mode)
{
    if (!m_initialised) {
        init(mode);
        return;
    }
    if (mode == m_mode)
        return;
    stopAll();
    init(mode);
}

template <class E>
void EngineHolder<E>::stopAll()
{
    m_mode = 0;
    m_initialised = false;
    // A recording or push that runs is finished first, while the sources
    // still run: the sound taken before its stop is still on its way (the
    // microphone's latency, the mixer's wait for it), and would otherwise be
    // silence at the end of the file. It is given as long to come as the
    // recorder gives it; then the sources stop, and what has not come is
    // finished without it.
    if (m_recorder) {
        if (m_recorder->is_recording())
            m_recorder->stop_record();
        if (m_recorder->is_rtmp_pusing())
            m_recorder->stop_rtmp_push();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLastSoundWaitMs);
        while ((m_recorder->is_record_finishing() || m_recorder->is_rtmp_pusing())
            && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_link->stop();
    if (m_player && m_player->playState() != 2)
        m_player->stopPlay();
    if (m_sound)
        m_sound->stopCapture();
    if (m_camera)
        m_camera->stopCamera();
    if (m_pictures)
        m_pictures->stopPictureSource();
    if (m_capture)
        m_capture->stopCapture();
    m_camera.reset();
    m_preview.reset();
    m_pipeline.reset();
    m_player.reset();
    m_capture.reset();
    m_sound.reset();
    m_pictures.reset();
    m_screen.reset();
}

template <class E>
void EngineHolder<E>::end()
{
    stopAll();
    m_recorder.reset();
}
