#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

// The face models and the face step that reshapes the frame in place.
class FaceShaper {
public:
    struct Settings {
        float eyes = 0;
        std::int32_t cheekbone = 0, cheeks = 0, chin = 0;
        bool eyesOn = false, cheekboneOn = false, cheeksOn = false, chinOn = false;
    };
    virtual ~FaceShaper() = default;
    virtual bool modelsLoaded() const = 0;
    virtual bool isLoading() const = 0;
    virtual void apply(QImage& frame, const Settings& settings) = 0;
};

// The overlay list: stickers, clocks, filter pictures and key backdrops.
class OverlayList {
public:
    virtual ~OverlayList() = default;
    virtual bool hasFacePendant() const = 0;
    virtual bool blendPresent() const = 0;
    // True once after the filter picture changed.
    virtual bool takeBlendChanged() = 0;
    // Null when no entry carries that role.
    virtual QImage renderMatBackground(const QSize& size) = 0;
    virtual QImage renderBlendImage(const QSize& size) = 0;
    // Draws every entry that belongs on top of the frame; without an effect
    // pass the filter picture is blended in here too.
    virtual void draw(QImage& frame, bool effectPassInUse) = 0;
};

// Caption and lyric lines drawn last onto the frame.
class TextOverlay {
public:
    virtual ~TextOverlay() = default;
    virtual bool isShown() const = 0;
    // clockMs is the lyric clock; captions ignore it.
    virtual void draw(QImage& frame, std::int64_t clockMs) = 0;
};

// The internal background video behind the colour key.
class BackgroundVideo {
public:
    virtual ~BackgroundVideo() = default;
    // Null while no frame has arrived.
    virtual QImage newestFrame() = 0;
};

// The animation overlay fed by an external player.
class FlashOverlay {
public:
    virtual ~FlashOverlay() = default;
    virtual void start(const QString& file, bool loop) = 0;
    virtual void stop() = 0;
    virtual void receive(const QImage& frame) = 0;
};
