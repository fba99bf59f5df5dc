// A new user starts the program, clicks the big open-camera button and sees
// the webcam's picture upright in the preview; a chat program that opens the
// virtual camera receives the same picture at the size it asks for, and so
// does a program that finds cameras through PipeWire, at every size and in
// every format the camera offers there. A chat program run from a terminal
// starts the program when it is not running, and the terminal's Ctrl+C
// leaves it running.
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/journeys/support/PipeWireCameraClient.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PrivatePipeWire.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The preview's place in the main screen, and the big button at its centre.
constexpr QPoint kPreview(6, 96);
constexpr QPoint kOpenCameraButton = kPreview + QPoint(229 + 91, 220 + 20);

// The fake webcam's picture (red above, blue below), at any size and shape
// the camera fits it to.
bool isWebcamPicture(const QImage& picture)
{
    const int w = picture.width(), h = picture.height();
    return !picture.isNull() && nearColour(picture.pixel(w / 2, h / 4), 220, 40, 40)
        && nearColour(picture.pixel(w / 2, h * 3 / 4), 40, 40, 220);
}

} // namespace

TEST(OpenTheCamera, TheWebcamShowsUprightInThePreviewAndInAChatProgram)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.clickScreen(kOpenCameraButton);

    // The fake webcam's 1280 x 720 picture (red above, blue below) is
    // letterboxed in the 640 x 480 preview.
    const JourneyDisplay& display = program.display();
    const QPoint upper = program.onScreen(kPreview + QPoint(320, 150));
    const QPoint lower = program.onScreen(kPreview + QPoint(320, 330));
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return nearColour(display.pixel(upper), 220, 40, 40) && nearColour(display.pixel(lower), 40, 40, 220); },
        30s))
        << program.output();
    program.keepScreenshot("open-the-camera");

    const std::string out = program.profile().root() + "/client";
    std::string log;
    ASSERT_EQ(program.runTool("vcam-probe", {"--size", "1280x720", "--format", "RGB32", "--frames", "10", "--out", out},
                  &log),
        0)
        << log;
    const QImage seen(QString::fromStdString(out + "/frame-0009.png"));
    ASSERT_EQ(seen.size(), QSize(1280, 720));
    EXPECT_TRUE(nearColour(seen.pixel(640, 180), 220, 40, 40));
    EXPECT_TRUE(nearColour(seen.pixel(640, 540), 40, 40, 220));
    EXPECT_TRUE(program.running()) << "the camera client leaves the program running";
}

TEST(OpenTheCamera, AProgramThatFindsCamerasThroughPipeWireGetsTheWebcamAtEverySizeAndFormatOffered)
{
    PrivatePipeWire graph;
    ASSERT_TRUE(graph.ready()) << graph.error();
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.clickScreen(kOpenCameraButton);
    const JourneyDisplay& display = program.display();
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            return nearColour(display.pixel(program.onScreen(kPreview + QPoint(320, 150))), 220, 40, 40)
                && nearColour(display.pixel(program.onScreen(kPreview + QPoint(320, 330))), 40, 40, 220);
        },
        30s))
        << program.output();

    std::optional<PipeWireCameraClient> camera;
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return (camera = PipeWireCameraClient::find(graph, "Vantiro")).has_value(); }, 30s))
        << graph.dump();
    // The client pin's 15 sizes, each in I420 and in BGRx.
    std::set<std::pair<int, int>> sizes;
    std::set<std::string> formats;
    for (const PipeWireCameraClient::Offer& offer : camera->offers()) {
        sizes.insert({offer.width, offer.height});
        formats.insert(offer.format);
    }
    EXPECT_EQ(camera->offers().size(), 30u);
    EXPECT_EQ(sizes.size(), 15u);
    EXPECT_EQ(formats, (std::set<std::string> {"BGRx", "I420"}));
    EXPECT_TRUE(sizes.count({1280, 720}) && sizes.count({1080, 1920}) && sizes.count({720, 405}));

    // The program asks for each in turn, as a user's programs would; the
    // engine changes its size for each, and the picture stays upright.
    const std::string folder = program.profile().root();
    for (const PipeWireCameraClient::Offer& offer : camera->offers()) {
        SCOPED_TRACE(offer.format + " " + std::to_string(offer.width) + "x" + std::to_string(offer.height));
        std::string log;
        const QImage seen = camera->picture(offer, folder, 3, &log);
        ASSERT_FALSE(seen.isNull()) << log;
        EXPECT_TRUE(isWebcamPicture(seen));
    }
    EXPECT_TRUE(program.running()) << "the PipeWire programs leave the program running";
}

