#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ov::pulse {

// One PulseAudio source as the server describes it.
struct SourceInfo {
    std::string name; // the server's identity of the source
    std::string description; // the text people see
    int channels = 0;
    int rate = 0;
    bool monitor = false; // the loop-back of a sink
};

// One PulseAudio sink (a sound output).
struct SinkInfo {
    std::string name;
    std::string description;
};

// Whether a server answers now.
bool serverAnswers();
// The server's sources in its order; empty when no server answers.
std::vector<SourceInfo> listSources();
// The server's sinks in its order; nothing when no server answers in time.
std::optional<std::vector<SinkInfo>> listSinks();
// The monitor source of the default sink; nothing when there is no server
// or no default sink.
std::optional<SourceInfo> defaultSinkMonitor();

} // namespace ov::pulse
