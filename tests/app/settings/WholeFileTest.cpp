/*
 * Checks that WholeFile::write replaces a file only when the body it is given reports success, and
 * otherwise leaves the old bytes and no stray file. The body receives a QIODevice to fill, and its
 * result decides what write() returns.
 */
#include "app/settings/WholeFile.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <QFileDevice>
#include <QIODevice>
#include <QString>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Names of everything in a folder.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives no particular order, so the names are sorted to compare reliably.
    std::sort(names.begin(), names.end());
    return names;
}

// A write that stops half way, whatever stops it, leaves the old file as it
// was under its name and nothing beside it; a complete one replaces it.
TEST(WholeFile, TheOldFileStaysWholeUntilTheNewOneIsComplete)
{
    TempXdgEnv env;
    const std::string oldBytes(3000, 'o');
    const std::string newBytes(64 * 1024, 'n');
    struct Case {
        const char* name;
        std::function<bool(QIODevice&)> body;
        bool replaced;
    };
    const Case cases[] = {
        {"the writer gives up half way",
            [&](QIODevice& out) {
                // These 32768 of 65536 bytes are written without trouble; the false alone must
                // keep the old file in place.
                out.write(newBytes.data(), qint64(newBytes.size() / 2));
                return false;
            },
            false},
        {"the disk fills half way",
            [&](QIODevice& out) {
                const FileSizeLimit limit(8192);
                // Written bytes may still sit in the device's buffer, so a full count proves
                // little. The flush forces them out while the limit of 8192 still holds, and so
                // brings the failure to light.
                return out.write(newBytes.data(), qint64(newBytes.size())) == qint64(newBytes.size())
                    && static_cast<QFileDevice&>(out).flush();
            },
            false},
        {"complete", [&](QIODevice& out) { return out.write(newBytes.data(), qint64(newBytes.size())) > 0; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder per case, so that the listing below sees only what this case left behind.
        const fs::path folder = fs::path(env.root()) / c.name;
        fs::create_directories(folder);
        writeWholeFile((folder / "clip.mp4.PNG").string(), oldBytes);
        EXPECT_EQ(WholeFile::write(QString::fromStdString((folder / "clip.mp4.PNG").string()), c.body), c.replaced);
        EXPECT_EQ(readWholeFile((folder / "clip.mp4.PNG").string()), c.replaced ? newBytes : oldBytes);
        EXPECT_EQ(namesIn(folder), std::vector<std::string> {"clip.mp4.PNG"});
    }
    // A first write makes the folder it needs.
    const fs::path fresh = fs::path(env.root()) / "new" / "folder" / "a.png";
    EXPECT_TRUE(WholeFile::write(
        QString::fromStdString(fresh.string()), [](QIODevice& out) { return out.write("x", 1) == 1; }));
    EXPECT_EQ(readWholeFile(fresh.string()), "x");
}

} // namespace
