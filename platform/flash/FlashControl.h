#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What the host asks of it: to be drawn again.
class FlashSite {
public:
    virtual void invalidateRect() = 0;

protected:
    ~FlashSite() = default;
};

// An animation player control hosted without a window: it plays a movie and
// asks its site to redraw it whenever its picture changes; the host then has
// it draw into a 32-bit memory picture. The calls and their order follow the
// control the movies were made for. No such player exists on this system;
// tests provide one.
class FlashControl {
public:
    virtual ~FlashControl() = default;

    // Major version of the player.
    virtual int flashVersion() const = 0;
    // Connects the control's events and redraw requests to the site.
    virtual bool advise(FlashSite* site) = 0;
    virtual void unadvise() = 0;
    virtual void putWMode(const std::string& mode) = 0;
    virtual void putScale(const std::string& scale) = 0;
    virtual void putBackgroundColor(std::int32_t colour) = 0;
    virtual void putEmbedMovie(bool embed) = 0;
    // Shows the control (in place, windowless).
    virtual bool show() = 0;
    virtual bool loadMovie(std::int32_t layer, const std::string& path) = 0;
    virtual void rewind() = 0;
    virtual void putLoop(bool loop) = 0;
    virtual void play() = 0;
    // Draws the current picture with its transparency into width x height
    // 32-bit pixels (B, G, R, A; the first row is the top). False: no picture.
    virtual bool draw(std::uint8_t* bits, std::int32_t width, std::int32_t height) = 0;
    virtual void close() = 0;
};

// Makes a control; null when the player is not installed.
using FlashControlMaker = std::function<std::unique_ptr<FlashControl>()>;
