#pragma once

#include <QString>

// A media file's length as the video list shows it: hh:mm:ss, two digits at
// least in each field; a length of 0 or less shows as one second.
class MediaDuration {
public:
    static QString format(int seconds);
};
