#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// The README's block that removes everything of ours but the recordings and
// snapshots: the first shell block after the paragraph that introduces it.
QString removalBlock()
{
    QFile readme(QStringLiteral(SOURCE_TOP "/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype paragraph = text.indexOf(QStringLiteral("\nRemove everything of ours"));
    const QString fence = QStringLiteral("```sh\n");
    const qsizetype start = paragraph < 0 ? -1 : text.indexOf(fence, paragraph);
    const qsizetype end = start < 0 ? -1 : text.indexOf(QStringLiteral("\n```"), start + fence.size());
    return end < 0 ? QString() : text.mid(start + fence.size(), end - start - fence.size() + 1);
}

bool touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// What is left under `root`, by path below it.
QStringList leftUnder(const QString& root)
{
    QStringList left;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        left << QDir(root).relativeFilePath(it.next());
    left.sort();
    return left;
}

} // namespace

// A user pastes the block whole, in sh or in bash, with or without
// XDG_RUNTIME_DIR, at the top of the source tree, or the block without its
// last line to keep the build: it ends with status 0 and leaves of ours only
// the recordings and snapshots. The camera is registered first, as on a
// user's machine. `id -u` answers with a number no user here has, so that the
// block removes no lock or frame area of a program that runs on this machine
// meanwhile; the tools it runs use the real one (theirs go with the folders).
TEST(ReadmeRemoval, EndsWellAndLeavesOnlyRecordingsAndSnapshots)
{
    const QString block = removalBlock();
    ASSERT_TRUE(block.contains(QStringLiteral("regsvr")) && block.endsWith(QStringLiteral("rm -rf build\n"))) << block.toStdString();
    const QString fakeUser = QString::number(3000000000u + unsigned(getpid()));
    for (const char* shell : {"sh", "bash"}) {
        for (const bool runtimeDir : {true, false}) {
            for (const bool keepBuild : {false, true}) {
                SCOPED_TRACE(std::string(shell) + (runtimeDir ? " with" : " without") + " XDG_RUNTIME_DIR"
                    + (keepBuild ? ", keeping the build" : ""));
                QTemporaryDir dir;
                ASSERT_TRUE(dir.isValid());
                const QString root = dir.path();
                const QString home = root + "/home", data = home + "/.local/share/vantiro";
                // The source tree's build, as a link to the build's install tree.
                ASSERT_TRUE(QDir().mkpath(root + "/build") && QDir().mkpath(root + "/src"));
                ASSERT_TRUE(QFile::link(QStringLiteral(VANTIRO_INSTALL_ROOT), root + "/build/install-root"));
                ASSERT_TRUE(QFile::link(root + "/build", root + "/src/build"));
                ASSERT_TRUE(touch(root + "/bin/id"));
                QFile id(root + "/bin/id");
                ASSERT_TRUE(id.open(QIODevice::WriteOnly));
                id.write("#!/bin/sh\n[ \"$1\" = -u ] && exec echo " + fakeUser.toUtf8() + "\nexec /usr/bin/id \"$@\"\n");
                id.close();
                id.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                for (const char* kept : {"/UserRecord/clip.flv", "/UserPhoto/shot.jpg"})
                    ASSERT_TRUE(touch(data + kept));
                for (const QString& ours : {data + "/config/settingConfig.ini", data + "/cache/.x.part-abc123",
                         home + "/.local/state/vantiro/log/vantirolog.log",
                         home + "/.config/autostart/OvelaCamera.desktop"})
                    ASSERT_TRUE(touch(ours));
                QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                const QString runtime = runtimeDir ? root + "/run" : root + "/tmp/vantiro-runtime-" + fakeUser;
                ASSERT_TRUE(touch(runtime + "/OvVCamRun.lock"));
                ASSERT_TRUE(touch(runtime + "/vantiro-OvShared-" + fakeUser + ".lock"));
                QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

                std::vector<std::string> env {"-i", "PATH=" + root.toStdString() + "/bin:/usr/bin:/bin",
                    "HOME=" + home.toStdString(), "TMPDIR=" + root.toStdString() + "/tmp"};
                if (runtimeDir)
                    env.push_back("XDG_RUNTIME_DIR=" + runtime.toStdString());
                const auto run = [&](std::vector<std::string> command, std::string* out) {
                    std::vector<std::string> args = env;
                    args.insert(args.end(), command.begin(), command.end());
                    // From the top of the source tree, as the README says.
                    const QString before = QDir::currentPath();
                    QDir::setCurrent(root + "/src");
                    const int status = ChildProcess::run("/usr/bin/env", args, out);
                    QDir::setCurrent(before);
                    return status;
                };
                const std::string version = "build/install-root/" VANTIRO_VERSION;
                std::string out;
                ASSERT_EQ(run({version + "/regsvr", "/s", version + "/libSorvex.so"}, &out), 0) << out;
                ASSERT_TRUE(QFile::exists(data + "/com-registry.ini")) << leftUnder(root).join(' ').toStdString();

                QString pasted = block;
                if (keepBuild)
                    pasted.remove(QStringLiteral("rm -rf build\n"));
                EXPECT_EQ(run({shell, "-c", pasted.toStdString()}, &out), 0) << out;
                EXPECT_EQ(leftUnder(data), (QStringList {"UserPhoto", "UserPhoto/shot.jpg", "UserRecord",
                                               "UserRecord/clip.flv"}));
                for (const QString& gone : {home + "/.local/state/vantiro", home + "/.config/autostart/OvelaCamera.desktop",
                         runtime + "/OvVCamRun.lock", runtime + "/vantiro-OvShared-" + fakeUser + ".lock"})
                    EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
                if (!runtimeDir) {
                    EXPECT_FALSE(QFileInfo::exists(runtime)) << "the folder made without XDG_RUNTIME_DIR";
                }
                EXPECT_EQ(QFileInfo(root + "/src/build").isSymLink(), keepBuild);
                EXPECT_TRUE(QFileInfo::exists(QStringLiteral(VANTIRO_INSTALL_ROOT "/version.ini")));
            }
        }
    }
}
