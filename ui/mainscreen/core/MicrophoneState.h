#pragma once

// The microphone capture as the main screen drives it (the sound engine in
// the program, a recorder of calls in tests).
class MicrophoneSink {
public:
    virtual ~MicrophoneSink() = default;
    virtual void startCapture() = 0;
    virtual void stopCapture() = 0;
    virtual void setSoundLevel(int level) = 0;
    virtual void setTestSoundInLevel(int level) = 0;
};

// The microphone's mute state and the level kept while it is muted, with
// the capture calls each change makes.
class MicrophoneState {
public:
    explicit MicrophoneState(MicrophoneSink& sink) : m_sink(sink) { }

    // Takes the stored level and mute state; an open microphone gets the
    // level.
    void apply(int storedLevel, bool storedMuted);
    // The mute button's new state: muting keeps the stored level and stops
    // the capture; unmuting starts it again at the kept level.
    void setMuted(bool muted, int storedLevel);
    // A level from the pop-up's slider; ignored while the pop-up is hidden.
    // Returns whether it was taken.
    bool changeLevel(int level, bool popupVisible);

    bool muted() const { return m_muted; }
    int savedLevel() const { return m_savedLevel; }

private:
    MicrophoneSink& m_sink;
    bool m_muted = false;
    int m_savedLevel = 0;
};
