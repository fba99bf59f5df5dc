/*
 * Turns the picture list, the video list and the camera choice into XML files and back. Each save
 * writes a whole new document through XmlListFile; each load reads all bytes, looks for the root
 * element its save writes, and then fills the object the caller passed. When the file cannot be
 * read or the root is absent, that object stays as it was. Pictures keep their fields in
 * attributes while videos and the camera keep them in child elements, so each reader has to change
 * together with its writer.
 */
#include "app/settings/source_config.h"

#include "app/settings/XmlListFile.h"

#include <QFileInfo>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QString boolText(bool value)
{
    return QString::number(value ? 1 : 0);
}

// Text that is no number converts to 0, so a missing attribute, an empty element and the word
// "true" all read as false.
bool isNonZero(QStringView text)
{
    return text.toInt() != 0;
}

// Leaves the root element open: the caller writes the items inside it and then closes it.
void writeListRoot(QXmlStreamWriter& writer, const char* root, const MediaList& list)
{
    writer.writeStartElement(QLatin1String(root));
    writer.writeAttribute(QStringLiteral("is_full"), boolText(list.is_full));
    writer.writeAttribute(QStringLiteral("play_type"), QString::number(list.play_type));
}

// Moves the reader to the start element `root`; false when the document ends first.
bool findRoot(QXmlStreamReader& reader, const char* root)
{
    // A malformed document also ends this loop, since the reader reports its end after an error.
    // On success the reader still stands on the root's start tag, which readListRoot needs to see
    // the attributes.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String(root))
            return true;
    }
    return false;
}

void readListRoot(QXmlStreamReader& reader, MediaList& list)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    // A missing play_type reads as 0, and a missing is_full as false.
    list.play_type = attributes.value(QStringLiteral("play_type")).toInt();
    list.is_full = isNonZero(attributes.value(QStringLiteral("is_full")));
}

void readPictureItems(QXmlStreamReader& reader, MediaList& list)
{
    // Runs to the end of the document or to the first XML error, so the pictures listed before a
    // damaged spot are kept.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("pic"))
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString path = attributes.value(QStringLiteral("path")).toString();
        // A picture that has gone since the list was saved drops out.
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        MediaListItem item;
        item.name = attributes.value(QStringLiteral("name")).toString();
        item.in_play = isNonZero(attributes.value(QStringLiteral("in_play")));
        item.from_record_photo = isNonZero(attributes.value(QStringLiteral("from_record_photo")));
        item.path = path;
        list.items.append(item);
    }
}

MediaListItem readVideoItem(QXmlStreamReader& reader)
{
    MediaListItem item;
    // A video without an in_play element counts as in play, whereas a picture without that
    // attribute does not. An in_play element that is present but empty still reads as false.
    item.in_play = true;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // readElementText consumes the end tag of each field, so the end tag met here is that of
        // the video itself.
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("video"))
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // The view points into the reader's own data, so it is compared before readElementText
        // moves the reader and is not used after that.
        const QStringView name = reader.name();
        // Skipping child elements keeps unexpected markup inside a field from raising an error
        // that would end the whole read.
        if (name == QLatin1String("name"))
            item.name = reader.readElementText(QXmlStreamReader::SkipChildElements);
        else if (name == QLatin1String("path"))
            item.path = reader.readElementText(QXmlStreamReader::SkipChildElements);
        else if (name == QLatin1String("in_play"))
            item.in_play = isNonZero(reader.readElementText(QXmlStreamReader::SkipChildElements));
        else if (name == QLatin1String("from_record_photo"))
            item.from_record_photo = isNonZero(reader.readElementText(QXmlStreamReader::SkipChildElements));
    }
    return item;
}

void readVideoItems(QXmlStreamReader& reader, MediaList& list)
{
    while (!reader.atEnd()) {
        // readVideoItem stops on the closing tag, so the next readNext goes on to the following
        // video. If the document breaks off inside a video, the fields read so far are still
        // appended as an item.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("video"))
            list.items.append(readVideoItem(reader)); // a vanished video stays listed
    }
}

// Fields whose elements are missing keep the values the caller put into the choice.
void readCamera(QXmlStreamReader& reader, CameraChoice& choice)
{
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        if (name == QLatin1String("name")) {
            choice.name = reader.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (name == QLatin1String("format")) {
            choice.format = reader.readElementText(QXmlStreamReader::SkipChildElements);
        } else if (name == QLatin1String("size")) {
            const QStringList parts
                = reader.readElementText(QXmlStreamReader::SkipChildElements).split(QLatin1Char('*'));
            // "1280*720" splits into two parts and sets 1280 and 720. Text with no or more than
            // one asterisk leaves the size alone, while a part that is no number becomes 0.
            if (parts.size() == 2) {
                choice.width = parts[0].toInt();
                choice.height = parts[1].toInt();
            }
        }
    }
}

} // namespace

