#pragma once

#include "tests/journeys/support/JourneyDisplay.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempXdgEnv.h"

#include <QPoint>
#include <QString>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

// The real program as a user has it: started through the launcher from the
// build's install tree, with a profile of its own (XDG folders, the camera
// registered in its class registry, a frame area no other test uses) and
// the fake V4L2 camera. The profile lives as long as this object, so a
// journey can end the program and start it again on the same files.
class JourneyProgram {
public:
    struct Options {
        // The fake V4L2 devices, as VANTIRO_V4L2_FAKE takes them.
        std::string cameras = "Desk Cam=YUYV 1280x720@30";
        // "English" or "Chinese" stored before the first start; empty leaves
        // the choice to the program.
        std::string language = "English";
    };

    // The main camera screen's size; it is not resizable.
    static constexpr int kScreenWidth = 1112;
    static constexpr int kScreenHeight = 682;

    JourneyProgram();
    explicit JourneyProgram(Options options);
    ~JourneyProgram();
    JourneyProgram(const JourneyProgram&) = delete;
    JourneyProgram& operator=(const JourneyProgram&) = delete;

    const JourneyDisplay& display() const { return display_; }
    const TempXdgEnv& profile() const { return *profile_; }
    // The program's log as it stands now (empty before it wrote one).
    std::string log() const;
    // How many times `what` stands in `text` (the log, or a part of it).
    static int occurrences(const std::string& text, const std::string& what);
    // The program's configuration folder ("vantiro/config" of the data home).
    std::string configDir() const { return profile_->vantiroConfigDir(); }
    // The build's version folder, where the tools are run from.
    std::string versionDir() const;
    // Where the launcher is started from: the build's install tree unless a
    // journey gave another installation.
    std::string installRoot() const;
    void setInstallRoot(const std::string& root) { installRoot_ = root; }

    // Starts the launcher with these arguments (none: the program).
    bool start(const std::vector<std::string>& args = {});
    // Starts the program and waits until its main camera screen is shown.
    bool startAndShowScreen(std::chrono::milliseconds bound = std::chrono::seconds(60));
    // The shown main camera screen, waited for up to the bound.
    JourneyDisplay::Window waitForScreen(std::chrono::milliseconds bound = std::chrono::seconds(60)) const;
    // The screen's "Tip" box ("操作提示" in Chinese), waited for up to the
    // bound, then until it is drawn: dark lines on its own light ground (a
    // box mapped but not yet drawn shows the dark screen behind it there).
    // Its id is 0 if none came.
    JourneyDisplay::Window waitForTip(std::chrono::milliseconds bound = std::chrono::seconds(30)) const;
    // A point given in the main screen's own coordinates, on the screen.
    QPoint onScreen(QPoint inScreen) const;
    void clickScreen(QPoint inScreen) const { display_.click(onScreen(inScreen)); }

    bool running() const { return program_ && program_->running(); }
    int pid() const { return program_ ? program_->pid() : -1; }
    void signal(int number) const;
    // Waits for the program's end; its exit status, -1 after the bound (it is
    // then killed) or when a signal ended it (see termSignal()).
    int waitForExit(std::chrono::milliseconds bound = std::chrono::seconds(30));
    int termSignal() const { return program_ ? program_->termSignal() : 0; }
    // Everything the program (every start so far) wrote to its output.
    std::string output() const;

    // Runs another of the build's programs (vcam-probe, regsvr) to its end.
    int runTool(const std::string& name, const std::vector<std::string>& args, std::string* out = nullptr,
        std::chrono::milliseconds bound = std::chrono::seconds(60)) const;

    // Keeps a picture of the screen for a person to look at: written to
    // $VANTIRO_JOURNEY_SHOTS/<name>.png when that folder is set.
    void keepScreenshot(const std::string& name, QRect area = {}) const;

private:
    void storeLanguage(const std::string& language) const;

    Options options_;
    std::unique_ptr<TempXdgEnv> profile_;
    JourneyDisplay display_;
    std::string shmName_;
    std::unique_ptr<ChildProcess> program_;
    std::string earlierOutput_;
    std::string installRoot_;
};
