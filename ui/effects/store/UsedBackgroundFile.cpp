/*
 * Reads and writes the colour-key settings as an XML document whose root element holds the fields
 * directly. read() lets readElement() fill a fresh record and copies it out at the end, so a field
 * missing from the file gets its default, not the caller's earlier value. Should several elements
 * follow each other, they merge: a later one replaces only the fields it holds, unlike in
 * TextEffectFile, where the last element resets the rest.
 */
#include "ui/effects/store/UsedBackgroundFile.h"

#include "ui/effects/store/EffectXml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// A missing check switch keeps its default of true, but one whose text is not a decimal number
// becomes false, because such text counts as 0.
void readField(QXmlStreamReader& reader, MatEffectSettings& t)
{
    const QStringView name = reader.name();
    auto is = [&](const char* n) { return name == QLatin1String(n); };
    if (is("name"))
        t.name = EffectXml::text(reader);
    else if (is("path"))
        t.path = EffectXml::text(reader);
    else if (is("similarityvalue"))
        t.similarityvalue = EffectXml::toInt(EffectXml::text(reader));
    else if (is("blendvalue"))
        t.blendvalue = EffectXml::toInt(EffectXml::text(reader));
    else if (is("reduceflowvalue"))
        t.reduceflowvalue = EffectXml::toInt(EffectXml::text(reader));
    else if (is("edgesmoothvalue"))
        t.edgesmoothvalue = EffectXml::toInt(EffectXml::text(reader));
    else if (is("matcolor"))
        t.matcolor = EffectXml::toColour(EffectXml::toInt(EffectXml::text(reader)));
    else if (is("isMat"))
        t.isMat = EffectXml::toBool(EffectXml::text(reader));
    else if (is("isCheckSimilarity"))
        t.isCheckSimilarity = EffectXml::toBool(EffectXml::text(reader));
    else if (is("isCheckBlend"))
        t.isCheckBlend = EffectXml::toBool(EffectXml::text(reader));
    else if (is("isCheckReduceFlow"))
        t.isCheckReduceFlow = EffectXml::toBool(EffectXml::text(reader));
    else if (is("isCheckEdgeSmooth"))
        t.isCheckEdgeSmooth = EffectXml::toBool(EffectXml::text(reader));
}

} // namespace

void UsedBackgroundFile::readElement(QXmlStreamReader& reader, MatEffectSettings& target)
{
    while (!reader.atEnd()) {
        // The current token is tested before moving on: read() arrives with the reader already on
        // the start tag, and advancing first would lose that element.
        if (!EffectXml::isStart(reader, "mat_effect")) {
            reader.readNext();
            continue;
        }
        while (!reader.atEnd()) {
            // The loop ends at the closing tag or where a broken document stops; fields read up to
            // then stay in `target`.
            reader.readNext();
            if (EffectXml::isEnd(reader, "mat_effect"))
                break;
            if (reader.isStartElement())
                readField(reader, target);
        }
    }
}

void UsedBackgroundFile::read(const QByteArray& bytes, MatEffectSettings& target)
{
    QXmlStreamReader reader(bytes);
    if (!EffectXml::skipToStart(reader, "mat_effect"))
        return;
    MatEffectSettings fresh;
    readElement(reader, fresh);
    target = fresh;
}

bool UsedBackgroundFile::write(const QString& path, const MatEffectSettings& s)
{
    return EffectXml::writeFile(path, false, [&](QXmlStreamWriter& writer) {
        writer.writeStartElement(QStringLiteral("mat_effect"));
        EffectXml::writeText(writer, "name", s.name);
        EffectXml::writeText(writer, "path", s.path);
        EffectXml::writeInt(writer, "similarityvalue", s.similarityvalue);
        EffectXml::writeInt(writer, "blendvalue", s.blendvalue);
        EffectXml::writeInt(writer, "reduceflowvalue", s.reduceflowvalue);
        EffectXml::writeInt(writer, "edgesmoothvalue", s.edgesmoothvalue);
        // Stored as one decimal number, for example 65280 (0x00FF00) for pure green. toColour()
        // makes it opaque again on reading, so transparency is not kept.
        EffectXml::writeInt(writer, "matcolor", EffectXml::rgbValue(s.matcolor));
        EffectXml::writeBool(writer, "isMat", s.isMat);
        EffectXml::writeBool(writer, "isCheckSimilarity", s.isCheckSimilarity);
        EffectXml::writeBool(writer, "isCheckBlend", s.isCheckBlend);
        EffectXml::writeBool(writer, "isCheckReduceFlow", s.isCheckReduceFlow);
        EffectXml::writeBool(writer, "isCheckEdgeSmooth", s.isCheckEdgeSmooth);
        writer.writeEndElement();
    });
}
