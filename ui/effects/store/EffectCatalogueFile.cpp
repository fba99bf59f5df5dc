/*
 * Loads an effect catalogue from disk, turns its XML into lists of entries keyed by effect kind,
 * and writes such lists back. load fetches the bytes under a size limit, and read checks them
 * against the XML bounds before the parser sees them. One stream reader is then handed down from
 * group to entry to member, so each helper must leave it where its caller goes on. Plain names
 * from the XML become full paths under the scope's folder; a name that fails the check loses its
 * entry or group, not the rest of the catalogue.
 */
#include "ui/effects/store/EffectCatalogueFile.h"

#include "ui/effects/store/EffectFilePaths.h"
#include "ui/effects/store/EffectType.h"
#include "ui/effects/store/EffectXml.h"
#include "src/base/XmlBounds.h"

#include <QByteArrayView>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Takes "width,height": "640,480" gives 640 and 480, while "640" alone gives a height of 0. Parts
// after the second are ignored.
void readSize(const QString& text, EffectCatalogueEntry& entry)
{
    const QStringList parts = text.split(QLatin1Char(','));
    entry.width = parts.size() > 0 ? EffectXml::toInt(parts[0]) : 0;
    entry.height = parts.size() > 1 ? EffectXml::toInt(parts[1]) : 0;
}

// One child of `Effect`; the path is resolved by the caller.
void readMember(QXmlStreamReader& reader, EffectCatalogueEntry& entry, QString& pathText, bool& hasPath)
{
    // The name is a view into the reader and goes stale once the reader moves on, so it is matched
    // before a branch fetches the text. Matching is case-sensitive, and a member with an unknown
    // name changes nothing in the entry.
    const QStringView name = reader.name();
    auto is = [&](const char* n) { return name == QLatin1String(n); };
    if (is("name"))
        entry.name = EffectXml::text(reader);
    else if (is("englishname"))
        entry.englishname = EffectXml::text(reader);
    else if (is("path")) {
        pathText = EffectXml::text(reader);
        hasPath = true;
    } else if (is("size"))
        readSize(EffectXml::text(reader), entry);
    else if (is("ShowType"))
        entry.ShowType = EffectXml::toInt(EffectXml::text(reader));
    else if (is("ColorTransparent"))
        entry.ColorTransparent = EffectXml::toColour(EffectXml::toInt(EffectXml::text(reader)));
    else if (is("in_load"))
        entry.in_load = EffectXml::toBool(EffectXml::text(reader));
    else if (is("EffectId"))
        entry.EffectId = EffectXml::toInt(EffectXml::text(reader));
    else if (is("HueValue"))
        entry.HueValue = EffectXml::toInt(EffectXml::text(reader));
    else if (is("ContrastValue"))
        entry.ContrastValue = EffectXml::toInt(EffectXml::text(reader));
    else if (is("SaturationValue"))
        entry.SaturationValue = EffectXml::toInt(EffectXml::text(reader));
    else if (is("CyanValue"))
        entry.CyanValue = EffectXml::toInt(EffectXml::text(reader));
    else if (is("MagentaValue"))
        entry.MagentaValue = EffectXml::toInt(EffectXml::text(reader));
    else if (is("YellowValue"))
        entry.YellowValue = EffectXml::toInt(EffectXml::text(reader));
    else if (is("sceneId"))
        entry.sceneId = EffectXml::toInt(EffectXml::text(reader));
    else if (is("VantiroData"))
        entry.VantiroData = EffectXml::text(reader).split(QLatin1Char(','));
    else if (is("Version"))
        entry.Version = EffectXml::toInt(EffectXml::text(reader));
}

// Filled by read at the group's start tag and passed through readEntry, so that resolvePath can
// build paths without the reader.
struct Group {
    QString videoType;
    QString base; // ends with a separator
    bool nested; // entries live in a folder named after the file's stem
};

