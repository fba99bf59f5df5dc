#include "app/settings/XmlListFile.h"

#include "app/settings/WholeFile.h"
#include "platform/basekit/AppPaths.h"

#include <QFile>
#include <QIODevice>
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
    return WholeFile::write(path, [&body](QIODevice& file) {
        QXmlStreamWriter writer(&file);
        writer.setAutoFormatting(true);
        writer.writeStartDocument();
        body(writer);
        writer.writeEndDocument();
        return !writer.hasError();
    });
}
