/*
 * Checks the renaming of a media file by its base name, first the rules for names and then the
 * effect on disk. The caller gives the new name without a suffix, the last suffix of the old file
 * is kept, and a verdict tells the outcome, with the new path handed back through a pointer. The
 * disk cases run in table order on one folder, so a later case meets what an earlier one left.
 */
#include "ui/panels/MediaFileRename.h"

#include "tests/ui/panels/MediaTestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(MediaFileRename, WholeNameIsChecked)
{
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {
        {"b", true}, {"two words", true}, {"a.b", true}, {"", false}, {"   ", false}, {".", false}, {"..", false}, {".hidden", false}, {"..x", false},
        {"../x", false}, {"a/b", false}, {"a\\b", false}, {"x:y", false}, {"w*", false}, {"q?", false},
        {"\"q\"", false}, {"<a>", false}, {"a|b", false}, {"tab\there", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaFileRename::isValidName(QString::fromUtf8(c.name)), c.valid) << c.name;
    // One forbidden character makes a whole name invalid above; here the characters are dropped
    // and the rest is kept in order.
    EXPECT_EQ(MediaFileRename::withoutForbidden("a/b\\c:d*e?f\"g<h>i|j"), "abcdefghij");
}

TEST(MediaFileRename, RenameOutcomesOnDisk)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    touch(folder + "/a.mp4");
    touch(folder + "/taken.mp4");
    touch(folder + "/a.b.mp4");
    QDir().mkpath(folder + "/x");

    // The first six cases must leave a.mp4 alone, because the seventh still needs it to make
    // b.mp4. A new case that renames a.mp4 has to come after them.
    struct Case {
        const char* from;
        const char* to;
        MediaFileRename::Verdict verdict;
        const char* result; // the file present afterwards
    } cases[] = {
        {"a.mp4", "a", MediaFileRename::Verdict::Unchanged, "a.mp4"},
        {"a.mp4", "taken", MediaFileRename::Verdict::Taken, "a.mp4"},
        {"a.mp4", "../x", MediaFileRename::Verdict::Invalid, "a.mp4"},
        {"a.mp4", "x/b", MediaFileRename::Verdict::Invalid, "a.mp4"},
        {"a.mp4", "", MediaFileRename::Verdict::Invalid, "a.mp4"},
        {"gone.mp4", "b", MediaFileRename::Verdict::Missing, "a.mp4"},
        {"a.mp4", "b", MediaFileRename::Verdict::Done, "b.mp4"},
        {"a.b.mp4", "c", MediaFileRename::Verdict::Done, "c.mp4"}, // the last suffix stays
    };
    for (const Case& c : cases) {
        QString renamed;
        EXPECT_EQ(MediaFileRename::rename(folder + "/" + c.from, QString::fromUtf8(c.to), &renamed), c.verdict)
            << c.from << " -> " << c.to;
        EXPECT_TRUE(QFile::exists(folder + "/" + c.result)) << c.result;
        if (c.verdict == MediaFileRename::Verdict::Done) {
            EXPECT_EQ(renamed, folder + "/" + c.result);
        }
    }
    // An empty name would have produced ".mp4", and "x/b" would have moved the file into the
    // folder x, which exists for that reason.
    EXPECT_FALSE(QFile::exists(folder + "/.mp4"));
    EXPECT_TRUE(QDir(folder + "/x").entryList(QDir::Files).isEmpty());
}

TEST(MediaFileRename, FailureOnDiskIsReportedAsFailure)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/ro");
    touch(dir.path() + "/ro/a.mp4");
    // Renaming changes the folder's entries, so taking the write right from the folder is enough
    // to make it fail.
    QFile::setPermissions(dir.path() + "/ro", QFile::ReadOwner | QFile::ExeOwner);
    // Root can write here regardless of the permissions, and the rename would then succeed.
    if (QFile(dir.path() + "/ro/probe").open(QIODevice::WriteOnly))
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    QString renamed;
    EXPECT_EQ(MediaFileRename::rename(dir.path() + "/ro/a.mp4", "b", &renamed), MediaFileRename::Verdict::Failed);
    EXPECT_TRUE(renamed.isEmpty());
    // The temporary folder can only be removed with its contents once this one is writable again.
    QFile::setPermissions(dir.path() + "/ro", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
