// splashgen <landscape.bmp> <portrait.bmp>: writes the filter's two splash
// bitmap resources (640 × 480 and 360 × 640).

#include "filter/splashgen/SplashPainter.h"

#include <cstdio>

namespace {

// False if the file cannot be opened, written whole or closed. fclose stands first in the result
// so that the file is closed even after a short write, and its own result counts because buffered
// bytes may fail only then.
bool write(const char* path, int width, int height)
{
    SplashPainter painter(width, height);
    painter.paint();
    const auto bytes = painter.bitmapResource();
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: splashgen <landscape.bmp> <portrait.bmp>\n");
        return 1;
    }
    if (!write(argv[1], 640, 480) || !write(argv[2], 360, 640)) {
        std::perror("splashgen");
        return 1;
    }
    return 0;
}
