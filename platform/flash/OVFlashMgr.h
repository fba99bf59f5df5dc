#pragma once

#include "platform/flash/FlashControl.h"

#include <cstdint>
#include <memory>
#include <string>

// Hosts an animation player control without a window: starts its movie and
// draws it into a memory picture on each of its redraw requests, handing the
// picture to `onPicture`. One thread only (the one that starts it).
class OVFlashMgr : public FlashSite {
public:
    enum StartResult : int {
        kStarted = 1,
        kPlayerMissing = 2, // missing or older than version 10
        kCreateFailed = 3, // the control cannot be created
        kNotStarted = 4, // created, but the movie did not start
    };
    static constexpr int kLowestVersion = 10;

    // Without a maker the system's player is looked for; there is none here.
    explicit OVFlashMgr(FlashControlMaker maker = {});
    virtual ~OVFlashMgr();
    OVFlashMgr(const OVFlashMgr&) = delete;
    OVFlashMgr& operator=(const OVFlashMgr&) = delete;

    int start(const std::string& movie, std::int32_t width, std::int32_t height);
    void setLoop(bool loop) { loop_ = loop; }
    bool loop() const { return loop_; }

    // The control's redraw request: draws at once.
    void invalidateRect() override;

protected:
    // Each picture: width x height 32-bit pixels with alpha, top row first,
    // valid during the call only.
    virtual void onPicture(const std::uint8_t* bits, std::int32_t width, std::int32_t height);
    virtual bool beforeShow();
    virtual bool afterShow();

private:
    FlashControlMaker maker_;
    std::unique_ptr<FlashControl> control_;
    bool advised_ = false;
    bool loop_ = true;
    std::string movie_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};
