/*
 * Runs an animation as one entry of the overlay list. Pictures from the host go to the receiver,
 * and each one that comes back through receive replaces the entry's picture; the first one adds
 * the entry. Stopping ends only the host, so the last picture stays over the frame until
 * removeOverlay.
 */
#include "src/overlays/FlashOverlayControl.h"

#include "platform/tracewell/Logger.h"

#include <atomic>
#include <string>

namespace {

const char* const kLogSource = "src\\FlashOverlayControl";

} // namespace

FlashOverlayControl::FlashOverlayControl(std::shared_ptr<OverlayList> overlays, FlashControlMaker maker)
    : overlays_(std::move(overlays))
    , maker_(std::move(maker))
{
}

void FlashOverlayControl::start(const QString& file, bool loop)
{
    // The old host is destroyed before the new one is built; assignment alone would keep both
    // alive for a moment.
    host_.reset();
    host_ = std::make_unique<FlashMgr>(maker_, receiver_);
    host_->setLoop(loop);
    // A failed start leaves an idle host until the next stop or start.
    lastResult_ = host_->start(file.toLocal8Bit().toStdString(), kMovieWidth, kMovieHeight);
    // Said once: every later start fails the same way, key after key.
    static std::atomic<bool> told {false};
    if (lastResult_ != OVFlashMgr::kStarted && !told.exchange(true))
        OV_LOG(ov::logger::kNotice, kLogSource, __LINE__,
            "animation overlay cannot play: " + std::string(lastResult_ == OVFlashMgr::kNotStarted
                    ? "the player did not start the movie"
                    : "no Flash player can be hosted on this system")
                + " (result " + std::to_string(lastResult_) + ")");
}

void FlashOverlayControl::stop()
{
    host_.reset();
}

void FlashOverlayControl::receive(const QImage& frame)
{
    if (frame.isNull() || !overlays_)
        return;
    // -1 means no entry yet. It is added without a picture because replacePicture fills it right
    // below.
    if (flashOverlayId_ == -1) {
        VideoDataProcess::ImageInfo info;
        info.fullFrame = true;
        info.lumaAlpha = false;
        info.keyTransparent = false;
        flashOverlayId_ = overlays_->add(info, QImage(), false);
    }
    overlays_->replacePicture(flashOverlayId_, frame);
}

void FlashOverlayControl::removeOverlay()
{
    if (overlays_)
        overlays_->remove(flashOverlayId_);
    flashOverlayId_ = -1;
}
