#include "ui/effects/store/EffectXml.h"

#include "platform/tracewell/Logger.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
constexpr const char* kLogSource = "ui\\effectstore";
}

int EffectXml::toInt(QStringView text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

QColor EffectXml::toColour(int rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

int EffectXml::rgbValue(const QColor& colour)
{
    return (colour.red() << 16) | (colour.green() << 8) | colour.blue();
}

bool EffectXml::isNamed(const QXmlStreamReader& reader, const char* name)
{
    return reader.name() == QLatin1String(name);
}

bool EffectXml::isStart(const QXmlStreamReader& reader, const char* name)
{
    return reader.isStartElement() && isNamed(reader, name);
}

bool EffectXml::isEnd(const QXmlStreamReader& reader, const char* name)
{
    return reader.isEndElement() && isNamed(reader, name);
}

QString EffectXml::text(QXmlStreamReader& reader)
{
    return reader.readElementText(QXmlStreamReader::SkipChildElements);
}

bool EffectXml::skipToStart(QXmlStreamReader& reader, const char* name)
{
    while (!reader.atEnd()) {
        reader.readNext();
        if (isStart(reader, name))
            return true;
    }
    return false;
}

bool EffectXml::readFile(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    file.close();
    return true;
}

bool EffectXml::writeFile(const QString& path, bool endDocument, const std::function<void(QXmlStreamWriter&)>& body)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
               "cannot write " << path.toStdString() << ": " << file.errorString().toStdString());
        return false;
    }
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    body(writer);
    if (endDocument)
        writer.writeEndDocument();
    if (writer.hasError()) {
        file.cancelWriting();
        OV_LOG(ov::logger::kWarning, kLogSource, __LINE__, "cannot write " << path.toStdString());
        return false;
    }
    if (!file.commit()) {
        OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
               "cannot replace " << path.toStdString() << ": " << file.errorString().toStdString());
        return false;
    }
    return true;
}

void EffectXml::writeInt(QXmlStreamWriter& writer, const char* name, int value)
{
    writer.writeTextElement(QLatin1String(name), QString::number(value));
}

void EffectXml::writeBool(QXmlStreamWriter& writer, const char* name, bool value)
{
    writer.writeTextElement(QLatin1String(name), boolText(value));
}

namespace {

// What XML 1.0 lets a document hold; a tab, a line feed and a carriage
// return are the only control characters it takes.
bool xmlCharacter(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x20 && c < 0xFFFE);
}

} // namespace

void EffectXml::writeText(QXmlStreamWriter& writer, const char* name, const QString& value)
{
    // A character the writer refuses would cancel the whole file, and every
    // later write of it too; such characters are dropped instead. A carriage
    // return goes as a reference, since a reader turns a plain one into a
    // line feed.
    writer.writeStartElement(QLatin1String(name));
    QString run;
    int dropped = 0;
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value.at(i);
        if (c.isHighSurrogate() && i + 1 < n && value.at(i + 1).isLowSurrogate()) {
            run += c;
            run += value.at(++i);
        } else if (c == u'\r') {
            writer.writeCharacters(run);
            run.clear();
            writer.writeEntityReference(QStringLiteral("#13"));
        } else if (c.isSurrogate() || !xmlCharacter(c.unicode())) {
            ++dropped;
        } else {
            run += c;
        }
    }
    writer.writeCharacters(run);
    writer.writeEndElement();
    if (dropped > 0)
        OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
               "left out " << dropped << " control characters of " << name << " that the file cannot hold");
}
