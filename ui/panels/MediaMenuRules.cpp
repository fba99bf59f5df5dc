/*
 * Only the record grid can hold the file being written, so recording leaves Snapshot cells
 * unaffected.
 */
#include "ui/panels/MediaMenuRules.h"

MediaMenuRules MediaMenuRules::forCell(bool recordGrid, bool inPlaylist, bool recording)
{
    MediaMenuRules rules;
    rules.preview = !recordGrid;
    const bool writing = recordGrid && recording;
    rules.addToPlaylist = !inPlaylist && !writing;
    rules.rename = !writing;
    rules.remove = !writing;
    return rules;
}
