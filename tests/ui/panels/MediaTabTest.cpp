/*
 * Drives the media tab with its recording and snapshot grids and its video and picture pages,
 * using real widgets, a fake engine and files in a temporary environment. Files and saved lists
 * are put in place first, because the grids are filled by the time make() returns; after that the
 * tests act through addMediaFile, recordStopped and the cell menu, and look at grids, playlists
 * and disk. A cell keeps its state in item data: 33 is the shown name, 34 whether it is on a
 * playlist, 35 the file's path and 45 whether it is being recorded.
 */
#include "tests/ui/panels/FakeMediaPanelEngine.h"
#include "tests/ui/panels/MediaTestFiles.h"
#include "tests/ui/panels/PanelWidgetsSupport.h"

#include "app/settings/source_config.h"
#include "tests/support/TempXdgEnv.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "ui/panels/MediaFolders.h"
#include "ui/panels/MediaThumbnails.h"
#include "ui/panels/TakePictureScreen.h"
#include "ui/panels/VideoPlaylist.h"
#include "ui/panels/videosources.h"
#include "ui/panels/widgetpagepicture.h"
#include "ui/panels/widgetpagevideo.h"
#include "widgets/OVButton.h"
#include "widgets/OVLineEdit.h"
#include "widgets/OvBasalTablewidget.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStackedWidget>

#include <unistd.h>

namespace {

// Reads the shown names in the order of the given cells, so one comparison checks both content and
// order.
QStringList names(const QList<QTableWidgetItem*>& cells)
{
    QStringList out;
    for (const QTableWidgetItem* cell : cells)
        out << cell->data(33).toString();
    return out;
}

struct Place {
    int row;
    int column;
};

// Each test gets an environment and an engine of its own. The tab is not built in SetUp, since a
// test must first create the files it wants listed.
class MediaTab : public ::testing::Test {
protected:
    void SetUp() override { ensureWidgetApp(); }
    std::unique_ptr<videosources> make()
    {
        auto tab = std::make_unique<videosources>(engine);
        // The answer is read when the question is asked, so a test can change agree after the tab
        // is made.
        tab->confirm = [this](const QString&) { return agree; };
        tab->videoPage()->confirm = [this](const QString&) { return agree; };
        tab->picturePage()->confirm = [this](const QString&) { return agree; };
        // Messages from the two pages are swallowed, so none opens a box during a test.
        tab->videoPage()->notify = [](const QString&) {};
        tab->picturePage()->notify = [](const QString&) {};
        return tab;
    }
    QString records() const { return MediaFolders::recordFolder(); }
    QString photos() const { return MediaFolders::snapshotFolder(); }

    // As a member it is built before SetUp and before the tab, and it goes after the tab, which is
    // local to each test.
    TempXdgEnv env;
    FakeMediaPanelEngine engine;
    bool agree = true;
};

} // namespace

TEST_F(MediaTab, GridsListTheFoldersInNameOrderWithTheirGeometry)
{
    // The upper-case suffix still counts, while "notes.txt" and "f.mp" are left out for their
    // type.
    for (const char* name : {"b.mp4", "A.mp4", "sub/c.MKV", "d.flv", "e.avi", "notes.txt", "f.mp"})
        writeRecording(records() + name);
    touch(records() + "cut.mp4"); // nothing in it plays: not listed
    writePicture(photos() + "s1.jfif", Qt::red);
    ASSERT_EQ(::symlink(photos().toLocal8Bit().constData(), (photos() + "loop").toLocal8Bit().constData()), 0);
    auto tab = make();

    // Names are shown without their suffix. The subfolder is sorted in as "sub", after "e.avi",
    // which is why c comes last.
    EXPECT_EQ(names(tab->cells(tab->recordGrid())), QStringList({"A", "b", "d", "e", "c"}));
    // Four cells fill a row and a row is 85 high, so five recordings need two rows and a height of
    // 170. The fifth cell, index 4, starts the second row at column 0.
    EXPECT_EQ(tab->recordGrid()->rowCount(), 2);
    EXPECT_EQ(tab->recordGrid()->height(), 170);
    QTableWidgetItem* fifth = tab->cells(tab->recordGrid())[4];
    EXPECT_EQ(fifth->row(), 1);
    EXPECT_EQ(fifth->column(), 0);
    EXPECT_FALSE(tab->emptyPictureShown(tab->recordGrid()));
    // Recordings without a stored thumbnail are asked for one each.
    EXPECT_EQ(engine.thumbnailRequests.size(), 5);

    // The loop back to the snapshot folder ends; the .jfif picture decodes.
    const QList<QTableWidgetItem*> shots = tab->cells(tab->photoGrid());
    ASSERT_EQ(shots.size(), 1);
    const QImage thumb = shots[0]->icon().pixmap(100, 75).toImage();
    // A threshold instead of exact red leaves room for small changes of colour from compression
    // and scaling.
    EXPECT_GT(qRed(thumb.pixel(50, 37)), 200);
    EXPECT_EQ(tab->photoGrid()->height(), 85);
    tab->stack()->setCurrentIndex(2);
    saveScreenshot(tab.get(), "media-tab-grid");
}

