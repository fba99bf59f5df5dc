/*
 * Copies screen rectangles into ARGB32 buffers and reads the pointer's position and picture over
 * one X connection. grab() clips the rectangle to the screen and hands the visible part to
 * grabInto(), which reads it through a shared-memory image or, failing that, with a plain
 * XGetImage; convert() then writes the pixels out. ensureSharedImage() and releaseSharedImage()
 * own the shared image, which is kept between grabs. Requests that the server may refuse are sent
 * between beginTrap() and errorsSince().
 */
#include "platform/x11capture/ScreenGrabber.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>

namespace x11capture {

namespace {

// Counts the zero bits below the mask's lowest set bit: 0xff00 gives 8. An empty mask gives 0, as
// the loop would otherwise not end.
int maskShift(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Counts the set bits, which for a colour mask is the channel's width: 0xf800 gives 5.
int maskBits(unsigned long mask)
{
    int bits = 0;
    while (mask) {
        bits += mask & 1;
        mask >>= 1;
    }
    return bits;
}

// Brings one colour channel to the range 0 to 255. Wider channels drop their low bits, so 1023 of
// 10 bits becomes 1023 >> 2 = 255. Narrower ones are scaled so that full stays full: of 5 bits, 31
// becomes 255 and 16 becomes 16 * 255 / 31 = 131.
std::uint32_t channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    const unsigned long value = (pixel & mask) >> maskShift(mask);
    const int bits = maskBits(mask);
    return bits >= 8 ? static_cast<std::uint32_t>(value >> (bits - 8))
                     : static_cast<std::uint32_t>(value * 255 / ((1UL << bits) - 1));
}

// Copies an image read from the server into ARGB32 rows with alpha 255.
void convert(XImage* image, int width, int height, std::uint32_t* out, int outStride)
{
    // With this layout a pixel already has its channels in place and only needs its alpha set, so
    // rows are copied word by word. Other layouts take the slower path through XGetPixel, which
    // deals with depth and byte order.
    const bool plain32 = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
        && image->blue_mask == 0xff && image->byte_order == LSBFirst;
    for (int y = 0; y < height; ++y) {
        // outStride counts bytes, hence the step through a char pointer.
        auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(out) + std::size_t(y) * outStride);
        if (plain32) {
            const auto* src
                = reinterpret_cast<const std::uint32_t*>(image->data + std::size_t(y) * image->bytes_per_line);
            for (int x = 0; x < width; ++x)
                row[x] = src[x] | 0xff000000u;
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            row[x] = 0xff000000u | channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8
                | channel(p, image->blue_mask);
        }
    }
}

} // namespace

ScreenGrabber::ScreenGrabber()
{
    if (!connection_.isOpen())
        return;
    int major = 0, minor = 0;
    Bool pixmaps = False;
    // Tells only that the server has the extension. Whether it can attach our memory shows later,
    // in ensureSharedImage().
    shmAvailable_ = XShmQueryExtension(connection_.display())
        && XShmQueryVersion(connection_.display(), &major, &minor, &pixmaps);
}

ScreenGrabber::~ScreenGrabber()
{
    // Has to happen in this body: connection_ is destroyed after it, and detaching still needs the
    // display.
    releaseSharedImage();
}

bool ScreenGrabber::grab(int x, int y, int width, int height, std::uint32_t* out)
{
    if (!connection_.isOpen() || width <= 0 || height <= 0 || !out)
        return false;
    const int stride = width * 4;
    // Only the part on the screen can be read; the rest stays black.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + width, connection_.screenWidth());
    const int bottom = std::min(y + height, connection_.screenHeight());
    // A rectangle wholly off the screen is a success with a black picture, not a failure.
    if (left >= right || top >= bottom) {
        std::fill(out, out + std::size_t(width) * height, 0xff000000u);
        return true;
    }
    // Only a clipped grab needs the black fill; otherwise every pixel is overwritten.
    if (left != x || top != y || right != x + width || bottom != y + height)
        std::fill(out, out + std::size_t(width) * height, 0xff000000u);
    // Skips the rows and columns cut off at the top and left. For x = -10, y = 0 and width 100,
    // left is 0 and right 90, so writing starts 10 pixels into the row and covers 90.
    std::uint32_t* at = out + std::size_t(top - y) * width + (left - x);
    return grabInto(left, top, right - left, bottom - top, at, stride);
}

