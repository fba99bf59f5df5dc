/*
 * Runs a PipeWire server and WirePlumber on files written into a temporary folder, and reads the
 * graph they serve by running the PipeWire command-line tools. The constructor saves the caller's
 * PIPEWIRE_RUNTIME_DIR and calls start(), which lays out the folder, points the variable at it and
 * goes on to startDaemons(); restart() repeats that last step alone. The server has to answer
 * before the session manager is started, and they are stopped in the opposite order. Failure
 * travels through error_, which ready() tests for being empty.
 */
#include "tests/support/PrivatePipeWire.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempXdgEnv.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The system's server configuration without the modules that need real-time
// rights, D-Bus or X11.
constexpr const char* kServerConf = R"(context.properties = {
    link.max-buffers = 16
    core.daemon = true
    core.name = pipewire-0
    default.clock.min-quantum = 16
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-profiler }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-device-factory }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-access args = { } }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-session-manager }
]
context.objects = [
    { factory = spa-node-factory
      args = { factory.name = support.node.driver node.name = Dummy-Driver node.group = pipewire.dummy
               priority.driver = 20000 } }
    { factory = spa-node-factory
      args = { factory.name = support.node.driver node.name = Freewheel-Driver node.group = pipewire.freewheel
               priority.driver = 19000 node.freewheel = true } }
]
)";

// Stored as wireplumber.conf under the private XDG_CONFIG_HOME, which is how WirePlumber finds it:
// spawn() passes it no configuration argument.
constexpr const char* kSessionConf = R"(context.properties = {
  log.level = 2
  wireplumber.script-engine = lua-scripting
}
context.spa-libs = {
  audio.convert.* = audioconvert/libspa-audioconvert
  support.* = support/libspa-support
}
context.modules = [
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-client-device }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-metadata }
  { name = libpipewire-module-session-manager }
]
wireplumber.components = [
  { name = libwireplumber-module-lua-scripting, type = module }
  { name = main.lua, type = config/lua }
  { name = policy.lua, type = config/lua }
]
)";

constexpr const char* kSessionScript = R"(alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
default_access.properties["enable-flatpak-portal"] = false
)";

} // namespace

// The variables of this process, which spawn() filters into a list of its own for each daemon.
extern "C" char** environ;

PrivatePipeWire::PrivatePipeWire()
{
    // Copied before start() changes the variable, since setenv may invalidate the pointer getenv
    // gave. The flag keeps "was not set" apart from "was set but empty", so that the destructor
    // can restore either.
    if (const char* saved = std::getenv("PIPEWIRE_RUNTIME_DIR")) {
        hadRuntime_ = true;
        savedRuntime_ = saved;
    }
    // The reason stays in error_ for the test to read. The folder and the changed variable remain
    // until the destructor runs.
    if (!start()) {
        stop(session_);
        stop(server_);
    }
}

PrivatePipeWire::~PrivatePipeWire()
{
    // Both daemons must be gone before their folder is removed, as they keep their socket, state
    // and logs in it.
    stop(session_);
    stop(server_);
    if (hadRuntime_)
        setenv("PIPEWIRE_RUNTIME_DIR", savedRuntime_.c_str(), 1);
    else
        unsetenv("PIPEWIRE_RUNTIME_DIR");
    // With an error code, remove_all reports a file system failure there instead of throwing out
    // of the destructor. root_ is empty when mkdtemp failed, and then there is nothing to remove.
    std::error_code ec;
    if (!root_.empty())
        std::filesystem::remove_all(root_, ec);
}

bool PrivatePipeWire::start()
{
    // mkdtemp replaces the six X in place, so it needs a writable string, and root_ takes the name
    // only once the folder exists.
    std::string pattern = (std::filesystem::temp_directory_path() / "vantiro-pw-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        error_ = "cannot make a temporary folder";
        return false;
    }
    root_ = pattern;
    runtime_ = root_ + "/run";
    for (const char* dir : {"/run", "/config/wireplumber/main.lua.d", "/state", "/home", "/data"})
        std::filesystem::create_directories(root_ + dir);
    chmod(runtime_.c_str(), 0700);
    writeWholeFile(root_ + "/pipewire.conf", kServerConf);
    writeWholeFile(root_ + "/config/wireplumber/wireplumber.conf", kSessionConf);
    writeWholeFile(root_ + "/config/wireplumber/main.lua.d/60-private.lua", kSessionScript);
    // Has to come before startDaemons(): its pw-cli probes find their server through this variable
    // and could otherwise get their answer from the machine's own server.
    setenv("PIPEWIRE_RUNTIME_DIR", runtime_.c_str(), 1);
    return startDaemons();
}

bool PrivatePipeWire::restart()
{
    stop(session_);
    stop(server_);
    // startDaemons() writes error_ only on failure, so an old reason would keep ready() false
    // after a good restart.
    error_.clear();
    if (startDaemons())
        return true;
    stop(session_);
    stop(server_);
    return false;
}

