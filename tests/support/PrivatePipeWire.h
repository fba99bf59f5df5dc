#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A PipeWire server and WirePlumber of one test's own, in a temporary folder
// (runtime, config, state and home inside it), never the machine's graph.
// WirePlumber loads only its main and policy parts with every device
// monitor off, so it needs no D-Bus and finds no real devices. While the
// object lives, PIPEWIRE_RUNTIME_DIR names the private graph for this
// process and the programs it starts.
class PrivatePipeWire {
public:
    PrivatePipeWire();
    ~PrivatePipeWire();
    PrivatePipeWire(const PrivatePipeWire&) = delete;
    PrivatePipeWire& operator=(const PrivatePipeWire&) = delete;

    // Both daemons answer and the session manager's "default" metadata is
    // there; the reason otherwise.
    bool ready() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& runtimeDir() const { return runtime_; }

    // pw-dump's JSON of the whole graph.
    std::string dump() const;
    // The descriptions of the "Video/Source" nodes as `pw-cli ls Node` lists
    // them: the properties in the graph's registry, fixed when a node is made,
    // which programs that list cameras read (pw-dump shows a node's info,
    // which follows later changes).
    std::vector<std::string> listedCameras() const;

    // Ends both daemons (as an update or a crash of the session would) and
    // starts them again on the same folders; false, with the reason in
    // error(), when they do not answer again.
    bool restart();

private:
    bool start();
    bool startDaemons();
    pid_t spawn(const std::string& program, const std::string& arg, const std::string& log);
    static void stop(pid_t& pid);

    std::string root_;
    std::string runtime_;
    std::string error_;
    pid_t server_ = -1;
    pid_t session_ = -1;
    bool hadRuntime_ = false;
    std::string savedRuntime_;
};
