#pragma once

#include <functional>

class QObject;

// The microphone and the system's sound go on being captured for a moment
// after a recording or a push stopped: the sound taken before the stop is
// still on its way (in the sound server's buffer, in the mixer), and the
// recorder still takes it into the file it finishes, or into the push. They
// stop once the recorder needs no more sound (nothing finishes or pushes any
// more), within a few seconds at most; a recording that runs by then, or a
// push that the user started meanwhile (`wanted` says so), keeps them.
class SoundCaptureEnd {
public:
    static void stopOnceTaken(QObject* context, std::function<bool()> wanted);

    // How often the recorder is asked, and how long at most.
    static constexpr int kCheckMs = 50;
    static constexpr int kLongestMs = 6000;
};
