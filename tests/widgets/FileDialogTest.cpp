#include "widgets/FileDialog.h"
#include "tests/widgets/KitTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

QColor middleOf(QWidget* widget)
{
    const QImage shot = widget->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

} // namespace

// A screen's transparent background reaches a dialog that is its child; the
// dialog's list, its labels and the messages it raises must still be readable.
TEST(FileDialog, OpensReadableUnderAScreenWithTransparentBackgrounds)
{
    ensureKitApp();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile clip(folder.filePath(QStringLiteral("clip.mp4")));
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    clip.close();

    QWidget screen;
    screen.setStyleSheet(QStringLiteral("background-color: rgba(214, 239, 255, 0);"));
    auto* page = new QWidget(&screen);
    page->setStyleSheet(QStringLiteral("background-color:rgba(0,0,0,0);"));
    screen.resize(400, 300);
    screen.show();

    std::unique_ptr<QFileDialog> dialog(FileDialog::makeOpenFiles(page, QStringLiteral("Add videos"), folder.path(),
        QStringLiteral("Media file(*.mp4)")));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 30000));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());

    const QPalette palette = QApplication::palette();
    // The files' view (a list or a detailed tree, as the dialog chose).
    QAbstractItemView* list = nullptr;
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
        const QString name = view->objectName();
        if (view->isVisible() && (name == QLatin1String("listView") || name == QLatin1String("treeView")))
            list = view;
    }
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(middleOf(list->viewport()), palette.color(QPalette::Base));
    QLabel* label = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->palette().color(label->foregroundRole()), palette.color(QPalette::WindowText));
    EXPECT_EQ(dialog->grab().toImage().pixelColor(2, dialog->height() - 3), palette.color(QPalette::Window));

    // A message the dialog raises shows on the dialog's colour too.
    QMessageBox message(QMessageBox::Warning, QStringLiteral("Add videos"), QStringLiteral("The file cannot be opened."),
        QMessageBox::Ok, dialog.get());
    message.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&message, 30000));
    EXPECT_EQ(message.grab().toImage().pixelColor(2, 2), palette.color(QPalette::Window));
}

// A dialog opens in a folder that is there: a remembered folder that is gone
// (a fresh profile's Videos, a folder deleted since, a path of another
// system) gives the caller's other choice, else the nearest one above it.
TEST(FileDialog, StartsInAFolderThatIsThere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    ASSERT_TRUE(QDir().mkpath(root + "/Videos"));
    ASSERT_TRUE(QDir().mkpath(root + "/Music"));
    QFile file(root + "/clip.mp4");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        QString remembered;
        QString instead;
        QString opens;
    } cases[] = {
        {root + "/Videos", QString(), root + "/Videos"},
        {root + "/Videos/", QString(), root + "/Videos"},
        {root + "/Videos", root + "/Music", root + "/Videos"},
        {root + "/Pictures", QString(), root},
        {root + "/Pictures", root + "/Music", root + "/Music"},
        {root + "/Pictures", root + "/Gone", root},
        {root + "/gone/deeper/still", QString(), root},
        {root + "/clip.mp4", QString(), root},
        {QString(), QString(), QDir::homePath()},
        {QString(), root + "/Music", root + "/Music"},
        {QStringLiteral("Videos"), QString(), QDir::homePath()},
        {QStringLiteral("D:\\Music"), root + "/Music", root + "/Music"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileDialog::startFolder(c.remembered, c.instead), c.opens)
            << c.remembered.toStdString() << " / " << c.instead.toStdString();
}

// Handed a folder that is not there, the dialog opens in the nearest one
// above it with its name box empty: the missing folder's name is not typed
// in for the user as a file to open.
TEST(FileDialog, AMissingFolderIsNotTypedInAsAFileName)
{
    ensureKitApp();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    std::unique_ptr<QFileDialog> dialog(FileDialog::makeOpenFiles(nullptr, QStringLiteral("add effects"),
        home.filePath(QStringLiteral("Videos")), QStringLiteral("Effects files(*.png)")));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get(), 30000));
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(home.path()).canonicalPath());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QString());
}
