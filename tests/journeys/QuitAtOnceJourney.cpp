// A user who starts the program and quits at once is not kept waiting, and
// a run without a face effect never reads the 100 MB face model at all.
#include "tests/journeys/support/JourneyProgram.h"

#include "ui/effects/store/EffectFilePaths.h"
#include "ui/effects/store/UsedEffectFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr QPoint kPreview(6, 96);
constexpr QPoint kOpenCameraButton = kPreview + QPoint(229 + 91, 220 + 20);
constexpr const char* kFaceModel = "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";

// What the user last applied: eye enlargement on or every face effect off.
bool storeFaceEffect(bool on)
{
    UsedEffectSettings used;
    used.face.EyesValue = on ? 60 : 0;
    used.face.UseEyes = on;
    const QString path = EffectFilePaths::localDataFile("usedEffect.xml");
    return QDir().mkpath(QFileInfo(path).absolutePath()) && UsedEffectFile::write(path, used);
}

bool openCamera(const JourneyProgram& program)
{
    program.clickScreen(kOpenCameraButton);
    const QPoint upper = program.onScreen(kPreview + QPoint(320, 150));
    return JourneyDisplay::waitUntil([&] { return nearColour(program.display().pixel(upper), 220, 40, 40); }, 60s);
}

// Bytes the process has read through read() and its kin so far.
long long bytesRead(int pid)
{
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value = -1;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return -1;
}

// How far the process has read into the face model; -1 while it has the
// file nowhere open.
long long modelPosition(int pid)
{
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fds, error)) {
        std::error_code linkError;
        if (fs::read_symlink(entry.path(), linkError) != kFaceModel)
            continue;
        std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + entry.path().filename().string());
        std::string key;
        long long value = 0;
        while (info >> key >> value) {
            if (key == "pos:")
                return value;
        }
    }
    return -1;
}

} // namespace

TEST(QuitAtOnce, TheFaceModelIsReadOnlyWhenAFaceEffectIsOn)
{
    std::error_code error;
    const auto modelBytes = static_cast<long long>(fs::file_size(kFaceModel, error));
    if (error)
        GTEST_SKIP() << "no face model installed here";
    for (const bool face : {false, true}) {
        SCOPED_TRACE(face ? "eyes enlarged" : "no face effect");
        JourneyProgram program;
        ASSERT_TRUE(storeFaceEffect(face));
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        ASSERT_TRUE(openCamera(program)) << program.output();
        // A chat program takes ten pictures: every one went through the
        // face step of the pipeline.
        std::string log;
        ASSERT_EQ(program.runTool("vcam-probe",
                      {"--size", "1280x720", "--format", "RGB32", "--frames", "10", "--out",
                          program.profile().root() + "/client"},
                      &log),
            0)
            << log;
        if (face) {
            EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return bytesRead(program.pid()) > modelBytes; }, 180s))
                << bytesRead(program.pid());
        } else {
            EXPECT_EQ(modelPosition(program.pid()), -1);
            EXPECT_LT(bytesRead(program.pid()), modelBytes / 2);
        }
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
    }
}

TEST(QuitAtOnce, AQuitWhileTheFaceModelLoadsDoesNotWaitForIt)
{
    std::error_code error;
    const auto modelBytes = static_cast<long long>(fs::file_size(kFaceModel, error));
    if (error)
        GTEST_SKIP() << "no face model installed here";
    JourneyProgram program;
    ASSERT_TRUE(storeFaceEffect(true));
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openCamera(program)) << program.output();
    // The first camera picture asks for the model; the user quits while it
    // is read.
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return modelPosition(program.pid()) >= 0; }, 120s));
    program.signal(SIGTERM);
    // Read to its end, the model would hold the quit for seconds; abandoned,
    // the reading stops where it was.
    long long furthest = 0;
    const int pid = program.pid();
    JourneyDisplay::waitUntil(
        [&] {
            furthest = std::max(furthest, modelPosition(pid));
            return kill(pid, 0) != 0 || modelPosition(pid) < 0;
        },
        60s);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
    EXPECT_LT(furthest, modelBytes * 9 / 10) << "of " << modelBytes;
}
