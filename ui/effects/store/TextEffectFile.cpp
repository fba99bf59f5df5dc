/*
 * Reads and writes the caption settings as a small XML document. read() finds the root, lets
 * readElement() fill a fresh record and only then replaces the caller's. UsedEffectFile also calls
 * readElement(), with a reader already standing inside its own document. Fields are matched by
 * name, so their order in the file is free.
 */
#include "ui/effects/store/TextEffectFile.h"

#include "ui/effects/store/EffectXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Keeps the low 24 bits of a colour, both when reading and when writing: -1 becomes 0xFFFFFF.
constexpr int kRgbMask = 0xFFFFFF;

// `used` goes straight to `target`, so it outlives its element; the other fields collect in
// `local`, which lasts for one element.
void readField(QXmlStreamReader& reader, TextEffectSettings& local, TextEffectSettings& target)
{
    const QStringView name = reader.name();
    auto is = [&](const char* n) { return name == QLatin1String(n); };
    if (is("used"))
        target.used = EffectXml::toBool(EffectXml::text(reader));
    else if (is("content"))
        local.content = EffectXml::text(reader);
    else if (is("fontname"))
        local.fontname = EffectXml::text(reader);
    else if (is("fontsize"))
        local.fontsize = EffectXml::toInt(EffectXml::text(reader));
    else if (is("fontcolor"))
        local.fontcolor = EffectXml::toInt(EffectXml::text(reader)) & kRgbMask;
    else if (is("fontfill"))
        local.fontfill = EffectXml::toInt(EffectXml::text(reader)) & kRgbMask;
    else if (is("changemodel"))
        local.changemodel = EffectXml::toInt(EffectXml::text(reader));
    else if (is("position"))
        local.position = EffectXml::toInt(EffectXml::text(reader));
    else if (is("changeSpeed"))
        local.changeSpeed = EffectXml::toInt(EffectXml::text(reader));
    else if (is("UsedFillColor"))
        local.UsedFillColor = EffectXml::toBool(EffectXml::text(reader));
    else if (is("TestId"))
        local.TestId = EffectXml::toInt(EffectXml::text(reader));
}

} // namespace

void TextEffectFile::readElement(QXmlStreamReader& reader, TextEffectSettings& target)
{
    while (!reader.atEnd()) {
        // The current token is tested before moving on, because UsedEffectFile::read() can arrive
        // with the reader already on the start tag.
        if (!EffectXml::isStart(reader, "text_effect")) {
            reader.readNext();
            continue;
        }
        TextEffectSettings local;
        while (!reader.atEnd()) {
            reader.readNext();
            if (EffectXml::isEnd(reader, "text_effect"))
                break;
            if (reader.isStartElement())
                readField(reader, local, target);
        }
        // Suppose the first element holds used 1 and fontsize 30, and the second only a content.
        // The result is used true, the second content and the default font size 24. `used` must be
        // copied first, or the assignment below would reset it.
        local.used = target.used;
        target = local;
    }
}

void TextEffectFile::read(const QByteArray& bytes, TextEffectSettings& target)
{
    QXmlStreamReader reader(bytes);
    if (!EffectXml::skipToStart(reader, "effects"))
        return;
    // An `effects` without any `text_effect` still replaces `target`, with the defaults and `used`
    // false.
    TextEffectSettings fresh;
    fresh.used = false;
    readElement(reader, fresh);
    target = fresh;
}

bool TextEffectFile::write(const QString& path, const TextEffectSettings& s)
{
    return EffectXml::writeFile(path, false, [&](QXmlStreamWriter& writer) {
        writer.writeStartElement(QStringLiteral("effects"));
        writer.writeStartElement(QStringLiteral("text_effect"));
        EffectXml::writeBool(writer, "used", s.used);
        EffectXml::writeText(writer, "content", s.content);
        EffectXml::writeText(writer, "fontname", s.fontname);
        EffectXml::writeInt(writer, "fontsize", s.fontsize);
        EffectXml::writeInt(writer, "fontcolor", s.fontcolor & kRgbMask);
        EffectXml::writeInt(writer, "fontfill", s.fontfill & kRgbMask);
        EffectXml::writeInt(writer, "changemodel", s.changemodel);
        EffectXml::writeInt(writer, "position", s.position);
        EffectXml::writeInt(writer, "changeSpeed", s.changeSpeed);
        EffectXml::writeBool(writer, "UsedFillColor", s.UsedFillColor);
        EffectXml::writeInt(writer, "TestId", s.TestId);
        writer.writeEndElement();
        writer.writeEndElement();
    });
}