namespace {

namespace fs = std::filesystem;

// A process's group and session, from /proc (0 when it is gone).
struct ProcessPlace {
    pid_t group = 0;
    pid_t session = 0;
    char state = 0;
};

ProcessPlace placeOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto name = stat.rfind(')');
    ProcessPlace place;
    if (name == std::string::npos)
        return place;
    pid_t parent = 0;
    std::istringstream(stat.substr(name + 1)) >> place.state >> parent >> place.group >> place.session;
    return place;
}

std::string streamOf(pid_t pid, int fd)
{
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error).string();
}

// The program a camera client started: the launcher's process that carries
// this journey's frame area in its environment. 0 when there is none.
pid_t programStartedBy(const JourneyProgram& program)
{
    std::error_code error;
    const fs::path launcher = fs::canonical(program.installRoot() + "/vantiro", error);
    const std::string mark = std::string("VANTIRO_SHM_NAME=") + std::getenv("VANTIRO_SHM_NAME");
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        if (fs::read_symlink(entry.path() / "exe", error) != launcher)
            continue;
        std::ifstream environ(entry.path() / "environ");
        for (std::string variable; std::getline(environ, variable, '\0');)
            if (variable == mark)
                return pid_t(std::stoi(name));
    }
    return 0;
}

// While it lives, the journey takes in the processes orphaned below it (the
// program, once the client that started it is gone), so that it can wait
// for their end; at its own end it ends the program it was given, whoever
// its parent is then.
class ProgramAdopter {
public:
    ProgramAdopter() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~ProgramAdopter()
    {
        if (pid_ > 0 && placeOf(pid_).state != 0 && placeOf(pid_).state != 'Z') {
            kill(pid_, SIGTERM);
            if (!ended(30s)) {
                kill(pid_, SIGKILL);
                ended(30s);
            }
        }
        reap();
        prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    void take(pid_t pid) { pid_ = pid; }
    // Waits for the program's end (by whatever ended it); false after the
    // bound.
    bool ended(std::chrono::milliseconds bound) const
    {
        const int fd = int(syscall(SYS_pidfd_open, pid_, 0));
        if (fd < 0)
            return errno == ESRCH;
        pollfd watched {fd, POLLIN, 0};
        const bool done = poll(&watched, 1, int(bound.count())) > 0;
        close(fd);
        return done;
    }
    // The program's exit status once it ended as this journey's orphan; -1
    // when it is not this journey's to reap or died from a signal.
    int reap()
    {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_)
            return -1;
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = 0;
};

} // namespace

