#include "app/settings/XmlListFile.h"

#include "platform/basekit/AppPaths.h"

#include <QFile>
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    body(writer);
    writer.writeEndDocument();
    if (writer.hasError()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