// The full path of an entry, or false when the name would leave the folder.
bool resolvePath(const Group& group, const QString& text, QString& path)
{
    if (text.isEmpty()) {
        path.clear(); // an entry without a file
        return true;
    }
    if (!EffectFilePaths::isPlainName(text))
        return false;
    if (!group.nested) {
        path = group.base + text;
        return true;
    }
    // The stem ends at the last dot: in a nested group "glow.v2.png" becomes base +
    // "glow.v2/glow.v2.png".
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? text : text.left(dot);
    // A plain name can still have a stem that is not plain: "...png" is cut to "..", which would
    // climb out of the folder, and ".png" to nothing.
    if (!EffectFilePaths::isPlainName(stem))
        return false;
    path = group.base + stem + QLatin1Char('/') + text;
    return true;
}

// From an `Effect` start tag to its end tag (or where the document stops).
// False when the entry names a file outside its folder.
bool readEntry(QXmlStreamReader& reader, const Group& group, EffectCatalogueEntry& entry)
{
    // The path stays plain text until the end tag; if the element holds several, the last one
    // counts.
    QString pathText;
    bool hasPath = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (EffectXml::isEnd(reader, "Effect"))
            break;
        if (reader.isStartElement())
            readMember(reader, entry, pathText, hasPath);
    }
    return !hasPath || resolvePath(group, pathText, entry.path);
}

} // namespace

// A name not listed falls back to EffectScene. That includes an empty name and, in local scope,
// "weird", "filter" and "visualeffect".
int EffectCatalogueFile::keyOf(const QString& videoType, Scope scope)
{
    if (videoType == QLatin1String("scene"))
        return EffectScene;
    if (videoType == QLatin1String("pendant"))
        return EffectPendant;
    if (videoType == QLatin1String("light"))
        return EffectLight;
    if (videoType == QLatin1String("mat"))
        return EffectMat;
    if (scope == Scope::System) {
        if (videoType == QLatin1String("weird"))
            return EffectWeird;
        if (videoType == QLatin1String("filter"))
            return EffectFilter;
        if (videoType == QLatin1String("visualeffect"))
            return EffectVisual;
    }
    return EffectScene;
}

// Inverse of keyOf for the four kinds that local scope tells apart. Other keys give an empty name,
// which write puts out as an empty videoType.
QString EffectCatalogueFile::localKindName(int key)
{
    switch (key) {
    case EffectMat:
        return QStringLiteral("mat");
    case EffectScene:
        return QStringLiteral("scene");
    case EffectPendant:
        return QStringLiteral("pendant");
    case EffectLight:
        return QStringLiteral("light");
    default:
        return QString();
    }
}

// Missing leaves both outputs untouched, so a caller must go by the return value and not by an
// empty problem.
EffectCatalogueFile::Load EffectCatalogueFile::load(const QString& path, QByteArray& bytes, QString& problem)
{
    QFile file(path);
    if (!file.exists())
        return Load::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
        return Load::Refused;
    }
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(kMaxFileBytes);
    if (file.size() > kMaxFileBytes) {
        problem = tooLarge;
        return Load::Refused;
    }
    // A file that grows while it is read is held to the same bound.
    bytes = file.read(kMaxFileBytes + 1);
    // One byte more than the limit was asked for, so getting it proves the file too large without
    // loading the rest.
    if (bytes.size() > kMaxFileBytes) {
        bytes.clear();
        problem = tooLarge;
        return Load::Refused;
    }
    return Load::Read;
}

QString EffectCatalogueFile::refusal(const QByteArray& bytes)
{
    return XmlBounds::problem(bytes, XmlBounds::kFileLimits);
}

