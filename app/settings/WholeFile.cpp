/*
 * Writes through a QSaveFile, so the target is replaced only after the folder, the open, the body
 * and the commit have all succeeded.
 */
#include "app/settings/WholeFile.h"

#include "platform/tracewell/Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

bool WholeFile::write(const QString& path, const std::function<bool(QIODevice&)>& body)
{
    QSaveFile file(path);
    bool written = QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly);
    if (written) {
        // After cancelWriting, commit discards the temporary and returns false, so a body that
        // gives up ends in the same failure log as a disk error.
        if (!body(file))
            file.cancelWriting();
        written = file.commit();
    }
    if (!written)
        OV_LOG(4, "app\\settings", __LINE__,
            "writing " << path.toStdString() << " failed: " << file.errorString().toStdString());
    return written;
}
