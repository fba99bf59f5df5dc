#pragma once

// The frame area of a test program whose cases load the camera filter into
// the test process. The filter maps the area at its first load and keeps it
// for the life of the process, so every case has to use that one area: the
// program has one name for it and one folder for its holders' lock files.
// (With each case's own runtime folder, a camera client of a later case
// would find no holder, make the area anew, and remove it when it ends,
// beside the one the filter maps.) Both go when the program ends.
class ProgramFrameArea {
public:
    // Points the calling case at the program's area (VANTIRO_SHM_NAME, and
    // XDG_RUNTIME_DIR at the program's folder) and empties the area as its
    // first holder makes it: no frame of the case before, which stays fresh
    // for 2 s, and no size asked for. Call it after the case's TempXdgEnv is
    // made (it puts the runtime folder back when it goes) and while no
    // engine writes. False when the folder or the area cannot be made.
    static bool use();
};
