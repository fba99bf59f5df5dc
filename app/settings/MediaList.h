#pragma once

#include "app/settings/MediaListItem.h"

#include <QList>

// One picture or video list as its file keeps it.
struct MediaList {
    bool is_full = false;
    int play_type = 0;
    QList<MediaListItem> items;
};
