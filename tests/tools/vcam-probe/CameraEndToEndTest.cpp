/*
 * Runs the probe program as a child process against a filter module registered for each test, and
 * checks its text output or the PNG pictures it saves. The fixture names the shared area, copies
 * the module and registers it before a test body starts; grab() then turns one probe run into one
 * image. Pictures are compared with the splash resource when nothing writes frames, or with the
 * two colours of a separate writer process when one does.
 */
#include "tests/support/ChildProcess.h"
#include "tests/support/TempXdgEnv.h"

#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The virtual camera registered in a private registry and shared area. The
// module is copied into a folder with no launcher beside it, so connecting
// starts nothing.
class CameraFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side apart, and the counter
        // separates tests within one process: process 4242 uses names ending in 4242-0, then
        // 4242-1.
        static std::atomic<int> counter {0};
        shmName_ = "vantiro-probe-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        setenv("VANTIRO_SHM_NAME", shmName_.c_str(), 1);
        fs::create_directories(env.root() + "/camera/version");
        module_ = env.root() + "/camera/version/libSorvex.so";
        fs::copy_file(SORVEX_MODULE, module_);
        std::string out;
        // A fatal failure here makes gtest skip the test body, so no test runs against an
        // unregistered module; TearDown still runs.
        ASSERT_EQ(ChildProcess::run(REGSVR, {"/s", module_}, &out), 0) << out;
    }
    void TearDown() override { unsetenv("VANTIRO_SHM_NAME"); }

    // Gives a null image when the probe exits with an error or the PNG can't be loaded; out then
    // holds the probe's output for the failure message. The folder name carries size and format,
    // so a picture from an earlier grab in the same test is not mistaken for this one.
    QImage grab(int width, int height, const char* format, std::string* out)
    {
        const std::string dir = env.root() + "/frames-" + std::to_string(width) + "x" + std::to_string(height) + format;
        const int status = ChildProcess::run(VCAM_PROBE,
            {"--size", std::to_string(width) + "x" + std::to_string(height), "--format", format, "--frames", "2",
                "--out", dir},
            out);
        if (status != 0)
            return {};
        return QImage(QString::fromStdString(dir + "/frame-0001.png"));
    }

    TempXdgEnv env;
    std::string shmName_;
    std::string module_;
};

// Mean absolute channel difference of two pictures of one size.
double difference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // Red off by 12 everywhere, with the other channels equal, gives 12 / 3 = 4.
    return sum / (3.0 * a.width() * a.height());
}

// The splash resource: a bitmap info header and 24-bit rows, stored so that
// the first row in memory is the top of the picture as clients show it.
QImage uprightSplash(const char* path)
{
    const std::string bytes = readWholeFile(path);
    if (bytes.size() < 40)
        return {};
    std::int32_t width = 0, height = 0;
    std::memcpy(&width, bytes.data() + 4, 4);
    std::memcpy(&height, bytes.data() + 8, 4);
    // Rows are padded to a multiple of 4 bytes: 2 pixels take 6 bytes, stored as 8.
    const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    // The signs are tested first, so a negative size, which would wrap in the unsigned stride,
    // never reaches the multiplication.
    if (width <= 0 || height <= 0 || bytes.size() < 40 + stride * height)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(bytes.data()) + 40 + stride * y;
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]));
    }
    return image;
}

// Judges each channel by itself and ignores alpha. The limit is inclusive, so a tolerance of 0
// demands an exact match.
bool near(QRgb pixel, int r, int g, int b, int tolerance)
{
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance
        && std::abs(qBlue(pixel) - b) <= tolerance;
}

} // namespace

TEST_F(CameraFixture, ListsTheCameraUnderItsName)
{
    std::string out;
    ASSERT_EQ(ChildProcess::run(VCAM_PROBE, {"--list"}, &out), 0) << out;
    EXPECT_EQ(out, "Vantiro\n");
    ASSERT_EQ(ChildProcess::run(VCAM_PROBE, {"--types"}, &out), 0) << out;
    // Only the first type is pinned by its text; the others count merely as lines.
    EXPECT_EQ(out.substr(0, out.find('\n')), "0: RGB24 640x480 30.00 fps");
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 16);
}

TEST_F(CameraFixture, WithoutTheEngineTheSplashPicturesArrive)
{
    struct Case {
        int width, height;
        const char* splash;
    } cases[] = {{640, 480, SPLASH_LANDSCAPE}, {360, 640, SPLASH_PORTRAIT}};
    for (const Case& c : cases) {
        std::string out;
        const QImage frame = grab(c.width, c.height, "RGB24", &out);
        ASSERT_FALSE(frame.isNull()) << out;
        ASSERT_EQ(frame.size(), QSize(c.width, c.height));
        const QImage upright = uprightSplash(c.splash);
        // Also stops on an unreadable splash, whose null image has size 0x0, before difference()
        // reads both pictures at the same coordinates.
        ASSERT_EQ(upright.size(), frame.size());
        EXPECT_LT(difference(frame, upright), 4.0) << c.width << "x" << c.height;
        // The upside-down splash must be clearly worse. Without this, a picture that looks much
        // the same either way up would pass and prove nothing about orientation.
        EXPECT_GT(difference(frame, upright.mirrored(false, true)), 8.0) << c.width << "x" << c.height;
    }
}

TEST_F(CameraFixture, EngineFramesArriveAtEverySizeAndFormat)
{
    // The writer runs until the test ends it (its destructor), however long
    // the grabs take on a busy machine.
    ChildProcess writer;
    ASSERT_TRUE(writer.start(FRAME_WRITER, {}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The writer prints this word only after handing over its first frame, so the grabs below
    // don't begin before one was sent. The deadline keeps a writer that fails early from hanging
    // the test.
    while (writer.output().find("writing") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(writer.output().find("writing"), std::string::npos) << writer.output();

    const QSize sizes[] = {{1024, 768}, {800, 600}, {640, 480}, {320, 240}, {480, 360}, {400, 300}, {720, 405},
        {720, 1280}, {360, 640}, {540, 960}, {1080, 1920}, {1280, 720}, {1920, 1080}, {640, 360}, {1024, 576}};
    for (const char* format : {"RGB32", "RGB24", "I420"}) {
        // I420 travels through studio-range YUV and back.
        const int tolerance = std::string(format) == "I420" ? 6 : 0;
        for (const QSize& size : sizes) {
            std::string out;
            const QImage frame = grab(size.width(), size.height(), format, &out);
            ASSERT_FALSE(frame.isNull()) << format << " " << size.width() << "x" << size.height() << ": " << out;
            ASSERT_EQ(frame.size(), size);
            // The sample points lie far from the colour border at half height, where scaling could
            // blend the two. At 360x640 they are rows 80 and 560: a 4:3 picture fitted to that
            // width would cover only rows 185 to 454, so the frame has to fill the height to pass.
            const int x = size.width() / 2;
            EXPECT_TRUE(near(frame.pixel(x, size.height() / 8), 200, 40, 60, tolerance))
                << format << " " << size.width() << "x" << size.height() << " top " << std::hex
                << frame.pixel(x, size.height() / 8);
            EXPECT_TRUE(near(frame.pixel(x, size.height() * 7 / 8), 30, 180, 90, tolerance))
                << format << " " << size.width() << "x" << size.height() << " bottom " << std::hex
                << frame.pixel(x, size.height() * 7 / 8);
        }
    }
}
