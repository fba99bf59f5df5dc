#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringView>

#include <functional>

class QXmlStreamReader;
class QXmlStreamWriter;

// The conversions and file handling every effect file shares.
class EffectXml {
public:
    // Decimal text; anything that is not a decimal number gives 0.
    static int toInt(QStringView text);
    static bool toBool(QStringView text) { return toInt(text) != 0; }
    // 0xRRGGBB to an opaque colour; upper bits are ignored.
    static QColor toColour(int rgb);
    static int rgbValue(const QColor& colour);
    static QString boolText(bool value) { return QString::number(value ? 1 : 0); }

    // The current token's name equals `name`, exactly.
    static bool isNamed(const QXmlStreamReader& reader, const char* name);
    static bool isStart(const QXmlStreamReader& reader, const char* name);
    static bool isEnd(const QXmlStreamReader& reader, const char* name);
    // The text of the element whose start tag is current; child elements are
    // passed over. A text writeText stored escaped comes back as it was.
    static QString text(QXmlStreamReader& reader);
    // Walks forward until `name`'s start tag; false when the document ends
    // (or breaks) first.
    static bool skipToStart(QXmlStreamReader& reader, const char* name);

    // The whole file, or false when it is missing or cannot be opened, and
    // when it is refused (logged) for going past the bounds of the
    // program's XML files (XmlBounds).
    static bool readFile(const QString& path, QByteArray& bytes);
    // Replaces the file as a whole through a temporary that is renamed over
    // it, so a failed write leaves the old file; failures are logged.
    // `endDocument` adds the closing line break of a finished document.
    static bool writeFile(const QString& path, bool endDocument, const std::function<void(QXmlStreamWriter&)>& body);

    static void writeInt(QXmlStreamWriter& writer, const char* name, int value);
    static void writeBool(QXmlStreamWriter& writer, const char* name, bool value);
    // The text as the element's content; text() reads it back exactly. A
    // text holding characters XML cannot hold (control characters but tab,
    // line feed and carriage return; lone surrogates) is stored with "%"
    // and those characters percent-escaped, marked by escaped="%".
    static void writeText(QXmlStreamWriter& writer, const char* name, const QString& value);
};
