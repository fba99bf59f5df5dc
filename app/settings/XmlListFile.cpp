/*
 * Gives the XML lists their paths, their bounded reading and their whole-file writing. The reading
 * side turns the outcome of XmlBounds into a plain yes or no, and the writing side wraps the
 * caller's elements in a document and hands it to WholeFile.
 */
#include "app/settings/XmlListFile.h"

#include "app/settings/WholeFile.h"
#include "platform/basekit/AppPaths.h"
#include "platform/tracewell/Logger.h"
#include "src/base/XmlBounds.h"

#include <QIODevice>
#include <QXmlStreamWriter>

QString XmlListFile::appDataPath(const char* relative)
{
    return QString::fromStdString(ov::common::tools::get_app_data_directory_utf8(relative));
}

bool XmlListFile::readAll(const QString& path, QByteArray& bytes)
{
    QString problem;
    const XmlBounds::Read read = XmlBounds::readFile(path, bytes, problem);
    // Only a refusal is logged here; every other outcome but a completed read returns false
    // without a message.
    if (read == XmlBounds::Read::Refused)
        OV_LOG(ov::logger::kWarning, "app\\settings", __LINE__,
            path.toStdString() << " is refused (" << problem.toStdString() << "); it is left as it is");
    return read == XmlBounds::Read::Read;
}

bool XmlListFile::write(const QString& path, const std::function<void(QXmlStreamWriter&)>& body)
{
    return WholeFile::write(path, [&body](QIODevice& file) {
        QXmlStreamWriter writer(&file);
        writer.setAutoFormatting(true);
        writer.writeStartDocument();
        body(writer);
        writer.writeEndDocument();
        // A writer error makes the body report false, so WholeFile cancels and the old list stays.
        return !writer.hasError();
    });
}
