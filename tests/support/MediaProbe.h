#pragma once

#include <string>
#include <vector>

// What ffprobe says about a media file; what it leaves unknown stays empty
// or zero.
struct MediaProbe {
    std::vector<std::string> codecs; // in stream order
    int width = 0; // of the video stream
    int height = 0;
    double seconds = 0; // the container's duration
    double bytes = 0; // the container's size

    bool hasCodec(const std::string& codec) const;
};

// `streams` picks the streams the way ffprobe's -select_streams does ("v:0");
// empty for all of them.
MediaProbe probeMedia(const std::string& path, const std::string& streams = {});

// How many packets the file holds in the streams `streams` picks (as
// probeMedia takes them), read to its end: also a file still being written.
int countPackets(const std::string& path, const std::string& streams);
