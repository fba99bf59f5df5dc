#pragma once

#include <string>

// One encoded picture handed to the file writer.
struct flv_video_data {
    int width = 0;
    int height = 0;
    std::string data; // Annex B bytes as the encoder gave them
    int size = 0;
    double time = 0; // milliseconds since the previous picture
};