bool ScreenGrabber::grabInto(int x, int y, int width, int height, std::uint32_t* out, int outStride)
{
    Display* display = connection_.display();
    const Window root = connection_.root();
    if (shmAvailable_ && ensureSharedImage(width, height)) {
        // The shared image may be larger than this grab: read a sub-image
        // of the requested size by narrowing it for the call.
        // The server writes rows as long as the narrowed width needs, so the
        // stride goes with it.
        const int keptWidth = shmImage_->width;
        const int keptHeight = shmImage_->height;
        const int keptStride = shmImage_->bytes_per_line;
        const int pad = shmImage_->bitmap_pad;
        shmImage_->width = width;
        shmImage_->height = height;
        // Rounds the row up to the image's pad. At 16 bits per pixel, pad 32 and width 101, 1616
        // bits become 1632, which is 204 bytes.
        shmImage_->bytes_per_line = (width * shmImage_->bits_per_pixel + pad - 1) / pad * pad / 8;
        connection_.beginTrap();
        const Bool ok = XShmGetImage(display, root, shmImage_, x, y, AllPlanes);
        const bool failed = connection_.errorsSince();
        shmImage_->width = keptWidth;
        shmImage_->height = keptHeight;
        if (ok && !failed)
            convert(shmImage_, width, height, out, outStride);
        // Restored only after convert(), which steps through the rows by this narrowed stride;
        // with the kept one it would read them from the wrong places.
        shmImage_->bytes_per_line = keptStride;
        if (ok && !failed)
            return true;
        // Fall through to a plain read; a server that refuses shared images
        // once will keep refusing them.
        releaseSharedImage();
        shmAvailable_ = false;
    }
    connection_.beginTrap();
    XImage* image = XGetImage(display, root, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    // Asked before the null check, so that the trap is paired with its errorsSince() on either
    // path.
    const bool failed = connection_.errorsSince();
    if (!image)
        return false;
    if (!failed)
        convert(image, width, height, out, outStride);
    XDestroyImage(image);
    return !failed;
}

bool ScreenGrabber::ensureSharedImage(int width, int height)
{
    // The image is reused only if both sides fit. With 800 × 600 held, 640 × 480 reuses it, while
    // 640 × 700 replaces it with one of exactly that size.
    if (shmImage_ && width <= shmWidth_ && height <= shmHeight_)
        return true;
    releaseSharedImage();
    Display* display = connection_.display();
    const int screen = DefaultScreen(display);
    // On the heap because the image keeps a pointer to it; it must therefore outlive the image and
    // is deleted after it.
    auto* info = new XShmSegmentInfo {};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
        ZPixmap, nullptr, info, unsigned(width), unsigned(height));
    if (!image) {
        delete info;
        return false;
    }
    info->shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    if (info->shmid < 0) {
        XDestroyImage(image);
        delete info;
        return false;
    }
    info->shmaddr = image->data = static_cast<char*>(shmat(info->shmid, nullptr, 0));
    info->readOnly = False;
    connection_.beginTrap();
    // shmat reports failure as -1, not null. A refusal by the server comes as an X error, so the
    // return value of XShmAttach alone is not enough.
    const Bool attached = image->data != reinterpret_cast<char*>(-1) && XShmAttach(display, info);
    const bool failed = connection_.errorsSince();
    // Marked for removal at once: the segment goes away with its last
    // attachment even when this process ends abruptly.
    shmctl(info->shmid, IPC_RMID, nullptr);
    if (!attached || failed) {
        if (image->data != reinterpret_cast<char*>(-1))
            shmdt(info->shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        delete info;
        return false;
    }
    shmImage_ = image;
    shmInfo_ = info;
    shmWidth_ = width;
    shmHeight_ = height;
    return true;
}

// Does nothing without an image, so it can be called again at any time. The XSync makes the server
// handle the detach before our own mapping goes; the fields are then reset so that the next grab
// builds a new image.
void ScreenGrabber::releaseSharedImage()
{
    if (!shmImage_)
        return;
    auto* info = static_cast<XShmSegmentInfo*>(shmInfo_);
    XShmDetach(connection_.display(), info);
    XSync(connection_.display(), False);
    shmdt(info->shmaddr);
    shmImage_->data = nullptr;
    XDestroyImage(shmImage_);
    delete info;
    shmImage_ = nullptr;
    shmInfo_ = nullptr;
    shmWidth_ = shmHeight_ = 0;
}

bool ScreenGrabber::pointerPosition(int& x, int& y)
{
    if (!connection_.isOpen())
        return false;
    Window rootReturn = 0, child = 0;
    int winX = 0, winY = 0;
    unsigned int mask = 0;
    // False also when the pointer is on another screen of the display.
    return XQueryPointer(connection_.display(), connection_.root(), &rootReturn, &child, &x, &y, &winX, &winY, &mask);
}

bool ScreenGrabber::cursorPicture(CursorPicture& picture)
{
    if (!connection_.isOpen())
        return false;
    int event = 0, error = 0;
    if (!XFixesQueryExtension(connection_.display(), &event, &error))
        return false;
    XFixesCursorImage* image = XFixesGetCursorImage(connection_.display());
    if (!image)
        return false;
    // x and y are where the hot spot lies on the screen, so the picture's left edge is x - hotX: a
    // pointer at 500 with hotX 4 is drawn from 496.
    picture.x = image->x;
    picture.y = image->y;
    picture.hotX = image->xhot;
    picture.hotY = image->yhot;
    picture.width = image->width;
    picture.height = image->height;
    picture.pixels.resize(std::size_t(image->width) * image->height);
    // The server hands out 32 bits per pixel in unsigned longs.
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = static_cast<std::uint32_t>(image->pixels[i]);
    XFree(image);
    return true;
}

} // namespace x11capture
