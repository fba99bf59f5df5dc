/*
 * Runs the vcam-probe program as a child process against a camera registered for the test alone,
 * then checks its exit code, its output and the files it wrote. The fixture sets up a temporary
 * environment, loads the synthetic camera module and has it register itself, and each test then
 * calls the probe by its command line. The expected sizes and pixels come from that camera's
 * formats and pattern, so the two must change together.
 */
#include "tests/support/ChildProcess.h"
#include "platform/win32/ProfileFile.h"
#include "tests/support/TempXdgEnv.h"

#include <QImage>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

namespace {

using RegisterFn = int (*)();

// A private registry with the synthetic camera registered in it.
class ProbeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW makes an unresolved symbol fail here, where dlerror can name it, and not later
        // inside the registration.
        void* module = dlopen(SYNTHETIC_CAMERA, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto doRegister = reinterpret_cast<RegisterFn>(dlsym(module, "DllRegisterServer"));
        ASSERT_NE(doRegister, nullptr);
        ASSERT_EQ(doRegister(), 0);
    }
    int probe(const std::vector<std::string>& args, std::string* out)
    {
        return ChildProcess::run(VCAM_PROBE, args, out, std::chrono::seconds(60));
    }
    // As a member it is built before SetUp runs, so the registration already happens inside the
    // temporary environment.
    TempXdgEnv env;
};

} // namespace

TEST_F(ProbeFixture, ListsDevicesAndTheirTypes)
{
    std::string out;
    ASSERT_EQ(probe({"--list"}, &out), 0) << out;
    EXPECT_EQ(out, "Synthetic Camera\n");
    ASSERT_EQ(probe({"--device", "Synthetic Camera", "--types"}, &out), 0) << out;
    // The pin lists its current format first and then its two sizes, so 64x48 shows up twice. A
    // frame time of 333333 units of 100 ns gives 10000000 / 333333 = 30.00 fps.
    EXPECT_EQ(out, "0: RGB24 64x48 30.00 fps\n1: RGB24 64x48 30.00 fps\n2: RGB24 32x24 30.00 fps\n");
    ASSERT_EQ(probe({"--help"}, &out), 0);
    EXPECT_NE(out.find("--frames N"), std::string::npos);
}

TEST_F(ProbeFixture, DefaultsToTheCameraNamedInTheNameFile)
{
    const std::string ini = env.vantiroConfigDir() + "/filtername.ini";
    // Each byte of the path becomes one UTF-16 unit, which holds for an ASCII path.
    WritePrivateProfileStringW(
        u"filtername", u"name", u"Synthetic Camera", std::u16string(ini.begin(), ini.end()).c_str());
    std::string out;
    ASSERT_EQ(probe({"--types"}, &out), 0) << out;
    EXPECT_EQ(out.substr(0, 8), "0: RGB24");
}

TEST_F(ProbeFixture, WritesFramesInTheChosenFormat)
{
    const std::string dir = env.root() + "/frames";
    std::string out;
    ASSERT_EQ(
        probe({"--device", "Synthetic Camera", "--size", "32x24", "--format", "RGB32", "--frames", "3", "--out", dir},
            &out),
        0)
        << out;
    EXPECT_EQ(out.rfind("received 3 frames at ", 0), 0u) << out;
    // Pixel (5, 2) must have blue 5 * 4 = 20, green 2 * 4 = 8 and red 0, 10, 20 over the three
    // files. Had the bottom-up rows not been turned over, green would be 21 * 4 = 84.
    for (int i = 0; i < 3; ++i) {
        QImage frame(QString::fromStdString(dir + "/frame-000" + std::to_string(i) + ".png"));
        ASSERT_FALSE(frame.isNull());
        ASSERT_EQ(frame.size(), QSize(32, 24));
        // The pattern names the column in blue, the row from the top in green, the frame in red.
        EXPECT_EQ(frame.pixel(5, 2), qRgb(i * 10, 8, 20));
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/frame-0003.png"));

    struct Raw {
        const char* format;
        std::uintmax_t bytes;
    } raws[] = {{"RGB24", 32 * 24 * 3}, {"I420", 32 * 24 * 3 / 2}, {"RGB32", 64 * 48 * 4}};
    for (const Raw& raw : raws) {
        const std::string rawDir = env.root() + "/raw-" + raw.format;
        // The byte count picks the size: 64 * 48 * 4 = 12288 belongs to the RGB32 entry, while
        // 2304 and 1152 bytes are 32x24 frames.
        const char* size = raw.bytes == 64 * 48 * 4 ? "64x48" : "32x24";
        ASSERT_EQ(probe({"--device", "Synthetic Camera", "--size", size, "--format", raw.format, "--frames", "2",
                            "--out", rawDir, "--raw"},
                      &out),
            0)
            << out;
        EXPECT_EQ(std::filesystem::file_size(rawDir + "/frame-0001.raw"), raw.bytes) << raw.format;
    }
}

TEST_F(ProbeFixture, FailsWithOneLineForMissingDevicesAndRefusedFormats)
{
    std::string out;
    EXPECT_EQ(probe({"--device", "Nobody", "--types"}, &out), 1);
    EXPECT_EQ(out, "vcam-probe: no video input device named \"Nobody\"\n");
    // 100x100 is not among the camera's sizes, so its SetFormat refuses it; the probe must then
    // leave no output folder behind.
    EXPECT_EQ(probe({"--device", "Synthetic Camera", "--size", "100x100", "--format", "RGB24", "--frames", "1", "--out",
                        env.root() + "/none"},
                  &out),
        1);
    EXPECT_EQ(out.rfind("vcam-probe: the camera refused 100x100 RGB24", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_FALSE(std::filesystem::exists(env.root() + "/none"));
    EXPECT_EQ(probe({"--frames", "x"}, &out), 2);
}

TEST_F(ProbeFixture, KeepsTheBytesOfAnOutputFolderThatIsNotUtf8)
{
    // The bytes ff and fe cannot occur in UTF-8, and e9 lacks its continuation bytes, so a detour
    // through a decoded string would change the name. The characters '-' and 't' are no hex digits
    // and so end the escapes before them.
    const std::string dir = env.root() + "/frames-\xff\xfe-\xe9t\xe9";
    std::string out;
    ASSERT_EQ(probe({"--device", "Synthetic Camera", "--size", "32x24", "--format", "RGB32", "--frames", "2", "--out",
                        dir},
                  &out),
        0)
        << out;
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/frame-0000.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/frame-0001.png"));
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(env.root()))
        entries.push_back(entry.path().filename().string());
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "frames-\xff\xfe-\xe9t\xe9"), 1) << "no other folder made";
}
