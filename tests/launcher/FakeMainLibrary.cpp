// Stands in for the main library: appmain records where it was loaded from
// and what it received, and when asked waits for a show request like the
// running application, or holds the instance without listening like an
// application whose quit has begun.

#include "platform/win32/ModulePath.h"
#include "platform/win32/ShowRequestListener.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

void append(const char* path, const std::string& text)
{
    if (!path)
        return;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int appmain(int argc, char** argv)
{
    const char* log = std::getenv("VANTIRO_TEST_APPMAIN_LOG");
    std::string text = "folder=" + ModulePath::folderOf(reinterpret_cast<const void*>(&appmain)) + "\n";
    text += "argc=" + std::to_string(argc) + "\n";
    for (int i = 0; i < argc; ++i)
        text += "arg=" + std::string(argv[i]) + "\n";
    const char* waited = std::getenv("VANTIRO_WAITED_FOR_END_MS");
    text += "waited=" + std::string(waited ? "yes" : "no") + "\n";
    // An instance that is ending: it listens no more, and holds the name
    // until the test lets it end.
    if (const char* ending = std::getenv("VANTIRO_TEST_ENDING")) {
        append(ending, "ending\n");
        const std::string end = std::string(ending) + ".end";
        while (!std::ifstream(end))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (const char* ready = std::getenv("VANTIRO_TEST_SHOW_READY")) {
        ShowRequestListener listener("OvVCamRun");
        append(ready, listener.listening() ? "listening\n" : "no listener\n");
        text += "shows=" + std::to_string(listener.waitForRequests(60000)) + "\n";
    }
    append(log, text);
    return 7;
}
