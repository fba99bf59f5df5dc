#pragma once

// The sound capture as the main screen drives it (the sound engine in the
// program, a recorder of calls in tests): the microphone and the loop-back
// of what the computer plays.
class MicrophoneSink {
public:
    virtual ~MicrophoneSink() = default;
    // Each returns whether the capture runs now.
    virtual bool startCapture() = 0;
    virtual void stopCapture() = 0;
    virtual bool startRender() = 0;
    virtual void setSoundLevel(int level) = 0;
    virtual void setTestSoundInLevel(int level) = 0;
};

// The microphone's mute state and the level kept while it is muted, with
// the capture calls each change makes.
//
// The sound is captured all the while the main screen is up, the
// microphone unless the user muted it: a sound server (and some
// microphones) take a second or two after a capture opens before they hand
// on any sound, and a recording or a push must have the user's words from
// its first moment. A start that failed is tried again whenever the sound is
// needed (a recording or a push starts).
class MicrophoneState {
public:
    explicit MicrophoneState(MicrophoneSink& sink) : m_sink(sink) { }

    // Takes the stored level and mute state: an open microphone gets the
    // level, and the capture runs as they say.
    void apply(int storedLevel, bool storedMuted);
    // The mute button's new state: muting keeps the stored level and stops
    // the microphone; unmuting starts it again at the kept level.
    void setMuted(bool muted, int storedLevel);
    // A level from the pop-up's slider; ignored while the pop-up is hidden.
    // Returns whether it was taken.
    bool changeLevel(int level, bool popupVisible);
    // The sound is needed now: starts what does not run yet.
    void keep();

    bool muted() const { return m_muted; }
    int savedLevel() const { return m_savedLevel; }

private:
    MicrophoneSink& m_sink;
    bool m_muted = false;
    int m_savedLevel = 0;
    bool m_capturing = false;
    bool m_rendering = false;
};
