#pragma once

#include "platform/x11capture/X11Connection.h"

#include <cstdint>
#include <vector>

struct _XImage;

namespace x11capture {

// The pointer's look at one moment: its picture in premultiplied ARGB (as the server gives it),
// the hot spot inside it and where the pointer is on the screen.
struct CursorPicture {
    int x = 0;
    int y = 0;
    int hotX = 0;
    int hotY = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Reads rectangles of the screen (the root window, so windows lying over a
// target are in the picture, as the user sees it). Uses one shared-memory
// image that is kept while grabs fit in it, and plain image reads when the
// server offers no shared memory.
class ScreenGrabber {
public:
    ScreenGrabber();
    ~ScreenGrabber();
    ScreenGrabber(const ScreenGrabber&) = delete;
    ScreenGrabber& operator=(const ScreenGrabber&) = delete;

    bool isOpen() const { return connection_.isOpen(); }
    X11Connection& connection() { return connection_; }

    // Fills width × height pixels of ARGB32 (alpha 255), top row first, row
    // stride width × 4 bytes, from the screen at (x, y). The parts of the
    // rectangle outside the screen come out black. False when nothing could
    // be read (no display, empty size).
    bool grab(int x, int y, int width, int height, std::uint32_t* out);

    bool pointerPosition(int& x, int& y);
    // The current pointer picture; false when the server cannot give it.
    bool cursorPicture(CursorPicture& picture);

private:
    bool grabInto(int x, int y, int width, int height, std::uint32_t* out, int outStride);
    bool ensureSharedImage(int width, int height);
    void releaseSharedImage();

    X11Connection connection_;
    bool shmAvailable_ = false;
    _XImage* shmImage_ = nullptr;
    void* shmInfo_ = nullptr;
    int shmWidth_ = 0;
    int shmHeight_ = 0;
};

} // namespace x11capture
