/*
 * Plays a list of still pictures by time. Both loaders replace the frames, add up the delays and
 * take the start time last, so decoding does not use up playing time. draw maps the elapsed time
 * to one frame and lets that frame do the scaling and transparency, with its own cache.
 */
#include "src/overlays/MyAnimationImage.h"

#include "src/overlays/PendantConfig.h"

MyAnimationImage::MyAnimationImage(Ticks ticks)
    : ticks_(std::move(ticks))
{
    if (!ticks_)
        ticks_ = &MyImageElement::tickCount;
}

bool MyAnimationImage::load(QImageReader& reader)
{
    frames_.clear();
    totalMs_ = 0;
    const int count = reader.imageCount();
    while (reader.canRead() && int(frames_.size()) < count) {
        const QImage picture = reader.read();
        if (picture.isNull()) {
            frames_.clear();
            return false;
        }
        // Asked after the read, so it is the delay of the picture just read. Negative delays count
        // as 0.
        const std::int32_t delay = std::max(0, reader.nextImageDelay());
        totalMs_ += delay;
        frames_.push_back(Frame {std::make_unique<MyStaticImage>(picture), delay});
    }
    startMs_ = ticks_();
    return !frames_.empty();
}

bool MyAnimationImage::loadStrip(const QImage& strip, const std::vector<std::int32_t>& delays)
{
    frames_.clear();
    totalMs_ = 0;
    const int n = static_cast<int>(delays.size());
    if (strip.isNull() || n == 0)
        return false;
    for (int i = 0; i < n; ++i) {
        const QImage part = strip.copy(PendantConfig::frameRect(i, n, strip.width(), strip.height()));
        if (part.isNull()) {
            frames_.clear();
            return false;
        }
        const std::int32_t delay = std::max(0, delays[std::size_t(i)]);
        totalMs_ += delay;
        frames_.push_back(Frame {std::make_unique<MyStaticImage>(part), delay});
    }
    startMs_ = ticks_();
    return true;
}

const QImage* MyAnimationImage::draw(bool& firstCycle, std::int32_t width, std::int32_t height, bool lumaAlpha,
    bool keyTransparent, const QColor& keyColor, bool coverFit, bool scaleOnly, std::int32_t clockKind)
{
    if (frames_.empty() || totalMs_ <= 0)
        return nullptr;
    const std::int64_t elapsed = ticks_() - startMs_;
    firstCycle = elapsed <= totalMs_;
    // The second modulo keeps t in 0 to totalMs_ - 1 even if the clock is behind the start. With
    // delays 100 and 200, an elapsed 450 gives 150 and -50 gives 250.
    const std::int64_t t = ((elapsed % totalMs_) + totalMs_) % totalMs_;
    std::int64_t sum = 0;
    for (Frame& f : frames_) {
        sum += f.delayMs;
        // The first frame whose end reaches t wins: with delays 100 and 200, t = 100 is still
        // frame 0 and t = 101 is frame 1.
        if (sum >= t) {
            // The frame's own flag is not the animation's.
            bool ignored = false;
            return f.picture->draw(
                ignored, width, height, lumaAlpha, keyTransparent, keyColor, coverFit, scaleOnly, clockKind);
        }
    }
    return nullptr;
}
