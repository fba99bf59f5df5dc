/*
 * Keeps one shared frame area for the whole process and, on each call to use(), points the
 * environment at it and resets its contents.
 */
#include "tests/support/ProgramFrameArea.h"

#include "platform/shm/SharedSection.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

namespace {

struct Area {
    std::string name = "vantiro-program-" + std::to_string(getpid());
    std::string folder;
    Area()
    {
        std::string made = (std::filesystem::temp_directory_path() / "vantiro-program-run-XXXXXX").string();
        if (mkdtemp(made.data()))
            folder = made;
    }
    // Runs after `held` is destroyed, because function statics go in reverse order of
    // construction; the folder therefore outlasts the hold on the area.
    ~Area()
    {
        shm_unlink(("/" + name).c_str());
        std::error_code ignored;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ignored);
    }
};

} // namespace

bool ProgramFrameArea::use()
{
    static const Area area;
    if (area.folder.empty())
        return false;
    // Set on every call, not just the first, and ahead of the first attach().
    setenv("VANTIRO_SHM_NAME", area.name.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", area.folder.c_str(), 1);
    // Held for the whole program too: the area must not go with the last
    // holder of one case while the filter still maps it.
    static const std::unique_ptr<SharedSection> held = SharedSection::attach();
    if (!held)
        return false;
    // attach() runs once, so in later cases this wipes what the previous one left.
    std::memset(static_cast<void*>(held->area()), 0, sizeof(SharedFrameArea));
    held->area()->requestedWidth = SharedFrameArea::kLoadWidth;
    held->area()->requestedHeight = SharedFrameArea::kLoadHeight;
    return true;
}
