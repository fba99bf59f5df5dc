/*
 * Prepares the environment of one launcher run, drives the launcher as a child process and looks
 * for its windows on the display. The constructor sets process-wide variables before regsvr or the
 * launcher runs, so that both children see them, and the destructor takes them back. Each start()
 * replaces the child and first saves what the old one printed, which lets output() join all
 * starts. Window lookups go through display_ and wait up to a bound, with an id of 0 for a window
 * that never came.
 */
#include "tests/journeys/support/JourneyProgram.h"

#include <QDir>

#include <cstdlib>
#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>

JourneyProgram::JourneyProgram()
    : JourneyProgram(Options {})
{
}

JourneyProgram::JourneyProgram(Options options)
    : options_(std::move(options))
    , profile_(std::make_unique<TempXdgEnv>())
{
    setenv("VANTIRO_V4L2_FAKE", options_.cameras.c_str(), 1);
    // A frame area of this journey's own: the camera clients it starts find
    // it through the same variable.
    shmName_ = "vantiro-journey-" + std::to_string(getpid());
    setenv("VANTIRO_SHM_NAME", shmName_.c_str(), 1);
    // Written before the first start, so the program finds its choice in place; with an empty
    // language no settings file is written here.
    if (!options_.language.empty())
        storeLanguage(options_.language);
    runTool("regsvr", {"/s", versionDir() + "/libSorvex.so"});
}

JourneyProgram::~JourneyProgram()
{
    // Members are destroyed only after this body, so the child is dropped by hand before its frame
    // area's name goes. The unlink adds the leading slash that the variable's value lacks.
    program_.reset();
    shm_unlink(("/" + shmName_).c_str());
    unsetenv("VANTIRO_SHM_NAME");
    unsetenv("VANTIRO_V4L2_FAKE");
}

std::string JourneyProgram::versionDir() const
{
    return VANTIRO_VERSION_DIR;
}

std::string JourneyProgram::installRoot() const
{
    return installRoot_.empty() ? std::string(VANTIRO_INSTALL_ROOT) : installRoot_;
}

// Any text other than "Chinese" is stored as 1.
void JourneyProgram::storeLanguage(const std::string& language) const
{
    // The stored choice of the settings dialog: 0 Chinese, 1 English.
    writeWholeFile(configDir() + "/settingConfig.ini",
        "[language]\ntype=" + std::string(language == "Chinese" ? "0" : "1") + "\n");
}

bool JourneyProgram::start(const std::vector<std::string>& args)
{
    // Must come before program_ is replaced, since the old child's output goes with it.
    if (program_)
        earlierOutput_ += program_->output();
    // A desktop's tray host is up before a user starts a program.
    JourneyDisplay::waitUntil([this] { return display_.trayAvailable(); }, std::chrono::seconds(20));
    program_ = std::make_unique<ChildProcess>();
    return program_->start(installRoot() + "/vantiro", args);
}

bool JourneyProgram::startAndShowScreen(std::chrono::milliseconds bound)
{
    return start() && waitForScreen(bound).id != 0;
}

JourneyDisplay::Window JourneyProgram::waitForScreen(std::chrono::milliseconds bound) const
{
    // The shell's main window carries the product's name too but is never
    // shown; the main camera screen is the shown window of the screen's size.
    return display_.waitFor(
        [](const JourneyDisplay::Window& w) {
            return !w.overrideRedirect && w.rect.width() == kScreenWidth && w.rect.height() == kScreenHeight;
        },
        bound);
}

JourneyDisplay::Window JourneyProgram::waitForTip(std::chrono::milliseconds bound) const
{
    const JourneyDisplay::Window tip = display_.waitFor(
        [](const JourneyDisplay::Window& w) {
            return w.title == QLatin1String("Tip") || w.title == QStringLiteral("操作提示");
        },
        bound);
    // With no box there is nothing to grab, so the second wait is skipped.
    if (tip.id)
        JourneyDisplay::waitUntil(
            [&] {
                // Trims the frame: a 300x150 box leaves 230x60 pixels, of which more than 6900
                // must be light. Greys from 140 to 230 count for neither side, and an empty grab
                // fails the test and is tried again.
                const QImage lines = display_.grab(tip.rect.adjusted(60, 40, -10, -50));
                int dark = 0, light = 0;
                for (int y = 0; y < lines.height(); ++y)
                    for (int x = 0; x < lines.width(); ++x) {
                        const int grey = qGray(lines.pixel(x, y));
                        dark += grey < 140;
                        light += grey > 230;
                    }
                return dark > 0 && light > lines.width() * lines.height() / 2;
            },
            std::chrono::seconds(20));
    // A non-zero id says that the box was found, even if the wait for its drawing ran out.
    return tip;
}

QPoint JourneyProgram::onScreen(QPoint inScreen) const
{
    // Looks the window up on each call, so a moved screen is followed: with its corner at (100,
    // 50), the point (20, 30) becomes (120, 80).
    return waitForScreen(std::chrono::seconds(5)).rect.topLeft() + inScreen;
}

void JourneyProgram::signal(int number) const
{
    if (program_)
        program_->signal(number);
}

int JourneyProgram::waitForExit(std::chrono::milliseconds bound)
{
    return program_ ? program_->wait(bound) : -1;
}

std::string JourneyProgram::output() const
{
    return earlierOutput_ + (program_ ? program_->output() : std::string());
}

int JourneyProgram::runTool(const std::string& name, const std::vector<std::string>& args, std::string* out,
    std::chrono::milliseconds bound) const
{
    return ChildProcess::run(versionDir() + "/" + name, args, out, bound);
}

void JourneyProgram::keepScreenshot(const std::string& name, QRect area) const
{
    const char* folder = std::getenv("VANTIRO_JOURNEY_SHOTS");
    if (!folder || !*folder)
        return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    if (area.isEmpty())
        area = QRect(QPoint(0, 0), display_.screenSize());
    display_.grab(area).save(QString::fromLocal8Bit(folder) + "/" + QString::fromStdString(name) + ".png");
}

int JourneyProgram::occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    // Resumes behind each match, so overlaps count once: "aa" stands once in "aaa". `what` needs
    // at least one character, as its length is the step forward.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

std::string JourneyProgram::log() const
{
    const std::string path = profile().stateHome() + "/vantiro/log/vantirolog.log";
    std::error_code error;
    // With the error code, a path that cannot be examined counts as no log instead of throwing.
    return std::filesystem::exists(path, error) ? readWholeFile(path) : std::string();
}
