#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

// The frame area of a test program whose cases load the camera filter into
// the test process. The filter maps the area at its first load and keeps it
// for the life of the process, so every case has to use that one area: the
// program has one name for it and one folder for its holders' lock files.
// (With each case's own runtime folder, a camera client of a later case
// would find no holder, make the area anew, and remove it when it ends,
// beside the one the filter maps.) Both go when the program ends.
class ProgramFrameArea {
public:
    // Points the calling case at the program's area: VANTIRO_SHM_NAME, and
    // XDG_RUNTIME_DIR at the program's folder. Call it after the case's
    // TempXdgEnv is made, which puts the runtime folder back when it goes.
    // False when the folder cannot be made.
    static bool use()
    {
        const Area& area = instance();
        if (area.folder.empty())
            return false;
        setenv("VANTIRO_SHM_NAME", area.name.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", area.folder.c_str(), 1);
        return true;
    }

private:
    struct Area {
        std::string name = "vantiro-program-" + std::to_string(getpid());
        std::string folder;
        Area()
        {
            std::string made = (std::filesystem::temp_directory_path() / "vantiro-program-run-XXXXXX").string();
            if (mkdtemp(made.data()))
                folder = made;
        }
        ~Area()
        {
            shm_unlink(("/" + name).c_str());
            std::error_code ignored;
            if (!folder.empty())
                std::filesystem::remove_all(folder, ignored);
        }
    };
    static const Area& instance()
    {
        static const Area area;
        return area;
    }
};
