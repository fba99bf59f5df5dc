#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>

// The animation overlay fed by an external player.
class FlashOverlay {
public:
    // Each picture of the player (width x height, 32 bits with alpha) on the
    // starting thread; valid during the call only.
    using PictureReceiver = std::function<void(const std::uint8_t*, std::int32_t, std::int32_t)>;

    virtual ~FlashOverlay() = default;
    virtual void setReceiver(PictureReceiver receiver) = 0;
    // Whether a player can be hosted here at all.
    virtual bool playable() const = 0;
    virtual void start(const QString& file, bool loop) = 0;
    virtual void stop() = 0;
    // Worker: the newest picture; then the removal of its overlay entry.
    virtual void receive(const QImage& frame) = 0;
    virtual void removeOverlay() = 0;
};
