#pragma once

#include "platform/flash/FlashControl.h"
#include "src/overlays/FlashMgr.h"
#include "src/pipeline/FlashOverlay.h"
#include "src/pipeline/OverlayList.h"

#include <memory>

// An animation laid over the whole frame: the host runs on the thread that
// starts it and hands each picture, as a copy, to the receiver (which posts
// it to the worker); on the worker the newest picture replaces the picture
// of one full-frame overlay entry.
class FlashOverlayControl : public FlashOverlay {
public:
    static constexpr std::int32_t kMovieWidth = 320;
    static constexpr std::int32_t kMovieHeight = 240;

    explicit FlashOverlayControl(std::shared_ptr<OverlayList> overlays, FlashControlMaker maker = {});

    // Set before the first start.
    void setReceiver(PictureReceiver receiver) override { receiver_ = std::move(receiver); }
    // Without a maker no player can be made (the system has none).
    bool playable() const override { return static_cast<bool>(maker_); }

    // Starting thread.
    void start(const QString& file, bool loop) override;
    void stop() override;
    int lastStartResult() const { return lastResult_; }
    bool hostRunning() const { return host_ != nullptr; }

    // Worker.
    void receive(const QImage& frame) override;
    void removeOverlay() override;
    std::int32_t flashOverlayId() const { return flashOverlayId_; }

private:
    std::shared_ptr<OverlayList> overlays_;
    FlashControlMaker maker_;
    FlashMgr::Receiver receiver_;
    std::unique_ptr<FlashMgr> host_;
    int lastResult_ = 0;
    std::int32_t flashOverlayId_ = -1;
};
