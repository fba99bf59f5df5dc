/*
 * Drives one TakePictureScreen, a rename dialog, against real picture files in a temporary folder.
 * The rename cases open it on a path, put a name into the edit, press save and then look at three
 * traces: the files on disk, the eNewFileName signal and the numbers sent through usageEvent. A
 * refused name, an unchanged name and a vanished file must leave neither signal nor number. The
 * last case checks where the preview picture comes from.
 */
#include "tests/ui/panels/PanelWidgetsSupport.h"

#include "tests/support/TempXdgEnv.h"
#include "tests/ui/panels/MediaTestFiles.h"
#include "ui/panels/MediaFolders.h"
#include "ui/panels/MediaThumbnails.h"
#include "ui/panels/TakePictureScreen.h"
#include "widgets/OVButton.h"
#include "widgets/OVLineEdit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>

namespace {

class RenameDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApp();
        folder = dir.path();
        // The names end in .jpg but the format asked for is PNG, which is lossless, so the preview
        // case can compare exact colours.
        writePicture(folder + "/a.jpg", Qt::green, {1280, 720}, "PNG");
        writePicture(folder + "/taken.jpg", Qt::blue, {1280, 720}, "PNG");
        dialog = std::make_unique<TakePictureScreen>();
        dialog->usageEvent = [this](int type, const QString&) { usage << type; };
    }
    void open(const QString& path)
    {
        dialog->setFile(path);
        dialog->show();
    }

    TempXdgEnv env;
    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<TakePictureScreen> dialog;
    QList<int> usage;
};

} // namespace

TEST_F(RenameDialog, RenamesOnDiskAndSignalsTheNewPath)
{
    open(folder + "/a.jpg");
    EXPECT_EQ(dialog->nameEdit()->text(), "a");
    QSignalSpy renamed(dialog.get(), &TakePictureScreen::eNewFileName);
    dialog->nameEdit()->setText("b");
    dialog->saveButton()->click();
    ASSERT_EQ(renamed.size(), 1);
    // The edit holds the name without its suffix, and the rename puts the old suffix back: "b"
    // becomes b.jpg.
    EXPECT_EQ(renamed.first().first().toString(), folder + "/b.jpg");
    EXPECT_TRUE(QFile::exists(folder + "/b.jpg"));
    EXPECT_FALSE(QFile::exists(folder + "/a.jpg"));
    EXPECT_EQ(usage, QList<int>{10});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->currentPath().isEmpty());
}

TEST_F(RenameDialog, RefusedNamesChangeNothingAndSendNothing)
{
    struct Case {
        const char* typed;
        const char* edit; // what the edit holds after typing
        // False marks input that turns into a usable name once filtered: "a/b" becomes "ab".
        // Saving it would rename a.jpg, which the later rows still need, so for those rows only
        // the filtering is checked.
        bool warning;
    } cases[] = {
        {"taken", "taken", true}, {"../x", "..x", true}, {"a/b", "ab", false}, {"", "", true}, {"..", "..", true},
        {"x:*?\"<>|", "x", false},
    };
    for (const Case& c : cases) {
        open(folder + "/a.jpg");
        QSignalSpy renamed(dialog.get(), &TakePictureScreen::eNewFileName);
        dialog->nameEdit()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(dialog->nameEdit()->text(), QString::fromUtf8(c.edit)) << c.typed;
        if (!c.warning) {
            dialog->onBtnCloseClicked();
            continue;
        }
        dialog->saveButton()->click();
        EXPECT_TRUE(renamed.isEmpty()) << c.typed;
        EXPECT_TRUE(dialog->warningShown()) << c.typed;
        EXPECT_TRUE(QFile::exists(folder + "/a.jpg")) << c.typed;
        // The warning goes with the next change of the text.
        dialog->nameEdit()->setText("z");
        EXPECT_FALSE(dialog->warningShown());
        dialog->onBtnCloseClicked();
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"a.jpg", "taken.jpg"}));
    EXPECT_TRUE(usage.isEmpty());
}

TEST_F(RenameDialog, UnchangedNameClosesAndMissingFileStaysOpen)
{
    open(folder + "/a.jpg");
    QSignalSpy renamed(dialog.get(), &TakePictureScreen::eNewFileName);
    dialog->saveButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(renamed.isEmpty());

    open(folder + "/a.jpg");
    // Removed after the dialog has opened, so the failure comes from the rename itself and not
    // from setFile.
    QFile::remove(folder + "/a.jpg");
    dialog->nameEdit()->setText("c");
    dialog->saveButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(renamed.isEmpty());
    EXPECT_TRUE(usage.isEmpty());
}

TEST_F(RenameDialog, PreviewIsTheStoredThumbnailForARecording)
{
    const QString recording = MediaFolders::recordFolder() + "r.b.mp4";
    QDir().mkpath(MediaFolders::recordFolder());
    // An empty file: the preview cannot come from the recording, only from the thumbnail stored
    // below.
    QFile(recording).open(QIODevice::WriteOnly);
    writePicture(
        MediaThumbnails::thumbnailPath(MediaFolders::videoListFolder(), recording), Qt::red, {1280, 720}, "PNG");
    open(recording);
    EXPECT_EQ(dialog->nameEdit()->text(), "r.b");
    const QImage shown = dialog->previewLabel()->pixmap().toImage();
    // 1280 x 720 fitted into 240 x 180 is 240 x 135, which leaves bars of about 22 rows. Row 90 is
    // therefore picture and row 2 is bar.
    ASSERT_EQ(shown.size(), QSize(240, 180));
    EXPECT_EQ(QColor(shown.pixel(120, 90)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(120, 2)), QColor(Qt::black)); // letterboxed

    open(folder + "/a.jpg");
    EXPECT_EQ(QColor(dialog->previewLabel()->pixmap().toImage().pixel(120, 90)), QColor(Qt::green));
    saveScreenshot(dialog.get(), "rename-dialog");
}
