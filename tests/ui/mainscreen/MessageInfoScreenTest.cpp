/*
 * Drives a real MessageInfoScreen through its modes and checks button texts, part visibility,
 * files on disk and stored settings, then checks two item delegates by size hint and painted
 * pixels. The screen tests share a fixture that provides a widget application, a temporary folder
 * and lookup of child widgets by object name. Tests act by calling the screen's click slots or
 * clicking a button, and then read back the mode, since the same two buttons mean different things
 * in different modes. A step that raises a modal box needs its closer armed first.
 */
#include "ui/mainscreen/MessageInfoScreen.h"
#include "ui/mainscreen/mySongchildDelegate.h"
#include "ui/mainscreen/nofocusdelegate.h"

#include "app/settings/SettingConfig.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/support/WidgetTestApp.h"
#include "widgets/OVButton.h"
#include "widgets/TitleBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Closes the next modal box that comes up, once the event loop runs.
void closeNextModalBox()
{
    // Runs inside the box's own event loop: the first turn of it closes it.
    QTimer::singleShot(0, [] {
        // A zero timer can fire before the box is active, so a miss arms another one. Call this
        // before the step that opens the box: a blocking box would never let a later call run.
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            box->done(0);
        else
            closeNextModalBox();
    });
}

class MessageInfoScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(dir.isValid());
    }

    // The file is closed when f goes out of scope, so its full size is on disk before a caller
    // uses the path.
    QString makeFile(const QString& name, int bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        return path;
    }
    // Searches all descendants by object name and type. A miss is recorded under the name looked
    // for, and null is returned.
    template <class T>
    T* child(MessageInfoScreen& s, const char* name)
    {
        T* w = s.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // A fixture member, so it is built before SetUp creates the application and before a test body
    // touches the settings.
    TempXdgEnv env;
    QTemporaryDir dir;
};

} // namespace

TEST_F(MessageInfoScreenTest, EachModeShowsItsPartsAndButtons)
{
    MessageInfoScreen screen;
    EXPECT_EQ(screen.size(), QSize(300, 180));
    // Mode 2 is left out because its result is checked against the mode that came before it, below
    // the loop.
    struct Case {
        int mode;
        const char* title;
        const char* left;  // nullptr: hidden
        const char* right; // nullptr: hidden
        const char* ok;    // nullptr: hidden
        bool details, flow, message, close;
    } cases[] = {
        {0, "保存录制文件", "保存", "放弃", nullptr, true, false, false, false},
        {1, "警告", "确定", "后退", nullptr, false, false, true, false},
        {3, "提示", "打开文件", "打开目录", nullptr, false, false, true, true},
        {4, "提示", "停止录制", "继续录制", nullptr, false, false, true, false},
        {5, "提示", "打开文件", "打开目录", nullptr, false, false, true, false},
        {6, "提示", nullptr, nullptr, "保存", false, true, false, true},
    };
    auto* left = child<OVButton>(screen, "btnOpenFile");
    auto* right = child<OVButton>(screen, "btnOpenPath");
    auto* ok = child<OVButton>(screen, "btnOk");
    // One screen goes through all the cases, so each mode must also undo what the previous one
    // showed or hid.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        screen.setMode(c.mode);
        EXPECT_EQ(screen.titleBar()->titleText(), QString::fromUtf8(c.title));
        // The screen is never shown here, so isVisible() would be false for every child;
        // isHidden() still tells which ones were hidden explicitly.
        EXPECT_EQ(!left->isHidden(), c.left != nullptr);
        EXPECT_EQ(!right->isHidden(), c.right != nullptr);
        EXPECT_EQ(!ok->isHidden(), c.ok != nullptr);
        if (c.left) {
            EXPECT_EQ(left->text(), QString::fromUtf8(c.left));
        }
        if (c.right) {
            EXPECT_EQ(right->text(), QString::fromUtf8(c.right));
        }
        if (c.ok) {
            EXPECT_EQ(ok->text(), QString::fromUtf8(c.ok));
        }
        EXPECT_EQ(!child<QWidget>(screen, "Recordwidget")->isHidden(), c.details);
        EXPECT_EQ(!child<QWidget>(screen, "Flowwidget")->isHidden(), c.flow);
        EXPECT_EQ(!child<QWidget>(screen, "widget")->isHidden(), c.message);
        EXPECT_EQ(!screen.titleBar()->closeButton()->isHidden(), c.close);
    }
    // The failure notice adds its button and leaves the pair as it was.
    screen.setMode(3);
    // Mode 6 left the pair hidden and mode 3 brought it back, so a visible left button here shows
    // that mode 2 did not hide it.
    screen.setMode(2);
    EXPECT_FALSE(left->isHidden());
    EXPECT_FALSE(ok->isHidden());
    EXPECT_EQ(ok->text(), QString::fromUtf8("我知道了"));
}