bool PrivatePipeWire::startDaemons()
{
    server_ = spawn("pipewire", "-c", root_ + "/pipewire.log");
    // One limit of 10 s covers both daemons: if the server takes 4 s to answer, about 6 s are left
    // for WirePlumber.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // True when pw-cli exits with 0 and, if `wanted` is given, its output contains that text.
    auto answers = [&](const std::vector<std::string>& args, const char* wanted) {
        std::string out;
        return ChildProcess::run("/usr/bin/pw-cli", args, &out, 5s) == 0
            && (!wanted || out.find(wanted) != std::string::npos);
    };
    while (!answers({"info", "0"}, nullptr)) {
        // A failed spawn() leaves -1 here, which ends the wait after the first probe instead of at
        // the deadline.
        if (server_ <= 0 || std::chrono::steady_clock::now() > deadline) {
            error_ = "the PipeWire server did not start: " + readWholeFile(root_ + "/pipewire.log");
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    session_ = spawn("wireplumber", "", root_ + "/wireplumber.log");
    // A running process is not enough: the "default" metadata object appears only once WirePlumber
    // has connected and its scripts have run.
    while (!answers({"ls", "Metadata"}, "metadata.name = \"default\"")) {
        if (session_ <= 0 || std::chrono::steady_clock::now() > deadline) {
            error_ = "WirePlumber did not start: " + readWholeFile(root_ + "/wireplumber.log");
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

pid_t PrivatePipeWire::spawn(const std::string& program, const std::string& arg, const std::string& log)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // Drops whatever ties a daemon to the user's session; rfind with position 0 is a prefix
        // test, so every XDG_ variable goes. The private values are added below, which leaves a
        // single entry for each name.
        if (name != "HOME" && name.rfind("XDG_", 0) != 0 && name != "PIPEWIRE_RUNTIME_DIR" && name != "DISPLAY"
            && name != "WAYLAND_DISPLAY" && name != "DBUS_SESSION_BUS_ADDRESS")
            env.push_back(entry);
    }
    env.push_back("HOME=" + root_ + "/home");
    env.push_back("XDG_RUNTIME_DIR=" + runtime_);
    env.push_back("PIPEWIRE_RUNTIME_DIR=" + runtime_);
    env.push_back("XDG_CONFIG_HOME=" + root_ + "/config");
    env.push_back("XDG_STATE_HOME=" + root_ + "/state");
    env.push_back("XDG_DATA_HOME=" + root_ + "/data");
    // Pointers are taken only after the last push_back to env, because growing the vector could
    // move the strings they point into.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string path = "/usr/bin/" + program;
    std::string conf = root_ + "/pipewire.conf";
    std::vector<char*> argv {path.data()};
    // Local copies give argv writable characters that live until posix_spawn returns. An empty
    // `arg` leaves out both the flag and the server's configuration path.
    std::string flag = arg;
    if (!flag.empty()) {
        argv.push_back(flag.data());
        argv.push_back(conf.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: descriptor 1 is opened on the log first, then 2 is made a copy of it, so
    // both streams share one file. O_TRUNC makes the log cover the latest start only.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

void PrivatePipeWire::stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // waitpid gives 0 while the child still runs; its pid or -1 ends the loop. After 5 s SIGKILL
    // follows, and the blocking waitpid collects the child so that no zombie is left.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    // Written through the reference to the member, so a second stop() on the same daemon does
    // nothing.
    pid = -1;
}

std::string PrivatePipeWire::dump() const
{
    std::string out;
    ChildProcess::run("/usr/bin/pw-dump", {}, &out, std::chrono::seconds(10));
    return out;
}

std::vector<std::string> PrivatePipeWire::listedCameras() const
{
    std::string out;
    ChildProcess::run("/usr/bin/pw-cli", {"ls", "Node"}, &out, std::chrono::seconds(10));
    // Each object starts with its "id N, type ..." line, its properties
    // below it as `key = "value"`.
    std::vector<std::string> cameras;
    std::string description;
    bool source = false;
    // Description and class can come in either order, so an object is judged only when it is
    // complete. A source without a description is listed as an empty string.
    const auto objectEnds = [&] {
        if (source)
            cameras.push_back(description);
        description.clear();
        source = false;
    };
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto key = line.find_first_not_of(" \t*");
        if (key == std::string::npos)
            continue;
        if (line.compare(key, 3, "id ") == 0) {
            objectEnds();
            continue;
        }
        const auto equals = line.find(" = \"", key);
        if (equals == std::string::npos || line.back() != '"')
            continue;
        const std::string name = line.substr(key, equals - key);
        // Skips the four characters of ` = "` and leaves out the closing quote: for `x = "ab"`,
        // equals is 1 and the size 8, so 2 characters are taken from position 5.
        const std::string value = line.substr(equals + 4, line.size() - equals - 5);
        if (name == "node.description")
            description = value;
        else if (name == "media.class")
            source = value == "Video/Source";
    }
    // No "id" line follows the last object, so it is closed here.
    objectEnds();
    return cameras;
}