bool EffectCatalogueFile::read(const QByteArray& bytes, Scope scope, const QString& videoEffectFolder,
    EffectCatalogue& catalogue, QString* problem)
{
    if (const QString why = refusal(bytes); !why.isEmpty()) {
        if (problem)
            *problem = why;
        return false;
    }
    // Decoded here, so the parser sees the very characters the bounds were
    // checked on, whatever encoding the document names.
    QByteArrayView text(bytes);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    QXmlStreamReader reader(QString::fromUtf8(text));
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    while (!reader.atEnd() && !EffectXml::isNamed(reader, "GroupEffects"))
        reader.readNext();
    // A document without GroupEffects adds nothing and still counts as read. atEnd is also true
    // after a parse error, so here and in the loops below malformed XML just ends the reading, and
    // the groups gathered up to that point stay.
    if (reader.atEnd())
        return true;

    const QString scopeFolder = scope == Scope::System ? QStringLiteral("EffectSystem") : QStringLiteral("EffectLocal");
    reader.readNext();
    while (!reader.atEnd()) {
        // Tokens between groups, such as whitespace, are stepped over. The loop runs to the end of
        // the document, not to the end tag of GroupEffects.
        if (!EffectXml::isStart(reader, "effects")) {
            reader.readNext();
            continue;
        }
        Group group;
        group.videoType = reader.attributes().value(QLatin1String("videoType")).toString();
        // An empty kind keeps the entries in the scope's folder itself.
        const bool folderOk = group.videoType.isEmpty() || EffectFilePaths::isPlainName(group.videoType);
        group.base = videoEffectFolder + QLatin1Char('/') + scopeFolder + QLatin1Char('/');
        if (!group.videoType.isEmpty())
            group.base += group.videoType + QLatin1Char('/');
        // In a system "light" group "glow.png" resolves to "light/glow/glow.png"; in a system
        // "mat" group, or in a local one, it lies directly in the group's folder, as
        // "mat/glow.png".
        group.nested = scope == Scope::System && group.videoType != QLatin1String("mat")
            && group.videoType != QLatin1String("visualeffect");

        // Entries are parsed even when folderOk is false, because the reader has to get past the
        // group either way; the list is then not stored.
        std::list<EffectCatalogueEntry> entries;
        reader.readNext();
        // The group ends at the next token named `effects`: its end tag, or a
        // nested group, which then starts on its own.
        while (!reader.atEnd() && !EffectXml::isNamed(reader, "effects")) {
            if (EffectXml::isStart(reader, "Effect")) {
                EffectCatalogueEntry entry;
                if (readEntry(reader, group, entry))
                    entries.push_back(entry);
            }
            // After an entry the reader stands on the end tag of Effect, and this moves it off.
            reader.readNext();
        }
        // emplace never replaces or merges: of two groups with the same key the first in the file
        // is kept, so the order of groups matters.
        if (folderOk)
            catalogue.emplace(keyOf(group.videoType, scope), std::move(entries));
        // An end tag is done with and stepped past. A nested start tag must stay current, or the
        // outer loop would miss that group.
        if (reader.isEndElement())
            reader.readNext();
    }
    return true;
}

// Only name and path are stored, so an entry read back has the defaults for the rest, such as
// ShowType 1 and EffectId -1.
bool EffectCatalogueFile::write(const QString& path, const EffectCatalogue& catalogue, bool matOnly)
{
    return EffectXml::writeFile(path, true, [&](QXmlStreamWriter& writer) {
        writer.writeStartElement(QStringLiteral("GroupEffects"));
        for (const auto& [key, entries] : catalogue) {
            writer.writeStartElement(QStringLiteral("effects"));
            // With matOnly the catalogue should hold a single key: two keys would become two "mat"
            // groups, and read keeps only the first.
            writer.writeAttribute(QStringLiteral("videoType"), matOnly ? QStringLiteral("mat") : localKindName(key));
            for (const EffectCatalogueEntry& entry : entries) {
                writer.writeStartElement(QStringLiteral("Effect"));
                EffectXml::writeText(writer, "name", entry.name);
                EffectXml::writeText(writer, "path", entry.path);
                writer.writeEndElement();
            }
            writer.writeEndElement();
        }
        writer.writeEndElement();
    });
}
