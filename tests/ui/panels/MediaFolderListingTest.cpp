/*
 * Checks how media files are found below a folder: which suffixes count, in what order files come,
 * what empty and missing folders give, and that symbolic links cannot trap the walk. The listing
 * tests build a small tree in a temporary folder, list it, and in most cases compare paths
 * relative to its root. The result has a flag beside the file list, so an empty folder can be told
 * from one that holds only other files.
 */
#include "ui/panels/MediaFolderListing.h"

#include "tests/ui/panels/MediaTestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Makes the paths comparable with fixed text, since the temporary folder's name differs from run
// to run; the order is kept.
QStringList names(const QStringList& paths, const QString& root)
{
    QStringList out;
    for (const QString& p : paths)
        out << QDir(root).relativeFilePath(p);
    return out;
}

} // namespace

TEST(MediaFolderListing, TypeTestMatchesTheLastSuffixWithoutRegardToCase)
{
    struct Case {
        const char* name;
        bool record;
        bool snapshot;
    } cases[] = {
        {"clip.MP4", true, false},
        {"clip.mp", false, false},     // a part of a type is no type
        {"a.b.flv", true, false},      // only the last suffix counts
        {"noSuffix", false, false},
        {"shot.jfif", false, true},
        {"shot.Jpe", false, true},
        {"shot.jpg.txt", false, false},
        {"movie.mkv", true, false},
        {"v.", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MediaFolderListing::typeMatches(c.name, MediaFolderListing::kRecordTypes), c.record) << c.name;
        EXPECT_EQ(MediaFolderListing::typeMatches(c.name, MediaFolderListing::kSnapshotTypes), c.snapshot) << c.name;
    }
}

TEST(MediaFolderListing, ListsDepthFirstByNameIgnoringCaseWithSubfoldersInPlace)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + "/b.mp4");
    touch(root + "/A.mp4");
    touch(root + "/c/inner.flv");
    touch(root + "/c/Deeper/x.avi");
    touch(root + "/d.mp4");
    touch(root + "/notes.txt");
    const MediaFolderListing::Result result = MediaFolderListing::list(root, MediaFolderListing::kRecordTypes);
    EXPECT_TRUE(result.anyEntry);
    // Folders are sorted among the files, so the contents of c come between b.mp4 and d.mp4.
    // Inside c the same rule puts Deeper before inner.flv.
    EXPECT_EQ(names(result.files, root),
        QStringList({"A.mp4", "b.mp4", "c/Deeper/x.avi", "c/inner.flv", "d.mp4"}));
}

TEST(MediaFolderListing, EmptyMissingAndForeignFolders)
{
    QTemporaryDir dir;
    // A missing folder gives the same answer as an empty one, not an error.
    EXPECT_FALSE(MediaFolderListing::list(dir.path() + "/missing", MediaFolderListing::kRecordTypes).anyEntry);
    EXPECT_FALSE(MediaFolderListing::list(dir.path(), MediaFolderListing::kRecordTypes).anyEntry);
    touch(dir.path() + "/only.txt");
    const auto result = MediaFolderListing::list(dir.path(), MediaFolderListing::kRecordTypes);
    EXPECT_TRUE(result.anyEntry); // the folder is not empty, though nothing is listed
    EXPECT_TRUE(result.files.isEmpty());
}

TEST(MediaFolderListing, SymlinkLoopEndsAndListsEachFileOnce)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    touch(root + "/sub/one.jpg");
    // "back" leads up to the root and "self" leads to sub, so the one picture can be reached as
    // self/one.jpg, sub/one.jpg, sub/back/sub/one.jpg and so on.
    ASSERT_EQ(::symlink(root.toLocal8Bit().constData(), (root + "/sub/back").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink((root + "/sub").toLocal8Bit().constData(), (root + "/self").toLocal8Bit().constData()), 0);
    const auto result = MediaFolderListing::list(root, MediaFolderListing::kSnapshotTypes);
    // "self" comes before "sub" by name, so the picture is found there first.
    EXPECT_EQ(names(result.files, root), QStringList({"self/one.jpg"}));
}