TEST_F(MediaTab, NewRecordingGoesFirstAndCarriesTheMarkUntilItStops)
{
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"})
        writeRecording(records() + name);
    auto tab = make();
    ASSERT_EQ(tab->recordGrid()->rowCount(), 1);
    const QString recording = records() + "new.mp4";
    // The second argument tells the kind, 0 for a recording and 1 for a snapshot. The file does
    // not exist yet, and a recording is entered all the same.
    tab->addMediaFile(recording, 0);
    const QList<QTableWidgetItem*> cells = tab->cells(tab->recordGrid());
    // The new cell goes in front of the name order and shows its name with the suffix, unlike the
    // cells listed from disk.
    EXPECT_EQ(names(cells), QStringList({"new.mp4", "a", "b", "c", "d"}));
    // The new cell pushes the others on by one place: d moves from row 0, column 3 to row 1,
    // column 0, and the height grows from 85 to 170.
    EXPECT_EQ(cells[4]->row(), 1);
    EXPECT_EQ(cells[4]->column(), 0);
    EXPECT_EQ(tab->recordGrid()->height(), 170);
    EXPECT_TRUE(cells[0]->data(45).toBool());
    EXPECT_TRUE(tab->recordButton()->isChecked());
    EXPECT_EQ(tab->stack()->currentIndex(), 2);

    // The file must be there before the stop, or the entry would be taken out as a recording that
    // kept nothing.
    touch(recording);
    tab->recordStopped();
    // These are the items fetched before the stop, so the cell has to be changed in place and not
    // built anew.
    EXPECT_FALSE(cells[0]->data(45).toBool());
    EXPECT_FALSE(tab->recordButton()->isChecked());
    EXPECT_EQ(cells[0]->data(33).toString(), "new.mp4");
    EXPECT_TRUE(engine.thumbnailRequests.contains("new.mp4 1"));

    // The thumbnail arrives under the one canonical name.
    QImage frame(1280, 720, QImage::Format_ARGB32);
    frame.fill(Qt::blue);
    // Raising the engine's signal by hand plays the part of a decoded frame; the tab then writes
    // the thumbnail file.
    engine.gridThumbnail(recording, frame);
    EXPECT_TRUE(QFile::exists(MediaThumbnails::thumbnailPath(MediaFolders::videoListFolder(), recording)));

    // A snapshot that does not exist adds nothing.
    tab->addMediaFile(photos() + "missing.jpg", 1);
    EXPECT_TRUE(tab->cells(tab->photoGrid()).isEmpty());
    EXPECT_TRUE(tab->emptyPictureShown(tab->photoGrid()));
}

// A recording that kept nothing (no picture came, the disk was full from
// the start, its file or folder was deleted) leaves no entry behind.
TEST_F(MediaTab, ARecordingThatLeftNoFileLeavesNoEntry)
{
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "beside another recording" : "alone");
        // Both rounds share one environment, so the folder is emptied and made again before each
        // tab is built.
        QDir(records()).removeRecursively();
        QDir().mkpath(records());
        if (another)
            writeRecording(records() + "a.mp4");
        auto tab = make();
        tab->addMediaFile(records() + "gone.mp4", 0);
        // While the recording runs its entry is there without a file; only the stop looks for one.
        ASSERT_EQ(tab->cells(tab->recordGrid()).size(), another ? 2 : 1);
        tab->recordStopped();
        EXPECT_EQ(names(tab->cells(tab->recordGrid())), another ? QStringList({"a"}) : QStringList());
        EXPECT_EQ(tab->emptyPictureShown(tab->recordGrid()), !another);
        EXPECT_FALSE(tab->recordButton()->isChecked());
    }
}

