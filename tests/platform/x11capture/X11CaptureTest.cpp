/*
 * Checks screen grabbing and window lookup against a real X display. Each test puts up a
 * PaintedWindow at a known place and colours, then asks ScreenGrabber for pixels or WindowFinder
 * for windows and compares with the known geometry. The window has a display connection of its
 * own, so its changes are synchronised with the server before anything else looks at them. A
 * display must be reachable, or the tests fail at their first check.
 */
#include "platform/x11capture/ScreenGrabber.h"
#include "platform/x11capture/WindowFinder.h"

#include <gtest/gtest.h>

// After the test framework: Xlib's macros (None, Bool, Status) clash with
// names in its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <string>
#include <vector>

using namespace x11capture;

namespace {

// A plain X window painted in two colours: red on top, blue below. Override
// redirect keeps a window manager from moving or framing it.
class PaintedWindow {
public:
    // Without a display the constructor returns early and leaves the window at 0, so tests check
    // ok() before using the object.
    PaintedWindow(int x, int y, int w, int h, const std::string& title)
        : x_(x)
        , y_(y)
        , w_(w)
        , h_(h)
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return;
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
        window_ = XCreateWindow(display_, DefaultRootWindow(display_), x, y, unsigned(w), unsigned(h), 0,
            CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XStoreName(display_, window_, title.c_str());
        XMapRaised(display_, window_);
        // The server must have mapped the window before it is painted, as drawing into an unmapped
        // window is lost.
        XSync(display_, False);
        paint();
    }
    ~PaintedWindow()
    {
        if (!display_)
            return;
        destroy();
        XCloseDisplay(display_);
    }
    // Splits at h / 2: a height of 40 gives red rows 0 to 19 and blue rows 20 to 39; an odd height
    // gives blue the extra row. The colour values assume a visual with eight bits each of red,
    // green and blue.
    void paint()
    {
        GC gc = XCreateGC(display_, window_, 0, nullptr);
        XSetForeground(display_, gc, 0xff0000);
        XFillRectangle(display_, window_, gc, 0, 0, unsigned(w_), unsigned(h_ / 2));
        XSetForeground(display_, gc, 0x0000ff);
        XFillRectangle(display_, window_, gc, 0, h_ / 2, unsigned(w_), unsigned(h_ - h_ / 2));
        XFreeGC(display_, gc);
        XSync(display_, False);
    }
    // May be called more than once: the id is cleared, so the destructor does not destroy the
    // window again. A test that needs the id afterwards must save it first.
    void destroy()
    {
        if (window_) {
            XDestroyWindow(display_, window_);
            XSync(display_, False);
            window_ = 0;
        }
    }
    bool ok() const { return display_ != nullptr; }
    WindowId id() const { return window_; }
    // A child control filling the window's top-left corner.
    WindowId addChild()
    {
        const Window child = XCreateSimpleWindow(display_, window_, 0, 0, 10, 10, 0, 0, 0x00ff00);
        XMapWindow(display_, child);
        XSync(display_, False);
        return child;
    }

private:
    Display* display_ = nullptr;
    Window window_ = 0;
    int x_, y_, w_, h_;
};

// Pixels lie row by row without padding: x 63, y 19 at width 64 is index 19 * 64 + 63 = 1279. The
// caller keeps x and y in range.
std::uint32_t pixelAt(const std::vector<std::uint32_t>& pixels, int width, int x, int y)
{
    return pixels[std::size_t(y) * width + x];
}

} // namespace

TEST(X11Capture, GrabReadsWhatIsOnTheScreenTopRowFirst)
{
    PaintedWindow window(40, 50, 64, 40, "grab-target");
    ASSERT_TRUE(window.ok());
    ScreenGrabber grabber;
    ASSERT_TRUE(grabber.isOpen());
    std::vector<std::uint32_t> pixels(64 * 40);
    ASSERT_TRUE(grabber.grab(40, 50, 64, 40, pixels.data()));
    // Pixels come as alpha, red, green, blue from the high byte down, with alpha always full here.
    EXPECT_EQ(pixelAt(pixels, 64, 0, 0), 0xffff0000u);
    EXPECT_EQ(pixelAt(pixels, 64, 63, 19), 0xffff0000u);
    EXPECT_EQ(pixelAt(pixels, 64, 0, 20), 0xff0000ffu);
    EXPECT_EQ(pixelAt(pixels, 64, 63, 39), 0xff0000ffu);
    // A second, smaller grab reuses the shared image and reads the right part.
    std::vector<std::uint32_t> small(8 * 4);
    // Starts at column 20, row 18 of the window, so its four rows are 18 to 21: two red, then two
    // blue.
    ASSERT_TRUE(grabber.grab(60, 68, 8, 4, small.data()));
    EXPECT_EQ(pixelAt(small, 8, 0, 0), 0xffff0000u);
    EXPECT_EQ(pixelAt(small, 8, 7, 3), 0xff0000ffu);
}

