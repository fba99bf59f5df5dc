#pragma once

#include <QString>

// Whether a file of the Record list holds a picture a player can show,
// judged from the container's own structure without decoding anything, so
// that a folder of long recordings lists at once: an MP4 or MOV needs its
// index (the moov box) and a picture track with samples, either in that
// index or in a whole fragment behind it; an FLV needs a whole video tag
// with a key frame. A file cut before that point (a full disk, a crash) or
// empty does not play. Other types are not looked into: they play when
// they hold anything.
class PlayableRecording {
public:
    static bool plays(const QString& path);
};