TEST_F(MessageInfoScreenTest, RenameKeepsTheExtensionAndStaysInTheFolder)
{
    const QString original = makeFile("20260102090507.mp4", 2048);
    MessageInfoScreen screen;
    screen.showRecordFile(original);
    EXPECT_EQ(child<QLineEdit>(screen, "lineEdit_name")->text(), "20260102090507");
    // 2048 bytes / 1024 = 2.00 KB.
    EXPECT_EQ(child<QLabel>(screen, "label_size")->text(), "2.00 KB");
    screen.show();
    saveScreenshot(&screen, "message-info-save");

    // A name that would leave the folder is refused with a box; nothing moves.
    child<QLineEdit>(screen, "lineEdit_name")->setText("../escaped");
    // Must come before the click, which does not return until the refusal box is closed.
    closeNextModalBox();
    screen.onBtnOpenFileClicked();
    EXPECT_EQ(screen.mode(), 0);
    EXPECT_TRUE(QFile::exists(original));
    EXPECT_FALSE(QFile::exists(QDir(dir.path() + "/..").filePath("escaped.mp4")));

    child<QLineEdit>(screen, "lineEdit_name")->setText("holiday");
    // In mode 0 this slot saves: "holiday" plus the original ".mp4" gives holiday.mp4, and success
    // moves the screen to mode 3.
    screen.onBtnOpenFileClicked();
    EXPECT_EQ(screen.mode(), 3);
    saveScreenshot(&screen, "message-info-saved");
    EXPECT_FALSE(QFile::exists(original));
    EXPECT_TRUE(QFile::exists(dir.filePath("holiday.mp4")));
    EXPECT_FALSE(QFile::exists(dir.filePath("holiday.flv")));
    // Separators are normalised because the screen may hold the path in native form.
    EXPECT_EQ(QDir::fromNativeSeparators(screen.filePath()), dir.filePath("holiday.mp4"));
}

TEST_F(MessageInfoScreenTest, DroppingAskedTwiceThenDeletes)
{
    const QString file = makeFile("20260102090507.flv", 10);
    MessageInfoScreen screen;
    screen.showRecordFile(file);
    screen.show();
    screen.onBtnOpenPathClicked(); // drop?
    EXPECT_EQ(screen.mode(), 1);
    screen.onBtnOpenPathClicked(); // back
    EXPECT_EQ(screen.mode(), 0);
    screen.onBtnOpenPathClicked();
    // The file goes only on this confirmation in mode 1; the same slot in mode 0 would save it.
    screen.onBtnOpenFileClicked(); // yes, drop it
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(screen.isHidden());
}

TEST_F(MessageInfoScreenTest, StreamingAddressesGoToTheStore)
{
    SettingConfig& store = SettingConfig::instance();
    // Set before showFlowParameters(), which fills the edit fields from these values.
    store.m_defaultFmsUrl = "rtmp://127.0.0.1/live";
    store.m_defaultRunningPath = "room1";
    MessageInfoScreen screen;
    screen.showFlowParameters();
    screen.show();
    EXPECT_EQ(screen.mode(), 6);
    EXPECT_EQ(child<QLineEdit>(screen, "lineEdit_Fms")->text(), "rtmp://127.0.0.1/live");
    child<QLineEdit>(screen, "lineEdit_Path")->setText("room2");
    child<OVButton>(screen, "btnOk")->click();
    EXPECT_EQ(store.m_defaultRunningPath, "room2");
    EXPECT_TRUE(screen.isHidden());
    saveScreenshot(&screen, "message-info-flow");
}

TEST(ListDelegates, RowHeightAndFocusFrame)
{
    ensureWidgetApp();
    QStandardItemModel model(1, 1);
    model.setItem(0, 0, new QStandardItem("first_second_third"));
    const QModelIndex index = model.index(0, 0);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 400, 40);
    option.state = QStyle::State_Enabled;
    option.font = QFont();
    // Font metrics do not follow the font in a style option, so they are set together.
    option.fontMetrics = QFontMetrics(option.font);

    QStyledItemDelegate plain;
    mySongchildDelegate song;
    EXPECT_EQ(song.sizeHint(option, index).height(), plain.sizeHint(option, index).height() + 15);

    // Paints one row on a fresh white image using its own copy of the option, so images differ
    // only by delegate and state.
    auto render = [&](const QStyledItemDelegate& d, QStyle::State state) {
        QImage image(400, 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        QStyleOptionViewItem o(option);
        o.state = state;
        d.paint(&p, o, index);
        return image;
    };
    nofocusdelegate noFocus;
    // With the focus flag set, the row must match, pixel for pixel, a plain row painted without
    // it, while the selection still shows.
    EXPECT_EQ(render(noFocus, QStyle::State_Enabled | QStyle::State_HasFocus | QStyle::State_Selected),
        render(plain, QStyle::State_Enabled | QStyle::State_Selected));

    // A hovered row is underlined in the list's colour; an idle one is not.
    const QImage hovered = render(song, QStyle::State_Enabled | QStyle::State_MouseOver);
    const QImage idle = render(song, QStyle::State_Enabled);
    // The image is 40 pixels high, so y = 39 is its last row, where the underline lies; x = 200 is
    // mid-width.
    EXPECT_EQ(hovered.pixelColor(200, 39), QColor(102, 229, 255));
    EXPECT_EQ(idle.pixelColor(200, 39), QColor(Qt::white));
}