// With the program not running, a chat program run from a terminal (a
// session of its own) opens the camera: the program starts, and runs on its
// own, in a session of its own with its standard streams on /dev/null
// (a pipe from the client ends with the client). Ctrl+C in that terminal
// (SIGINT to the client's process group) ends the client only: the program
// goes on, the user still opens the webcam in it, and it ends cleanly when
// asked to.
TEST(OpenTheCamera, AChatProgramRunFromATerminalStartsTheProgramWhichOutlivesItsCtrlC)
{
    JourneyProgram program;
    ProgramAdopter adopter;
    ChildProcess client;
    ASSERT_TRUE(client.start(program.versionDir() + "/vcam-probe",
        {"--device", "Vantiro", "--size", "320x240", "--format", "RGB24", "--frames", "100000", "--out",
            program.profile().root() + "/client"},
        /*ownSession=*/true));
    ASSERT_NE(program.waitForScreen().id, 0u) << client.output();
    const pid_t started = programStartedBy(program);
    ASSERT_GT(started, 0);
    adopter.take(started);
    program.keepScreenshot("started-by-a-camera-client");

    const ProcessPlace clients = placeOf(client.pid());
    const ProcessPlace programs = placeOf(started);
    ASSERT_EQ(clients.session, client.pid());
    EXPECT_EQ(programs.session, started) << "not a session of its own";
    EXPECT_NE(programs.group, clients.group);
    // The client's output and errors go to a file of the journey's.
    for (const int fd : {0, 1, 2})
        EXPECT_EQ(streamOf(started, fd), "/dev/null") << fd;
    for (const int fd : {1, 2})
        EXPECT_NE(streamOf(started, fd), streamOf(client.pid(), fd)) << fd;

    // Ctrl+C in the client's terminal.
    ASSERT_EQ(kill(-client.pid(), SIGINT), 0);
    client.wait(30s);
    EXPECT_EQ(client.termSignal(), SIGINT) << client.output();
    // The program goes on: the user opens the webcam in it after the Ctrl+C.
    program.clickScreen(kOpenCameraButton);
    const QPoint upper = program.onScreen(kPreview + QPoint(320, 150));
    EXPECT_TRUE(
        JourneyDisplay::waitUntil([&] { return nearColour(program.display().pixel(upper), 220, 40, 40); }, 30s));
    const ProcessPlace after = placeOf(started);
    EXPECT_TRUE(after.state != 0 && after.state != 'Z') << "the program ended with the client";
    EXPECT_EQ(program.log().find("asks the program to end"), std::string::npos) << program.log();

    // Asked to end, it ends cleanly.
    ASSERT_EQ(kill(started, SIGTERM), 0);
    ASSERT_TRUE(adopter.ended(30s));
    EXPECT_EQ(adopter.reap(), 0);
}

namespace {

// Whether the process holds `path` open.
bool holdsOpen(pid_t pid, const std::string& path)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code linkError;
        if (fs::read_symlink(entry.path(), linkError) == path)
            return true;
    }
    return false;
}

} // namespace

// A camera client that guards itself (SIGTERM, SIGINT and SIGHUP blocked, a
// file of its own open without close-on-exec) opens the camera: the program
// it starts holds nothing of the client's open, and a `kill` (a logout)
// still ends it through its own quit.
TEST(OpenTheCamera, AProgramStartedByAClientThatBlocksSignalsHoldsNothingOfItsAndEndsWhenKilled)
{
    JourneyProgram program;
    ProgramAdopter adopter;
    const std::string held = program.profile().root() + "/the-clients-file";
    writeWholeFile(held, "kept open by the client\n");
    ChildProcess client;
    ASSERT_TRUE(client.start(testBinaryDir() + "/signal-blocking-client",
        {held, program.versionDir() + "/vcam-probe", "--device", "Vantiro", "--size", "320x240", "--format", "RGB24",
            "--frames", "100000", "--out", program.profile().root() + "/client"}));
    ASSERT_NE(program.waitForScreen().id, 0u) << client.output();
    const pid_t started = programStartedBy(program);
    ASSERT_GT(started, 0);
    adopter.take(started);

    ASSERT_TRUE(holdsOpen(client.pid(), held)) << client.output();
    EXPECT_FALSE(holdsOpen(started, held)) << "the client's file is open in the program";
    const std::string clientsOutput = streamOf(client.pid(), 1);
    EXPECT_FALSE(holdsOpen(started, clientsOutput)) << clientsOutput;

    // The client goes (the way a client deaf to SIGTERM goes), and the
    // program is left to this journey; then a `kill` runs the program's
    // quit: its log says so, and it ends.
    ASSERT_TRUE(client.signal(SIGKILL));
    client.wait(30s);
    ASSERT_EQ(kill(started, SIGTERM), 0);
    ASSERT_TRUE(adopter.ended(60s)) << "the program did not end on SIGTERM";
    EXPECT_EQ(adopter.reap(), 0);
    EXPECT_EQ(JourneyProgram::occurrences(program.log(), "signal 15 asks the program to end"), 1) << program.log();
}
