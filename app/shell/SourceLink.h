#pragma once

#include <boost/shared_ptr.hpp>

#include <mutex>

// The hand-over between the GUI thread, which builds and replaces the
// pipeline and the mixer, and the sources' capture threads, which deliver
// frames and sound blocks to them. The capture side copies the pointer it
// needs under the lock and calls outside it, so a call never holds the GUI
// thread up and never sees a half-replaced pointer. No allocation per call.
template <class Pipeline, class Mixer>
class SourceLink {
public:
    // Running mode 1 (camera mode) lets video through to the pipeline.
    void run(int mode, const boost::shared_ptr<Pipeline>& pipeline)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_mode = mode;
        m_pipeline = pipeline;
    }

    // From here on every frame is dropped; sound still reaches the mixer.
    void stop()
    {
        boost::shared_ptr<Pipeline> old;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_mode = 0;
            old.swap(m_pipeline);
        }
    }

    void setMixer(const boost::shared_ptr<Mixer>& mixer)
    {
        boost::shared_ptr<Mixer> old = mixer;
        std::lock_guard<std::mutex> guard(m_lock);
        m_mixer.swap(old);
    }

    int mode()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_mode;
    }

    template <class Frame>
    void forwardVideo(Frame& frame)
    {
        boost::shared_ptr<Pipeline> pipeline;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_mode == 1)
                pipeline = m_pipeline;
        }
        if (pipeline)
            pipeline->onVideoSource(frame);
    }

    template <class Block>
    void forwardAudio(Block& block)
    {
        boost::shared_ptr<Mixer> mixer;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            mixer = m_mixer;
        }
        if (mixer)
            mixer->onAudioSource(block);
    }

private:
    std::mutex m_lock;
    int m_mode = 0;
    boost::shared_ptr<Pipeline> m_pipeline;
    boost::shared_ptr<Mixer> m_mixer;
};