TEST_F(MediaTab, MenuEnablingTable)
{
    writeRecording(records() + "a.mp4");
    writePicture(photos() + "s.jpg", Qt::green);
    auto tab = make();
    tab->addMediaFile(records() + "rec.mp4", 0);
    // The recording in progress was added last but stands first, so a.mp4 is at index 1.
    QTableWidgetItem* recording = tab->cells(tab->recordGrid())[0];
    QTableWidgetItem* listed = tab->cells(tab->recordGrid())[1];
    QTableWidgetItem* shot = tab->cells(tab->photoGrid())[0];

    struct Case {
        const char* what;
        QTableWidgetItem* cell;
        bool inPlaylist;
        QStringList enabled;
        QStringList disabled;
    } cases[] = {
        {"recording in progress", recording, false, {"Open the folder"}, {"Add to playlist", "Rename", "Delete"}},
        {"recording", listed, false, {"Open the folder", "Add to playlist", "Rename", "Delete"}, {}},
        {"recording in the list", listed, true, {"Open the folder", "Rename", "Delete"}, {"Add to playlist"}},
        {"snapshot", shot, false, {"Preview", "Open the folder", "Add to playlist", "Rename", "Delete"}, {}},
    };
    for (const Case& c : cases) {
        // The mark is set on the cell directly, without a playlist behind it, because the menu
        // goes by the mark.
        c.cell->setData(34, c.inPlaylist);
        QObject owner;
        const QList<QAction*> actions = tab->menuActions(c.cell, &owner);
        // Splitting keeps the menu's order, so the comparisons check the order of the entries as
        // well as their state.
        QStringList on, off;
        for (QAction* a : actions)
            (a->isEnabled() ? on : off) << a->text();
        EXPECT_EQ(on, c.enabled) << c.what;
        EXPECT_EQ(off, c.disabled) << c.what;
    }
}

// Where no file manager answers and nothing on the desktop opens folders
// (no launcher on the PATH either), "Open the folder" on a recording or a
// snapshot says so in a tip that names the folder, so that the user can go
// there.
TEST_F(MediaTab, OpenTheFolderWhereNothingOpensFoldersNamesTheFolderInATip)
{
    writeRecording(records() + "a.mp4");
    writePicture(photos() + "s.jpg", Qt::green);
    auto tab = make();
    // Both variables belong to the whole process and are put back at the end, or later tests would
    // run without programs and with another home.
    const QByteArray path = qgetenv("PATH");
    const QByteArray home = qgetenv("HOME");
    qputenv("PATH", QByteArray::fromStdString(env.root() + "/no-programs"));
    // A folder in the home folder is named from there; another one whole.
    for (const bool inHome : {false, true}) {
        for (QTableWidgetItem* cell : {tab->cells(tab->recordGrid())[0], tab->cells(tab->photoGrid())[0]}) {
            // The cell's path gives the folder in full; the expected text is worked out from it
            // for each round.
            const QString whole = QDir::toNativeSeparators(QFileInfo(cell->data(35).toString()).absolutePath());
            qputenv("HOME", inHome ? QByteArray::fromStdString(env.root()) : home);
            // The cut leaves the slash in place: with a root of /tmp/t, the folder /tmp/t/rec is
            // expected as ~/rec.
            const QString folder = inHome ? "~" + whole.mid(int(env.root().size())) : whole;
            // Cutting by length is only right if the folder really lies below the root.
            ASSERT_TRUE(!inHome || whole.startsWith(QString::fromStdString(env.root() + "/")));
            SCOPED_TRACE(folder.toStdString());
            tab->runMenuCommand(cell, "Open the folder");
            MessageTipWidget* shown = nullptr;
            // Tips from earlier rounds may still be children of the tab, so only a visible one
            // counts.
            for (MessageTipWidget* tip : tab->findChildren<MessageTipWidget*>())
                if (tip->isVisible())
                    shown = tip;
            ASSERT_NE(shown, nullptr) << "nothing said";
            EXPECT_EQ(shown->text(1), "No file manager opened the folder");
            // A long folder is shortened in its middle: its start and its own
            // name still show.
            const QString named = shown->text(2);
            // The text is split at the ellipsis (U+2026). For "/tmp/lo…/rec" the part before it
            // must begin the folder and the part after it must end the folder.
            EXPECT_TRUE(named == folder
                || (named.contains(QChar(0x2026)) && folder.startsWith(named.section(QChar(0x2026), 0, 0))
                    && folder.endsWith(named.section(QChar(0x2026), 1))))
                << named.toStdString();
            saveScreenshot(shown, "media-tab-no-file-manager");
            // Left visible, this tip could be taken for the next round's answer.
            shown->hide();
        }
    }
    qputenv("PATH", path);
    qputenv("HOME", home);
}

