// Test helper: maps the shared area and then, depending on the mode,
//   hold   - writes flagValue := 77 and a pixel pattern, prints "ready", and
//            waits to be killed (a holder that dies without cleaning up);
//   check  - exits 0 when flagValue is 77 (it found the holder's area), 2 if not.

#include "platform/shm/SharedSection.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 1;
    auto section = SharedSection::attach();
    if (!section)
        return 3;
    SharedFrameArea* area = section->area();
    if (std::strcmp(argv[1], "hold") == 0) {
        area->flagValue = 77;
        std::memset(area->pixels, 0xAB, 4096);
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;)
            pause();
    }
    if (std::strcmp(argv[1], "check") == 0)
        return area->flagValue == 77 ? 0 : 2;
    return 1;
}
