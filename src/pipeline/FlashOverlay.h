#pragma once

#include <QImage>
#include <QString>

// The animation overlay fed by an external player.
class FlashOverlay {
public:
    virtual ~FlashOverlay() = default;
    virtual void start(const QString& file, bool loop) = 0;
    virtual void stop() = 0;
    virtual void receive(const QImage& frame) = 0;
};
