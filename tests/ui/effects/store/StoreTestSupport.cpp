/*
 * Helpers that read golden files and make test folders, and can rewrite a golden file from what
 * the program has just written.
 */
#include "tests/ui/effects/store/StoreTestSupport.h"

#include <cstdlib>
#include <filesystem>

std::string golden(const char* name)
{
    return readWholeFile(std::string(EFFECT_GOLDEN_DIR) + "/" + name);
}

std::string configSubdir(const TempXdgEnv& env, const char* relative)
{
    const std::string dir = env.vantiroConfigDir() + "/" + relative;
    std::filesystem::create_directories(dir);
    return dir;
}

QByteArray bytesOf(const char* text)
{
    return QByteArray(text);
}

std::string fileMatchingGolden(const std::string& path, const char* name)
{
    const std::string bytes = readWholeFile(path);
    // Set when the formats change on purpose; review the new files by eye.
    if (std::getenv("EFFECT_GOLDEN_WRITE"))
        writeWholeFile(std::string(EFFECT_GOLDEN_DIR) + "/" + name, bytes);
    // The bytes come from path in either case, not from the golden file.
    return bytes;
}
