/*
 * Declares a test double for EffectPipeline and a helper that brings its answers back to the GUI
 * thread. A test collects the recorded calls with the take methods, which also empty the records.
 * To control timing it calls holdAnswers before addOverImage and releaseOne later. The callback
 * runs on the worker, so work meant for the GUI thread can be passed on through GuiPoster::post.
 */
#pragma once

#include "ui/effects/store/EffectPipeline.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// A pipeline that writes each call as one line of text and, like the real
// one, hands out overlay identifiers (smallest free, from 0) on a worker
// thread of its own. Answers can be held back and released one by one.
class RecordingPipeline : public EffectPipeline {
public:
    RecordingPipeline();
    ~RecordingPipeline() override;

    // Returns the lines since the previous take, in the order they were logged, and starts a new
    // empty record.
    std::vector<std::string> takeCalls();
    std::vector<EffectImageInfo> takeInfos();
    std::vector<QImage> takePictures();
    // Held answers wait until release(); otherwise the worker answers at once.
    void holdAnswers(bool hold);
    // Hands the oldest held answer to the worker; with none held it does nothing. Switching
    // holdAnswers off does not release those already held.
    void releaseOne();
    // While off, addOverImage is still recorded but its callback is not run, not even later.
    void setAnswering(bool on) { answering_ = on; }

    void setCyanValue(std::int32_t v) override { log("setCyanValue " + std::to_string(v)); }
    void setMagentaValue(std::int32_t v) override { log("setMagentaValue " + std::to_string(v)); }
    void setYellowValue(std::int32_t v) override { log("setYellowValue " + std::to_string(v)); }
    void setContrast(std::int32_t v) override { log("setContrast " + std::to_string(v)); }
    void setSaturationValue(std::int32_t v) override { log("setSaturationValue " + std::to_string(v)); }
    void setHueValue(std::int32_t v) override { log("setHueValue " + std::to_string(v)); }
    void setStretchRate(std::int32_t v) override { log("setStretchRate " + std::to_string(v)); }
    void setStretchRate2(std::int32_t v) override { log("setStretchRate2 " + std::to_string(v)); }
    void setLightnessValue(std::int32_t v) override { log("setLightnessValue " + std::to_string(v)); }
    void SetSharpening(std::int32_t v) override { log("SetSharpening " + std::to_string(v)); }
    void setDermaValue(std::int32_t v) override { log("setDermaValue " + std::to_string(v)); }
    void setSimilarityValue(std::int32_t v) override { log("setSimilarityValue " + std::to_string(v)); }
    void setBlendValue(std::int32_t v) override { log("setBlendValue " + std::to_string(v)); }
    void setReduceFlowValue(std::int32_t v) override { log("setReduceFlowValue " + std::to_string(v)); }
    void setBroderSmoothValue(std::int32_t v) override { log("setBroderSmoothValue " + std::to_string(v)); }
    void SetRevolve(bool enable, bool horizontal, bool vertical) override;
    void SetDoubleSidedMirror(bool on) override { log(std::string("SetDoubleSidedMirror ") + (on ? "1" : "0")); }
    void setMatEffectSource(std::int32_t source) override { log("setMatEffectSource " + std::to_string(source)); }
    void setTextInfo(const EffectTextInfo& info) override { log("setTextInfo " + info.text.toStdString()); }
    void setShowText(bool on) override { log(std::string("setShowText ") + (on ? "1" : "0")); }
    void addOverImage(const IdCallback& done, const EffectImageInfo& info, const QImage& picture,
                      bool animated) override;
    void modifyImageInfo(int id, const EffectImageInfo& info, const QImage& picture) override;
    void deleteOverImage(int id) override;

private:
    void log(const std::string& line);
    void run();

    // Guards the containers below together with hold_ and stop_; log takes it too, so do not call
    // log with it held.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::string> calls_;
    std::vector<EffectImageInfo> infos_;
    std::vector<QImage> pictures_;
    // Identifiers in use; deleteOverImage frees one, and the next answer may hand it out again.
    std::set<int> ids_;
    std::deque<std::function<void()>> work_;
    std::deque<std::function<void()>> held_;
    bool hold_ = false;
    bool answering_ = true;
    bool stop_ = false;
    // Kept last: the thread starts in the constructor and uses the members above, which must be
    // built by then.
    std::thread worker_;
};

// Runs posted handlers on the GUI thread and tells each one done.
class GuiPoster : public QObject {
    Q_OBJECT
public:
    void post(std::function<void()> handler);
signals:
    // Emitted after the handler has returned, so a test waiting for it sees its effects.
    void ran();
};
