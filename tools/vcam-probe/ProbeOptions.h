#pragma once

#include <optional>
#include <string>
#include <vector>

// What vcam-probe was asked to do, read from its command line.
struct ProbeOptions {
    enum class Action { Help, Version, List, Types, Capture };
    enum class Format { RGB24, RGB32, I420 };

    Action action = Action::Help;
    std::string device; // empty: the camera named in filtername.ini
    int width = 0;
    int height = 0;
    Format format = Format::RGB32;
    int frames = 0;
    std::string outDir;
    bool raw = false;

    // The options, or an error text naming the bad argument.
    static std::optional<ProbeOptions> parse(const std::vector<std::string>& args, std::string* error);
    static std::string helpText();
    static const char* formatName(Format format);
};
