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
    // A dialog to choose existing files, opening in `folder`; not yet shown.
    static QFileDialog* makeOpenFiles(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
    // The files the user chose; empty when cancelled.
    static QStringList openFileNames(QWidget* parent, const QString& title, const QString& folder, const QString& filter);
    // The folder the user chose; empty when cancelled.
    static QString existingDirectory(QWidget* parent, const QString& title, const QString& folder);

private:
    static void makeReadable(QFileDialog& dialog);
};
