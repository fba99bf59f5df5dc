// The program as the user starts it: through the launcher, on a display of
// its own, with the fake V4L2 camera. A click on the big open-camera button
// puts the camera's picture upright into the preview, and a camera client in
// another process receives the same picture.
#include "tests/support/ChildProcess.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/TempXdgEnv.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

// Last: X11 defines names (None, Status, CursorShape) that Qt and gtest use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A bound only, so that a broken start cannot hang the run: generous, since
// a whole program starts and a camera opens on a machine that may be busy.
constexpr auto kBound = 120s;

struct Rgb {
    int r, g, b;
};

bool near(const Rgb& c, int r, int g, int b)
{
    return std::abs(c.r - r) <= 40 && std::abs(c.g - g) <= 40 && std::abs(c.b - b) <= 40;
}

// The shown main camera screen: the top-level window titled with the product
// name and of the screen's size (the hidden main window carries the title too).
Window findMainScreen(Display* display)
{
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name && std::string(name) == "Vantiro"
            && XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && attributes.width == 1112 && attributes.height == 682)
            found = children[i];
        if (name)
            XFree(name);
    }
    if (children)
        XFree(children);
    return found;
}

QPoint windowOrigin(Display* display, Window window)
{
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return QPoint(x, y);
}

Rgb pixelAt(Display* display, const QPoint& at)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), at.x(), at.y(), 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return {0, 0, 0};
    const unsigned long p = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
}

void click(Display* display, const QPoint& at)
{
    XTestFakeMotionEvent(display, -1, at.x(), at.y(), 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
}

} // namespace

TEST(ProgramPreview, OpenCameraShowsTheLivePictureUprightAndAClientReceivesIt)
{
    setenv("VANTIRO_V4L2_FAKE", "Desk Cam=YUYV 1280x720@30", 1);
    TempXdgEnv env;
    const std::string shm = "vantiro-program-preview-" + std::to_string(getpid());
    setenv("VANTIRO_SHM_NAME", shm.c_str(), 1);
    const std::string versionDir = VANTIRO_VERSION_DIR;
    ASSERT_EQ(ChildProcess::run(versionDir + "/regsvr", {"/s", versionDir + "/libSorvex.so"}), 0);

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    ChildProcess program;
    ASSERT_TRUE(program.start(VANTIRO_INSTALL_ROOT "/vantiro", {}));

    // The screen shows once the program has started its engine.
    Window screen = 0;
    for (const auto end = Clock::now() + kBound; !screen && Clock::now() < end && program.running(); usleep(50 * 1000))
        screen = findMainScreen(display);
    ASSERT_NE(screen, 0u) << program.output();
    const QPoint origin = windowOrigin(display, screen);
    // The preview lies at (6, 96) in the window; the big button at its centre.
    const QPoint preview = origin + QPoint(6, 96);
    click(display, preview + QPoint(229 + 91, 220 + 20));

    // The 1280 x 720 picture is letterboxed in the 640 x 480 preview: red
    // above and blue below its middle, as the camera shows it.
    const QPoint upper = preview + QPoint(320, 150);
    const QPoint lower = preview + QPoint(320, 330);
    bool upright = false;
    for (const auto end = Clock::now() + kBound; !upright && Clock::now() < end; usleep(50 * 1000))
        upright = near(pixelAt(display, upper), 220, 40, 40) && near(pixelAt(display, lower), 40, 40, 220);
    EXPECT_TRUE(upright) << program.output();

    const std::string out = env.root() + "/client";
    std::string log;
    EXPECT_EQ(ChildProcess::run(versionDir + "/vcam-probe",
                  {"--size", "1280x720", "--format", "RGB32", "--frames", "10", "--out", out}, &log),
        0)
        << log;
    const QImage seen(QString::fromStdString(out + "/frame-0009.png"));
    ASSERT_EQ(seen.size(), QSize(1280, 720));
    EXPECT_TRUE(
        near({qRed(seen.pixel(640, 180)), qGreen(seen.pixel(640, 180)), qBlue(seen.pixel(640, 180))}, 220, 40, 40));
    EXPECT_TRUE(
        near({qRed(seen.pixel(640, 540)), qGreen(seen.pixel(640, 540)), qBlue(seen.pixel(640, 540))}, 40, 40, 220));

    XCloseDisplay(display);
    shm_unlink(("/" + shm).c_str());
}

int main(int argc, char** argv)
{
    runOnOwnDisplay(argc, argv, VANTIRO_OWN_DISPLAY_SCRIPT);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
