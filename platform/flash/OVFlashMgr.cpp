/*
 * Starts a player control and turns its redraw requests into pixel buffers. start creates the
 * control and checks its version, then connects and configures it, shows it, and loads and plays
 * the movie. From then on the control drives the work: each invalidateRect draws a picture and
 * passes it to onPicture, which does nothing unless a subclass overrides it.
 */
#include "platform/flash/OVFlashMgr.h"

#include <vector>

OVFlashMgr::OVFlashMgr(FlashControlMaker maker)
    : maker_(std::move(maker))
{
}

OVFlashMgr::~OVFlashMgr()
{
    if (control_) {
        if (advised_)
            control_->unadvise();
        control_->close();
        control_.reset();
    }
}

int OVFlashMgr::start(const std::string& movie, std::int32_t width, std::int32_t height)
{
    control_ = maker_ ? maker_() : nullptr;
    if (!control_)
        return kCreateFailed;
    if (control_->flashVersion() < kLowestVersion) {
        control_.reset();
        return kPlayerMissing;
    }
    // Stored before the control is connected, since invalidateRect needs the size and afterShow
    // the path.
    movie_ = movie;
    width_ = width;
    height_ = height;
    if (!beforeShow() || !control_->show() || !afterShow())
        return kNotStarted;
    return kStarted;
}

bool OVFlashMgr::beforeShow()
{
    if (!control_->advise(this))
        return false;
    advised_ = true;
    control_->putWMode("transparent");
    control_->putScale("showAll");
    control_->putBackgroundColor(0);
    control_->putEmbedMovie(false);
    return true;
}

bool OVFlashMgr::afterShow()
{
    control_->putEmbedMovie(true);
    if (!control_->loadMovie(0, movie_))
        return false;
    control_->rewind();
    if (!loop_)
        control_->putLoop(false);
    control_->play();
    return true;
}

void OVFlashMgr::invalidateRect()
{
    if (!control_ || width_ <= 0 || height_ <= 0)
        return;
    // Always 32 bits per pixel, whatever the display's depth: the receiver
    // reads four bytes per pixel.
    std::vector<std::uint8_t> bits(std::size_t(width_) * std::size_t(height_) * 4, 0);
    // A failed draw delivers nothing; the buffer is freed on return.
    if (control_->draw(bits.data(), width_, height_))
        onPicture(bits.data(), width_, height_);
}

void OVFlashMgr::onPicture(const std::uint8_t*, std::int32_t, std::int32_t) { }
