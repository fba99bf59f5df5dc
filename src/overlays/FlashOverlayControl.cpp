#include "src/overlays/FlashOverlayControl.h"

FlashOverlayControl::FlashOverlayControl(std::shared_ptr<OverlayList> overlays, FlashControlMaker maker)
    : overlays_(std::move(overlays))
    , maker_(std::move(maker))
{
}

void FlashOverlayControl::start(const QString& file, bool loop)
{
    host_.reset();
    host_ = std::make_unique<FlashMgr>(maker_, receiver_);
    host_->setLoop(loop);
    // A failed start leaves an idle host until the next stop or start.
    lastResult_ = host_->start(file.toLocal8Bit().toStdString(), kMovieWidth, kMovieHeight);
}

void FlashOverlayControl::stop()
{
    host_.reset();
}

void FlashOverlayControl::receive(const QImage& frame)
{
    if (frame.isNull() || !overlays_)
        return;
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
