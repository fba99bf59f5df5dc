#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

class QWidget;

// The file and folder choosers of the screens. The dialog is a child of the
// screen that asks, so it stays above it (also above a window that stays on
// top), but a child takes its parent's style sheets too: the screens give
// their widgets transparent backgrounds, which in a window of its own shows
// black, and the dialog's names, labels and messages could not be read. The
// dialog paints its own background, so what it shows is readable wherever
// it opens.
class FileDialog {
public:
    // A dialog to choose existing files, opening in startFolder(folder); not
    // yet shown.
    static QFileDialog* makeOpenFiles(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
    // The files the user chose; empty when cancelled.
    static QStringList openFileNames(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
    // The folder the user chose, from startFolder(folder) on; empty when cancelled.
    static QString existingDirectory(QWidget* parent, const QString& title, const QString& folder);

    // The folder a dialog opens in for a remembered one: that one when it is
    // there; else `instead` when that is there; else the nearest folder above
    // the remembered one that is there; else the home folder. A folder that
    // is not there (a default like ~/Videos on a desktop without it, a folder
    // deleted since, a path of another system) would be taken by the dialog
    // as a file name and typed into its name box.
    static QString startFolder(const QString& remembered, const QString& instead = QString());

private:
    static void makeReadable(QFileDialog& dialog);
};
