#pragma once

#include <QString>

// One file of the user's picture or video list.
struct MediaListItem {
    QString name;
    bool in_play = false;
    QString path;
    bool from_record_photo = false;
};
