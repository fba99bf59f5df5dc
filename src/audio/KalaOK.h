#pragma once

#include "src/base/HalvaneExport.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <functional>
#include <string>
#include <vector>

class SourceDataCallBack;

// The engine's sound source: captures the microphone through a capture
// graph (optionally also playing it back while the user tests it), captures
// what the sound card plays through the loop-back library, keeps the
// microphone level and the two test levels, meters peaks and lists the
// audio capture devices. Every captured block leaves through the data
// callback. A microphone capture that stops handing sound is told within
// two seconds (its own rhythm allowing), and again once it hands sound.
// Called on the GUI thread; copies share one implementation.
class HALVANE_API KalaOK {
public:
    struct DeviceMsg {
        std::wstring friendlyName;
        std::wstring displayName;
    };

    // The running microphone capture stopped handing sound (it hangs, or it
    // was unplugged), or hands sound again after that.
    enum class MicrophoneEvent { Stalled, Back };
    using MicrophoneCallback = std::function<void(MicrophoneEvent)>;

    KalaOK();
    KalaOK(const KalaOK& other);
    KalaOK& operator=(const KalaOK& other);
    ~KalaOK();

    void setDataCallback(boost::weak_ptr<SourceDataCallBack>& callback);
    int startCapture();
    int startTestCapture();
    // The level meters on the capture already running, which goes on as it
    // is (nothing played on the speakers); a failure code when none runs.
    int meterRunningCapture();
    // The end of a test: the capture without its meter. A running capture
    // goes on untouched; a test graph is built again as a capture.
    int captureWithoutTest();
    void stopCapture();
    int setCaptureDevice(const std::wstring& displayName);
    const std::wstring& getCaptureDevice();
    bool setSoundLevel(int level);
    int getSoundLevel();
    bool setTestSoundOutLevel(int level);
    bool setTestSoundInLevel(int level);
    short getSoundOutWaves();
    short getSountInWaves();
    int startRender();
    void stopRender();
    long EnumAudioCaptureDevice(std::vector<KalaOK::DeviceMsg>& list);
    // Told on a thread of the capture's own; the log says each event too.
    void setMicrophoneCallback(MicrophoneCallback callback);

    class Impl;

private:
    boost::shared_ptr<Impl> impl_;
};
