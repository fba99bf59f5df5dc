#include "app/settings/XmlListFile.h"

#include "platform/basekit/AppPaths.h"
#include "platform/tracewell/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

QString XmlListFile::appDataPath(const char* relative)
{
    return QString::fromStdString(ov::common::tools::get_app_data_directory_utf8(relative));
}

bool XmlListFile::readAll(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    file.close();
    return true;
}

bool XmlListFile::write(const QString& path, const std::function<void(QXmlStreamWriter&)>& body)
{
    // On a fresh profile the list's folder does not exist yet.
    const QString folder = QFileInfo(path).absolutePath();
    QSaveFile file(path);
    bool written = QDir().mkpath(folder) && file.open(QIODevice::WriteOnly);
    if (written) {
        QXmlStreamWriter writer(&file);
        writer.setAutoFormatting(true);
        writer.writeStartDocument();
        body(writer);
        writer.writeEndDocument();
        if (writer.hasError())
            file.cancelWriting();
        written = !writer.hasError() && file.commit();
    }
    if (!written)
        OV_LOG(4, "app\\settings", __LINE__,
            "writing " << path.toStdString() << " failed: " << file.errorString().toStdString());
    return written;
}
