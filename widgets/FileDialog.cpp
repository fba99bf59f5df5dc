/*
 * Builds file and folder choosers and runs them to a result. Both kinds start in the folder that
 * startFolder finds and get their own style sheet from makeReadable before they are shown.
 * openFileNames runs the dialog that makeOpenFiles prepares, while existingDirectory sets up its
 * own.
 */
#include "widgets/FileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {

// Wins over the screens' rules, which name no widget type; the message box a
// dialog may raise (a name it cannot open) is one of its children.
const char* const kReadableStyle = "QDialog { background-color: palette(window); color: palette(window-text); }"
                                   "QAbstractItemView, QLineEdit { background-color: palette(base); color: palette(text); }";

} // namespace

QFileDialog* FileDialog::makeOpenFiles(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    auto* dialog = new QFileDialog(parent, title, startFolder(folder), filter);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    makeReadable(*dialog);
    return dialog;
}

QStringList FileDialog::openFileNames(QWidget* parent, const QString& title, const QString& folder, const QString& filter)
{
    // exec() runs a nested event loop, in which the parent may be destroyed and take this child
    // dialog with it. The QPointer then turns null, so the result is not read and the delete below
    // does nothing.
    QPointer<QFileDialog> dialog = makeOpenFiles(parent, title, folder, filter);
    QStringList chosen;
    if (dialog->exec() == QDialog::Accepted && dialog)
        chosen = dialog->selectedFiles();
    delete dialog;
    return chosen;
}

QString FileDialog::existingDirectory(QWidget* parent, const QString& title, const QString& folder)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, title, startFolder(folder));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    makeReadable(*dialog);
    QString chosen;
    if (dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst();
    delete dialog;
    return chosen;
}

QString FileDialog::startFolder(const QString& remembered, const QString& instead)
{
    const auto there = [](const QString& folder) { return !folder.isEmpty() && QFileInfo(folder).isDir(); };
    // Cleaning an empty string gives an empty string, and a drive path such as C:\Videos counts as
    // relative on Linux. Neither has folders above it to search, so both end at the home folder
    // unless `instead` exists.
    QString path = QDir::cleanPath(QDir::fromNativeSeparators(remembered));
    const bool absolute = !remembered.isEmpty() && !QDir::isRelativePath(path);
    if (absolute && there(path))
        return path;
    if (there(instead))
        return QDir::cleanPath(instead);
    if (!absolute)
        return QDir::homePath();
    // Climbs one level a turn: with /srv/media/old/clips gone and /srv/media present, it tries
    // /srv/media/old, then returns /srv/media. A root is its own parent, which ends the loop.
    while (!there(path)) {
        const QString up = QFileInfo(path).path();
        if (up == path)
            return QDir::homePath();
        path = up;
    }
    return path;
}

void FileDialog::makeReadable(QFileDialog& dialog)
{
    dialog.setStyleSheet(QString::fromLatin1(kReadableStyle));
}
