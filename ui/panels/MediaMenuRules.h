#pragma once

// Which commands of the Record and Snapshot grids' context menu are offered
// for the cell the menu was opened on. Every command acts on that cell
// alone; the recording still being written can be neither added, renamed
// nor deleted.
struct MediaMenuRules {
    bool preview = false; // Snapshot grid only
    bool openFolder = true;
    bool addToPlaylist = true;
    bool rename = true;
    bool remove = true;

    static MediaMenuRules forCell(bool recordGrid, bool inPlaylist, bool recording);
};
