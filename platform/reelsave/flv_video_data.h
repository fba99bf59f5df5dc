#pragma once

#include <string>

// One encoded picture handed to the file writer.
struct flv_video_data {
    int width = 0;
    int height = 0;
    std::string data; // Annex B bytes as the encoder gave them
    int size = 0;
    double time = 0; // milliseconds since the previous picture
    // Steady-clock milliseconds at which the picture reached the recorder:
    // pictures are placed by it, on the same clock as the sound.
    double arrival = 0;
};