TEST(X11Capture, PartsOutsideTheScreenComeOutBlack)
{
    PaintedWindow window(0, 0, 16, 16, "corner");
    ASSERT_TRUE(window.ok());
    ScreenGrabber grabber;
    const int w = grabber.connection().screenWidth();
    // The filler is neither black nor a window colour, so a pixel the grab left untouched would
    // show.
    std::vector<std::uint32_t> pixels(20 * 20, 0x12345678u);
    // Starting at -4 puts the screen's corner at index 4, 4 of the result; what lies before it is
    // off the screen.
    ASSERT_TRUE(grabber.grab(-4, -4, 20, 20, pixels.data()));
    EXPECT_EQ(pixelAt(pixels, 20, 0, 0), 0xff000000u);
    EXPECT_EQ(pixelAt(pixels, 20, 4, 4), 0xffff0000u);
    std::vector<std::uint32_t> beyond(10 * 10, 0x12345678u);
    ASSERT_TRUE(grabber.grab(w + 5, 0, 10, 10, beyond.data()));
    EXPECT_EQ(beyond[0], 0xff000000u);
    // An empty width is refused, unlike an area that is merely off the screen.
    EXPECT_FALSE(grabber.grab(0, 0, 0, 10, pixels.data()));
}

TEST(X11Capture, WindowListNamesTheWindowAndItsClientArea)
{
    // The process id keeps the title apart from a window of another test run on the same display.
    const std::string title = "list-target-" + std::to_string(getpid());
    PaintedWindow window(120, 130, 50, 30, title);
    ASSERT_TRUE(window.ok());
    WindowFinder finder;
    bool found = false;
    for (const WindowEntry& entry : finder.topLevelWindows()) {
        if (entry.title != title)
            continue;
        found = true;
        EXPECT_EQ(entry.window, window.id());
        // Right and bottom are inclusive: 120 + 50 - 1 = 169 and 130 + 30 - 1 = 159.
        EXPECT_EQ(entry.client, (ScreenRect {120, 130, 169, 159}));
    }
    EXPECT_TRUE(found);
    // The third argument is a window to pass over; 0 passes over none.
    EXPECT_EQ(finder.windowAt(125, 135, 0), window.id());
    EXPECT_NE(finder.windowAt(125, 135, window.id()), window.id());
    EXPECT_EQ(finder.topLevelOf(window.id()), window.id());
    // A point over a child control names the top-level window.
    const WindowId child = window.addChild();
    // The child covers x 120 to 129 and y 130 to 139, so this point lies on it.
    EXPECT_EQ(finder.windowAt(122, 132, 0), window.id());
    EXPECT_EQ(finder.topLevelOf(child), window.id());
}

TEST(X11Capture, AClosedWindowAnswersNoInsteadOfEndingTheProcess)
{
    PaintedWindow window(200, 200, 20, 20, "closing");
    ASSERT_TRUE(window.ok());
    const WindowId id = window.id();
    WindowFinder finder;
    ScreenRect rect;
    ASSERT_TRUE(finder.clientRect(id, rect));
    window.destroy();
    // Xlib's default handler ends the process on an error such as a bad window id, so each query
    // on the stale id must deal with that error itself.
    EXPECT_FALSE(finder.exists(id));
    EXPECT_FALSE(finder.clientRect(id, rect));
    EXPECT_EQ(finder.title(id), "");
    EXPECT_EQ(finder.topLevelOf(id), 0u);
    EXPECT_NE(finder.windowAt(205, 205, 0), id);
}
