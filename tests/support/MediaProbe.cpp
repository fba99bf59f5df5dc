/*
 * Learns facts about media files by running ffprobe as a child process and reading the text it
 * prints. One function collects properties from key=value lines, the other adds up packet counts.
 * Exit results are not looked at: when ffprobe prints nothing, the facts keep their defaults and
 * the count is 0.
 */
#include "tests/support/MediaProbe.h"

#include "tests/support/ChildProcess.h"

#include <algorithm>
#include <cctype>
#include <sstream>

bool MediaProbe::hasCodec(const std::string& codec) const
{
    return std::find(codecs.begin(), codecs.end(), codec) != codecs.end();
}

MediaProbe probeMedia(const std::string& path, const std::string& streams)
{
    std::vector<std::string> args {"-v", "error"};
    if (!streams.empty())
        args.insert(args.end(), {"-select_streams", streams});
    args.insert(args.end(),
        {"-show_entries", "stream=codec_name,width,height:format=duration,size", "-of", "default=noprint_wrappers=1",
            path});
    std::string out;
    ChildProcess::run("/usr/bin/ffprobe", args, &out);
    MediaProbe facts;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // ffprobe's word for an unknown value; std::stoi and std::stod would throw on it.
        if (value == "N/A")
            continue;
        if (key == "codec_name")
            facts.codecs.push_back(value);
        else if (key == "width")
            facts.width = std::stoi(value);
        else if (key == "height")
            facts.height = std::stoi(value);
        else if (key == "duration")
            facts.seconds = std::stod(value);
        else if (key == "size")
            facts.bytes = std::stod(value);
    }
    return facts;
}

int countPackets(const std::string& path, const std::string& streams)
{
    std::string out;
    ChildProcess::run("/usr/bin/ffprobe",
        {"-v", "error", "-select_streams", streams, "-count_packets", "-show_entries", "stream=nb_read_packets", "-of",
            "csv=p=0", path},
        &out);
    // ffprobe prints one line for each stream, and these are summed: "250" and "431" give 681. A
    // line that does not start with a digit, such as "N/A", is skipped.
    int packets = 0;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line.front())))
            packets += std::stoi(line);
    return packets;
}
