/*
 * Turns changes of mute state and level into calls on the sink. m_capturing and m_rendering
 * remember what the last start or stop gave, so keep() starts only what does not run.
 */
#include "ui/mainscreen/core/MicrophoneState.h"

void MicrophoneState::apply(int storedLevel, bool storedMuted)
{
    m_savedLevel = storedLevel;
    m_muted = storedMuted;
    // Stopped here because keep() only ever starts.
    if (m_muted && m_capturing) {
        m_sink.stopCapture();
        m_capturing = false;
    }
    // A running capture gets the level here, as keep() hands it over only with a start of its own.
    if (!m_muted && m_capturing)
        m_sink.setSoundLevel(m_savedLevel);
    keep();
}

void MicrophoneState::setMuted(bool muted, int storedLevel)
{
    if (muted) {
        m_muted = true;
        m_savedLevel = storedLevel;
        m_sink.stopCapture();
        m_capturing = false;
        return;
    }
    // storedLevel is not read when unmuting: the level in m_savedLevel comes back.
    m_muted = false;
    m_capturing = m_sink.startCapture();
    m_sink.setSoundLevel(m_savedLevel);
}

bool MicrophoneState::changeLevel(int level, bool popupVisible)
{
    if (!popupVisible)
        return false;
    m_savedLevel = level;
    m_sink.setSoundLevel(level);
    m_sink.setTestSoundInLevel(level);
    return true;
}

void MicrophoneState::keep()
{
    // The level goes with the capture that starts: one given before the
    // sound engine was there (the screen is built first) was lost.
    if (!m_muted && !m_capturing) {
        m_capturing = m_sink.startCapture();
        if (m_capturing)
            m_sink.setSoundLevel(m_savedLevel);
    }
    if (!m_rendering)
        m_rendering = m_sink.startRender();
}