QString source_config::photoListPath()
{
    // Only the folder is given in the backslash form that appDataPath takes; the file name is
    // joined afterwards with a forward slash, which Qt accepts on every platform.
    return XmlListFile::appDataPath("vantiro\\config\\LocalData\\PhotoList") + QStringLiteral("/photoList.xml");
}

QString source_config::videoListPath()
{
    return XmlListFile::appDataPath("vantiro\\config\\LocalData\\VideoList") + QStringLiteral("/videoList.xml");
}

QString source_config::cameraSettingPath()
{
    return XmlListFile::appDataPath("vantiro\\config\\LocalData") + QStringLiteral("/cameraSetting.xml");
}

void source_config::savePhotoList(const MediaList& list)
{
    // The result is not passed on: after a failed save the previous list stays in place, and the
    // failure shows only in the log.
    XmlListFile::write(photoListPath(), [&list](QXmlStreamWriter& writer) {
        writeListRoot(writer, "picture", list);
        for (const MediaListItem& item : list.items) {
            // The attributes written next belong to this empty element, which the writer closes by
            // itself at the following element, so it has no writeEndElement of its own.
            writer.writeEmptyElement(QStringLiteral("pic"));
            writer.writeAttribute(QStringLiteral("name"), item.name);
            writer.writeAttribute(QStringLiteral("path"), item.path);
            writer.writeAttribute(QStringLiteral("in_play"), boolText(item.in_play));
            writer.writeAttribute(QStringLiteral("from_record_photo"), boolText(item.from_record_photo));
        }
        writer.writeEndElement();
    });
}

void source_config::loadPhotoList(MediaList& list)
{
    QByteArray bytes;
    if (!XmlListFile::readAll(photoListPath(), bytes))
        return;
    QXmlStreamReader reader(bytes);
    if (!findRoot(reader, "picture"))
        return;
    // The root's attributes must be taken before the items, because the reader only moves forward
    // and drops them at its next step.
    readListRoot(reader, list);
    // Items are appended and nothing is cleared first, so entries already in the caller's list
    // stay ahead of the loaded ones.
    readPictureItems(reader, list);
}

void source_config::saveVideoList(const MediaList& list)
{
    XmlListFile::write(videoListPath(), [&list](QXmlStreamWriter& writer) {
        writeListRoot(writer, "videos", list);
        for (const MediaListItem& item : list.items) {
            // Every field is an element of its own here, matching readVideoItem, which looks at
            // element names and ignores attributes.
            writer.writeStartElement(QStringLiteral("video"));
            writer.writeTextElement(QStringLiteral("name"), item.name);
            writer.writeTextElement(QStringLiteral("path"), item.path);
            writer.writeTextElement(QStringLiteral("in_play"), boolText(item.in_play));
            writer.writeTextElement(QStringLiteral("from_record_photo"), boolText(item.from_record_photo));
            writer.writeEndElement();
        }
        writer.writeEndElement();
    });
}

void source_config::loadVideoList(MediaList& list)
{
    QByteArray bytes;
    if (!XmlListFile::readAll(videoListPath(), bytes))
        return;
    QXmlStreamReader reader(bytes);
    if (!findRoot(reader, "videos"))
        return;
    readListRoot(reader, list);
    readVideoItems(reader, list);
}

void source_config::saveCameraSetting(const CameraChoice& choice)
{
    XmlListFile::write(cameraSettingPath(), [&choice](QXmlStreamWriter& writer) {
        writer.writeStartElement(QStringLiteral("camera"));
        writer.writeTextElement(QStringLiteral("name"), choice.name);
        writer.writeTextElement(QStringLiteral("format"), choice.format);
        // The asterisk is the separator readCamera splits at, so both places must change together.
        writer.writeTextElement(QStringLiteral("size"), QStringLiteral("%1*%2").arg(choice.width).arg(choice.height));
        writer.writeEndElement();
    });
}

void source_config::loadCameraSetting(CameraChoice& choice)
{
    QByteArray bytes;
    if (!XmlListFile::readAll(cameraSettingPath(), bytes))
        return;
    QXmlStreamReader reader(bytes);
    if (!findRoot(reader, "camera"))
        return;
    readCamera(reader, choice);
}
