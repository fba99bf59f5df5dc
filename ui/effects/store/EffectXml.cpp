/*
 * Shared helpers for reading and writing the effect XML files. Reading goes from readFile, which
 * loads the bytes, to skipToStart and the name tests, which move a stream reader, and then to text
 * and toInt for the values. Writing goes through writeFile, which runs the caller's body on a
 * writer and replaces the target when all went well. text and writeText are a pair: a value XML
 * cannot hold is written escaped with a marking attribute, and that attribute tells the reader to
 * undo it.
 */
#include "ui/effects/store/EffectXml.h"

#include "platform/tracewell/Logger.h"
#include "src/base/XmlBounds.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {
constexpr const char* kLogSource = "ui\\effectstore";
}

// Text that is not a whole decimal number, such as "", "12px" or a value beyond int, gives 0, so a
// caller cannot tell it from a stored 0.
int EffectXml::toInt(QStringView text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 16744448 is 0xFF8000 and gives
// 255, 128, 0. Higher bits are ignored and the colour is opaque.
QColor EffectXml::toColour(int rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Reverse of toColour; alpha is dropped, so a translucent colour comes back opaque.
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

// Moves on before it tests, so the element the reader stands on is not matched. The search does
// not stop at the end of the parent element; it gives false at the document's end or on a parse
// error, where atEnd is also true.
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
    QString problem;
    const XmlBounds::Read read = XmlBounds::readFile(path, bytes, problem);
    if (read == XmlBounds::Read::Refused)
        OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
            path.toStdString() << " is refused (" << problem.toStdString() << "); it is left as it is");
    return read == XmlBounds::Read::Read;
}

// QSaveFile writes to a temporary file and replaces the target at commit, so a false return leaves
// the old file in place. With endDocument false the body has to close its own elements, since
// writeEndDocument is what closes those still open.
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
    // Checked before commit, which would otherwise put an incomplete document in place of the old
    // one.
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

constexpr const char* kEscapedAttribute = "escaped";
constexpr const char* kPercent = "%";

// What XML 1.0 lets a document hold; a tab, a line feed and a carriage
// return are the only control characters it takes, and not even as
// character references.
bool xmlCharacter(char16_t c)
{
    // Looks at one UTF-16 unit and also accepts surrogates, so callers must deal with those
    // themselves.
    return c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x20 && c < 0xFFFE);
}

// True for a high surrogate followed by a low one; a high surrogate at the very end counts as
// unpaired.
bool pairAt(const QString& value, qsizetype i)
{
    return value.at(i).isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate();
}

bool holdable(const QString& value)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (pairAt(value, i))
            ++i;
        else if (value.at(i).isSurrogate() || !xmlCharacter(value.at(i).unicode()))
            return false;
    }
    return true;
}

// "%" and every character a document cannot hold as "%XX" (below 0x100)
// or "%uXXXX"; everything else as it is.
QString percentEscaped(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (pairAt(value, i)) {
            out += c;
            out += value.at(++i);
        } else if (c == u'%' || c == u'\r' || c.isSurrogate() || !xmlCharacter(c.unicode())) {
            // A carriage return is escaped although XML allows it, because a plain one would read
            // back as a line feed. "%" becomes "%25", a carriage return "%0d", a lone surrogate
            // 0xD800 "%ud800".
            const bool narrow = c.unicode() < 0x100;
            out += QLatin1String(narrow ? "%" : "%u");
            out += QString::number(c.unicode(), 16).rightJustified(narrow ? 2 : 4, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

// The value of exactly `count` hex digits at `at`, or -1.
int hexValue(const QString& text, qsizetype at, int count)
{
    // Callers may pass a position at or past the end; that gives -1 here, not a read out of range.
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (int k = 0; k < count; ++k) {
        const char16_t c = text.at(at + k).unicode();
        const int digit = c >= u'0' && c <= u'9' ? c - u'0'
            : c >= u'a' && c <= u'f'             ? c - u'a' + 10
            : c >= u'A' && c <= u'F'             ? c - u'A' + 10
                                                 : -1;
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The reverse of percentEscaped; a "%" that starts no escape stays.
QString percentUnescaped(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'%') {
            // "u" is no hex digit, so the two forms cannot be confused: "%u12" fails as a wide
            // escape and as a narrow one, and its "%" is kept.
            const bool wideForm = i + 1 < text.size() && text.at(i + 1) == u'u';
            if (const int wide = wideForm ? hexValue(text, i + 2, 4) : -1; wide >= 0) {
                out += QChar(char16_t(wide));
                // The wide escape has six characters; the loop's own step takes the sixth.
                i += 5;
                continue;
            }
            if (const int narrow = hexValue(text, i + 1, 2); narrow >= 0) {
                out += QChar(char16_t(narrow));
                i += 2;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

} // namespace

QString EffectXml::text(QXmlStreamReader& reader)
{
    // Read before readElementText, which moves the reader on to the end tag, where the attributes
    // are gone.
    const bool escaped = reader.attributes().value(QLatin1String(kEscapedAttribute)) == QLatin1String(kPercent);
    const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
    return escaped ? percentUnescaped(text) : text;
}

void EffectXml::writeText(QXmlStreamWriter& writer, const char* name, const QString& value)
{
    writer.writeStartElement(QLatin1String(name));
    // A value that needs no escape carries no mark, so a literal "100%25" is written as it stands
    // and text does not unescape it.
    if (holdable(value)) {
        // A carriage return goes as a reference, since a reader turns a
        // plain one into a line feed.
        const QStringList runs = value.split(QLatin1Char('\r'));
        // "a\r\nb" splits into "a" and "\nb" and is written as "a", the reference, then "\nb". An
        // empty value is one empty run.
        for (qsizetype i = 0; i < runs.size(); ++i) {
            if (i > 0)
                writer.writeEntityReference(QStringLiteral("#13"));
            writer.writeCharacters(runs[i]);
        }
    } else {
        // A file name or a pasted caption may hold what no XML document can
        // (a writer would refuse the whole file): such a text is stored
        // escaped and marked, and reads back exactly as it was.
        writer.writeAttribute(QLatin1String(kEscapedAttribute), QLatin1String(kPercent));
        writer.writeCharacters(percentEscaped(value));
    }
    writer.writeEndElement();
}
