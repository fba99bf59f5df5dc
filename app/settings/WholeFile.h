#pragma once

#include <QString>

#include <functional>

class QIODevice;

// Writes a file of the profile that must appear whole or not at all: a list,
// a thumbnail, a picture the user made. `body` writes into a temporary beside
// the file and says whether it wrote everything; only then is the temporary
// synced and put in the file's place in one step, so a kill, a crash or a
// full disk at any moment leaves the old file (or none) under the name,
// never a part of the new one.
class WholeFile {
public:
    // Creates the file's folder when missing. False when nothing was
    // replaced (then nothing of the write is left behind).
    static bool write(const QString& path, const std::function<bool(QIODevice&)>& body);
};