TEST_F(MediaTab, AddDeleteAndRenameActOnTheClickedCell)
{
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4"})
        writeRecording(records() + name);
    auto tab = make();
    QList<QTableWidgetItem*> cells = tab->cells(tab->recordGrid());
    // Another cell selected does not matter: the clicked one is added.
    tab->recordGrid()->setCurrentItem(cells[3]);
    tab->runMenuCommand(cells[1], "Add to playlist");
    ASSERT_EQ(tab->videoPage()->playlist().rows().size(), 1);
    EXPECT_EQ(tab->videoPage()->playlist().rows()[0].path, records() + "b.mp4");
    EXPECT_TRUE(cells[1]->data(34).toBool());
    EXPECT_FALSE(cells[3]->data(34).toBool());

    // Deleting asks first; no is no.
    agree = false;
    // With agree false the answer is no, so the file must survive the command.
    tab->runMenuCommand(cells[1], "Delete");
    EXPECT_TRUE(QFile::exists(records() + "b.mp4"));
    agree = true;
    tab->runMenuCommand(cells[1], "Delete");
    EXPECT_FALSE(QFile::exists(records() + "b.mp4"));
    EXPECT_TRUE(QFile::exists(records() + "d.mp4"));
    // The playlist row goes together with the file, though only the grid cell was clicked.
    EXPECT_TRUE(tab->videoPage()->playlist().rows().isEmpty());
    EXPECT_EQ(names(tab->cells(tab->recordGrid())), QStringList({"a", "c", "d", "e"}));
    // Five cells took two rows; the four that remain close up into one, which is 85 high.
    EXPECT_EQ(tab->recordGrid()->height(), 85);

    // The recording in progress cannot be deleted.
    tab->addMediaFile(records() + "live.mp4", 0);
    // The file is created so that its survival can be seen: the delete command must do nothing
    // even though agree is true.
    touch(records() + "live.mp4");
    tab->runMenuCommand(tab->cells(tab->recordGrid())[0], "Delete");
    EXPECT_TRUE(QFile::exists(records() + "live.mp4"));
    EXPECT_EQ(tab->cells(tab->recordGrid()).size(), 5);
    tab->recordStopped();

    // Rename: the file, the cell, the playlist row and the thumbnail follow.
    cells = tab->cells(tab->recordGrid());
    QTableWidgetItem* a = cells[1];
    ASSERT_EQ(a->data(33).toString(), "a");
    tab->runMenuCommand(a, "Add to playlist");
    const QString thumbs = MediaFolders::videoListFolder();
    // The fake engine has sent no picture here, so a thumbnail file is put in place for the rename
    // to move.
    touch(MediaThumbnails::thumbnailPath(thumbs, records() + "a.mp4"));
    tab->runMenuCommand(a, "Rename");
    ASSERT_NE(tab->renameDialog(), nullptr);
    // Only the base name is typed; the suffix .mp4 is kept by the rename.
    tab->renameDialog()->nameEdit()->setText("z");
    tab->renameDialog()->saveButton()->click();
    EXPECT_TRUE(QFile::exists(records() + "z.mp4"));
    EXPECT_EQ(a->data(33).toString(), "z");
    EXPECT_EQ(a->data(35).toString(), records() + "z.mp4");
    // A thumbnail is named after the whole file name plus ".PNG", so a.mp4.PNG has to become
    // z.mp4.PNG.
    EXPECT_TRUE(QFile::exists(thumbs + "z.mp4.PNG"));
    EXPECT_FALSE(QFile::exists(thumbs + "a.mp4.PNG"));
    // The row added before the rename must point to the new path, or the playlist would name a
    // file that is gone.
    EXPECT_EQ(tab->videoPage()->playlist().rows()[0].path, records() + "z.mp4");
    EXPECT_TRUE(engine.log.contains("usage 10"));

    // Deleting the last cells shows the empty picture again.
    for (QTableWidgetItem* cell : tab->cells(tab->recordGrid()))
        tab->runMenuCommand(cell, "Delete");
    EXPECT_TRUE(tab->emptyPictureShown(tab->recordGrid()));
    // Without cells there are no rows, and the grid shrinks to nothing.
    EXPECT_EQ(tab->recordGrid()->height(), 0);
    saveScreenshot(tab.get(), "media-tab-record");
}

