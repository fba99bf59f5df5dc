#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QXmlStreamWriter;

// File access shared by the small XML list files of the configuration folder.
class XmlListFile {
public:
    // Absolute path of `relative` (backslash-separated) under the user's
    // application-data folder.
    static QString appDataPath(const char* relative);

    // The whole file; false when it does not exist or cannot be read, and
    // when it is refused (said in the log): larger than any list, or its
    // document past the bounds of the program's XML files.
    static bool readAll(const QString& path, QByteArray& bytes);

    // Writes the declaration, `body` and the document end. The old file is
    // replaced only once the new one is complete, so a crash or a full disk
    // never leaves a half-written list. False when nothing was replaced.
    static bool write(const QString& path, const std::function<void(QXmlStreamWriter&)>& body);
};
