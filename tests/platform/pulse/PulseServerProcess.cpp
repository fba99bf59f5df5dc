#include "tests/platform/pulse/PulseServerProcess.h"

#include "platform/pulse/PulseServer.h"

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <utility>
#include <filesystem>

PulseServerProcess::PulseServerProcess(std::vector<std::string> modules)
    : modules_(std::move(modules))
{
    char pattern[] = "/tmp/vpulse.XXXXXX";
    if (mkdtemp(pattern))
        dir_ = pattern;
    if (const char* server = std::getenv("PULSE_SERVER")) {
        hadServer_ = true;
        savedServer_ = server;
    }
    setenv("PULSE_SERVER", ("unix:" + dir_ + "/pulse/native").c_str(), 1);
}

PulseServerProcess::~PulseServerProcess()
{
    if (server_ && server_->running()) {
        server_->signal(SIGTERM);
        server_->wait(std::chrono::seconds(5));
    }
    server_.reset();
    if (hadServer_)
        setenv("PULSE_SERVER", savedServer_.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

bool PulseServerProcess::start()
{
    if (dir_.empty())
        return false;
    // Each connection talks over its socket only, without the shared ring
    // channel the server offers for a connection's later traffic: PulseAudio
    // 16.1's client library switches a new connection over to that channel
    // once its first messages are out, and when the connection ends while
    // that switch waits (a server killed or gone at that moment), the
    // library's teardown loops for ever on the waiting switch
    // (pa_pstream_unlink), with the connection's thread inside it. A test
    // that kills its server then hangs on the library, not on the program,
    // which cannot end a thread that never leaves the library.
    std::vector<std::string> args {"XDG_RUNTIME_DIR=" + dir_, "HOME=" + dir_, "pulseaudio", "--daemonize=no",
        "--exit-idle-time=-1", "-n", "--log-target=file:" + dir_ + "/log",
        "--load=module-native-protocol-unix auth-anonymous=1 srbchannel=no",
        "--load=module-null-sink sink_name=test_sink rate=48000"};
    for (std::string module : modules_) {
        if (const std::size_t at = module.find("{folder}"); at != std::string::npos)
            module.replace(at, 8, dir_);
        args.push_back("--load=" + module);
    }
    args.push_back("--load=module-always-sink");
    server_ = std::make_unique<ChildProcess>();
    if (!server_->start("/usr/bin/env", args))
        return false;
    // Up once every source the modules make is listed (a sink's monitor
    // among them).
    std::set<std::string> awaited {"test_sink.monitor"};
    for (const std::string& module : modules_)
        for (const auto& [key, suffix] : {std::pair {"source_name=", ""}, std::pair {"sink_name=", ".monitor"}})
            if (const std::size_t at = module.find(key); at != std::string::npos) {
                const std::size_t from = at + std::strlen(key);
                awaited.insert(module.substr(from, module.find(' ', from) - from) + suffix);
            }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline && server_->running()) {
        std::set<std::string> listed;
        for (const ov::pulse::SourceInfo& source : ov::pulse::listSources())
            listed.insert(source.name);
        if (std::includes(listed.begin(), listed.end(), awaited.begin(), awaited.end()))
            return true;
        struct timespec pause {
            0, 20 * 1000 * 1000
        };
        nanosleep(&pause, nullptr);
    }
    return false;
}

void PulseServerProcess::kill()
{
    if (!server_)
        return;
    server_->signal(SIGKILL);
    server_->wait(std::chrono::seconds(5));
}