TEST_F(MediaTab, DeletionIsConfirmedInTheTipBox)
{
    writeRecording(records() + "a.mp4");
    writeRecording(records() + "b.mp4");
    auto tab = make();
    // With the test's own answer taken away, the tab asks through its tip box.
    tab->confirm = nullptr;
    tab->show();
    for (bool agreeNow : {false, true}) {
        // The refusal comes first and leaves a.mp4 at index 0, so the second round asks about the
        // same file.
        tab->runMenuCommand(tab->cells(tab->recordGrid())[0], "Delete");
        auto* tip = tab->findChild<MessageTipWidget*>();
        ASSERT_NE(tip, nullptr);
        // The command returns while the question is still open; the deletion waits for a click on
        // one of the buttons.
        ASSERT_TRUE(tip->isVisible());
        EXPECT_TRUE(QFile::exists(records() + "a.mp4")); // nothing goes before the answer
        (agreeNow ? tip->okButton() : tip->cancelButton())->click();
        EXPECT_FALSE(tip->isVisible());
        EXPECT_EQ(QFile::exists(records() + "a.mp4"), !agreeNow);
    }
    EXPECT_EQ(names(tab->cells(tab->recordGrid())), QStringList({"b"}));
}

// Cells whose files are on the saved video or picture list start marked as
// on a list; the others do not.
TEST_F(MediaTab, CellsOnTheSavedListsStartMarked)
{
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"})
        writeRecording(records() + name);
    writePicture(photos() + "p.jpg", Qt::green);
    writePicture(photos() + "q.jpg", Qt::blue);
    MediaList videos;
    videos.is_full = true;
    videos.items.append({"b", true, records() + "b.mp4", true});
    // Both lists are saved before make(), since the marks are set while the tab is being built.
    source_config().saveVideoList(videos);
    MediaList pictures;
    pictures.is_full = true;
    pictures.items.append({"q", true, photos() + "q.jpg", true});
    source_config().savePhotoList(pictures);

    auto tab = make();
    QStringList marked;
    // The recording grid is read first, so b stands before q in the result.
    for (OvBasalTablewidget* grid : {tab->recordGrid(), tab->photoGrid()}) {
        for (const QTableWidgetItem* cell : tab->cells(grid)) {
            if (cell->data(34).toBool())
                marked << cell->data(33).toString();
        }
    }
    EXPECT_EQ(marked, QStringList({"b", "q"}));
}

TEST_F(MediaTab, PlaylistFlagsFollowThePages)
{
    writePicture(photos() + "p.jpg", Qt::green);
    auto tab = make();
    QTableWidgetItem* shot = tab->cells(tab->photoGrid())[0];
    tab->runMenuCommand(shot, "Add to playlist");
    ASSERT_EQ(tab->picturePage()->pictureCount(), 1);
    EXPECT_TRUE(shot->data(34).toBool());
    // The picture is removed through the page and not through the cell, yet the cell's mark has to
    // be cleared. Only the list entry goes; the file stays on disk.
    tab->picturePage()->DeletePictureItem(tab->picturePage()->pictureAt(0));
    EXPECT_FALSE(shot->data(34).toBool());
    EXPECT_TRUE(QFile::exists(photos() + "p.jpg"));
}
