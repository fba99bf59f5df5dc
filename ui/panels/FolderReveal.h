#pragma once

#include <QString>

// Shows a file to the user: its folder in the desktop's file manager with
// the file selected, or the file in its default program. The file manager
// is asked over the session bus; when no file manager answers there, the
// folder is opened by the desktop's handler. No shell command line is run.
class FolderReveal {
public:
    enum class Way { FileManager, Folder, Failed };

    static Way showInFolder(const QString& path);
    static bool openFile(const QString& path);
};
