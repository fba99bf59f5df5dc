/*
 * Stores the effects in use as one XML document and supplies the field readers and writers that
 * GraphicsConfigFile shares. read() passes over the document once, in a fixed chain of sections:
 * applied effects, beauty, colour, distance, face, text. Each step stops at the name the next one
 * looks for, so write() must produce the sections in that order. Within a section the children are
 * matched by name, and a missing one keeps its default. Results collect in local records and reach
 * the caller's only at the end.
 */
#include "ui/effects/store/UsedEffectFile.h"

#include "ui/effects/store/EffectType.h"
#include "ui/effects/store/EffectXml.h"
#include "ui/effects/store/TextEffectFile.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

int intText(QXmlStreamReader& reader)
{
    return EffectXml::toInt(EffectXml::text(reader));
}

// Any decimal number but 0 is true, so "1" and "-1" are; the word "true" is not a number, counts
// as 0 and gives false.
bool boolText(QXmlStreamReader& reader)
{
    return EffectXml::toBool(EffectXml::text(reader));
}

// Tries the fields common to all kinds first, then those that belong to one kind. A size or colour
// value that comes ahead of EffectType is judged by the entry's default kind.
void readAppliedChild(QXmlStreamReader& reader, UsedFilterEntry& entry)
{
    if (UsedEffectFile::readEntryChild(reader, entry))
        return;
    // Both depend on the kind read so far; the writer puts EffectType first.
    if (reader.name() == QLatin1String("size")) {
        if (entry.EffectType != EffectPendant)
            return;
        // "120,80" gives 120 by 80; "120" alone gives 120 by 0.
        const QStringList parts = EffectXml::text(reader).split(QLatin1Char(','));
        entry.width = parts.size() > 0 ? EffectXml::toInt(parts[0]) : 0;
        entry.height = parts.size() > 1 ? EffectXml::toInt(parts[1]) : 0;
        return;
    }
    // For other kinds the colour elements are passed over and the entry keeps its default values.
    if (entry.EffectType == EffectFilter)
        UsedEffectFile::readFilterValue(reader, entry);
}

// An unknown name changes nothing and its text is not read, so further elements in the section do
// no harm to the three known values.
void readDistanceChild(QXmlStreamReader& reader, DistanceAdjustSettings& d)
{
    const QStringView name = reader.name();
    if (name == QLatin1String("Distance"))
        d.Distance = intText(reader);
    else if (name == QLatin1String("XPos"))
        d.XPos = intText(reader);
    else if (name == QLatin1String("YPos"))
        d.YPos = intText(reader);
}

void readFaceChild(QXmlStreamReader& reader, FaceAdjustSettings& f)
{
    const QStringView name = reader.name();
    auto is = [&](const char* n) { return name == QLatin1String(n); };
    if (is("EyesValue"))
        f.EyesValue = intText(reader);
    else if (is("BoneValue"))
        f.BoneValue = intText(reader);
    else if (is("CheeksValue"))
        f.CheeksValue = intText(reader);
    else if (is("ChinValue"))
        f.ChinValue = intText(reader);
    else if (is("UseEyes"))
        f.UseEyes = boolText(reader);
    else if (is("UseBone"))
        f.UseBone = boolText(reader);
    else if (is("UseCheeks"))
        f.UseCheeks = boolText(reader);
    else if (is("UseChin"))
        f.UseChin = boolText(reader);
}

// One step of the forward-only reading: from the current token up to the
// first token named `stop` (or the end), every `element` start tag is read
// by `read`. The token that stopped the step is the next step's first.
template <typename F>
void readSection(QXmlStreamReader& reader, const char* stop, const char* element, F read)
{
    // The stop name is tested before the element. If the stop name does not occur, the step runs
    // to the end of the document and the later steps find nothing, so a missing section also
    // leaves those after it at their defaults.
    while (!reader.atEnd()) {
        if (EffectXml::isNamed(reader, stop))
            return;
        if (EffectXml::isStart(reader, element))
            read();
        // Skips one token after `read`, which must therefore leave the reader no further than the
        // end tag of its own element, or the next start tag could be lost.
        reader.readNext();
    }
}

// EffectType has to come first, since readAppliedChild() decides by it whether the size or the
// colour values count. A size is written only for EffectPendant and colour values only for
// EffectFilter; for other kinds they are not stored and come back as defaults.
void writeApplied(QXmlStreamWriter& w, const UsedFilterEntry& e)
{
    w.writeStartElement(QStringLiteral("effect"));
    EffectXml::writeInt(w, "EffectType", e.EffectType);
    EffectXml::writeText(w, "name", e.name);
    EffectXml::writeText(w, "realname", e.realname);
    EffectXml::writeText(w, "path", e.path);
    EffectXml::writeInt(w, "showtype", e.showtype);
    EffectXml::writeInt(w, "transparentColor", e.transparentColor);
    EffectXml::writeInt(w, "EffectId", e.EffectId);
    EffectXml::writeBool(w, "EffectChecked", e.EffectChecked);
    if (e.EffectType == EffectPendant)
        EffectXml::writeText(w, "size", QStringLiteral("%1,%2").arg(e.width).arg(e.height));
    if (e.EffectType == EffectFilter) {
        EffectXml::writeInt(w, "HueValue", e.HueValue);
        EffectXml::writeInt(w, "SaturationValue", e.SaturationValue);
        EffectXml::writeInt(w, "CyanValue", e.CyanValue);
        EffectXml::writeInt(w, "MagentaValue", e.MagentaValue);
        EffectXml::writeInt(w, "YellowValue", e.YellowValue);
        EffectXml::writeInt(w, "ContrastValue", e.ContrastValue);
    }
    w.writeEndElement();
}

} // namespace

// False means the name is not one of the common fields. The reader has not moved then, so the
// caller can try the same element against other names, as readAppliedChild() and the filter
// reading in GraphicsConfigFile do.
bool UsedEffectFile::readEntryChild(QXmlStreamReader& reader, UsedFilterEntry& e)
{
    const QStringView name = reader.name();
    auto is = [&](const char* n) { return name == QLatin1String(n); };
    if (is("EffectType"))
        e.EffectType = intText(reader);
    else if (is("name"))
        e.name = EffectXml::text(reader);
    else if (is("realname"))
        e.realname = EffectXml::text(reader);
    else if (is("path"))
        e.path = EffectXml::text(reader);
    else if (is("showtype"))
        e.showtype = intText(reader);
    else if (is("transparentColor"))
        e.transparentColor = intText(reader);
    else if (is("EffectId"))
        e.EffectId = intText(reader);
    else if (is("EffectChecked"))
        e.EffectChecked = boolText(reader);
    else
        return false;
    return true;
}

// Follows the same contract as readEntryChild(): on false the element is still unread. It does not
// check the entry's kind; that is up to the caller.
bool UsedEffectFile::readFilterValue(QXmlStreamReader& reader, UsedFilterEntry& e)
{
    const QStringView name = reader.name();
    auto is = [&](const char* n) { return name == QLatin1String(n); };
    if (is("HueValue"))
        e.HueValue = intText(reader);
    else if (is("SaturationValue"))
        e.SaturationValue = intText(reader);
    else if (is("CyanValue"))
        e.CyanValue = intText(reader);
    else if (is("MagentaValue"))
        e.MagentaValue = intText(reader);
    else if (is("YellowValue"))
        e.YellowValue = intText(reader);
    else if (is("ContrastValue"))
        e.ContrastValue = intText(reader);
    else
        return false;
    return true;
}

// `dermaSwitch` is the element name of the usedDerma field, which differs between the two
// documents. It must equal the name given to writeBeauty() for the same document, or the switch is
// passed over and keeps its default.
void UsedEffectFile::readBeautyChild(QXmlStreamReader& reader, SmartBeautySettings& b, const char* dermaSwitch)
{
    const QStringView name = reader.name();
    auto is = [&](const char* n) { return name == QLatin1String(n); };
    if (is("SlimType"))
        b.SlimType = intText(reader);
    else if (is("VantiroSlimValue"))
        b.VantiroSlimValue = intText(reader);
    else if (is("ClassSlimValue"))
        b.ClassSlimValue = intText(reader);
    else if (is("UsedSlim"))
        b.UsedSlim = boolText(reader);
    else if (is("DermaValue"))
        b.DermaValue = intText(reader);
    else if (is(dermaSwitch))
        b.usedDerma = boolText(reader);
    else if (is("LightnessValue"))
        b.LightnessValue = intText(reader);
    else if (is("isUseLightness"))
        b.isUseLightness = boolText(reader);
    else if (is("DistinctValue"))
        b.DistinctValue = intText(reader);
    else if (is("isUseDistinct"))
        b.isUseDistinct = boolText(reader);
}

// Writes only the children; the caller opens and closes the surrounding element, which is
// `smart_beauty` here and `SmartBeautyData` in GraphicsConfigFile.
void UsedEffectFile::writeBeauty(QXmlStreamWriter& w, const SmartBeautySettings& b, const char* dermaSwitch)
{
    EffectXml::writeInt(w, "SlimType", b.SlimType);
    EffectXml::writeInt(w, "VantiroSlimValue", b.VantiroSlimValue);
    EffectXml::writeInt(w, "ClassSlimValue", b.ClassSlimValue);
    EffectXml::writeBool(w, "UsedSlim", b.UsedSlim);
    EffectXml::writeInt(w, "DermaValue", b.DermaValue);
    EffectXml::writeBool(w, dermaSwitch, b.usedDerma);
    EffectXml::writeInt(w, "LightnessValue", b.LightnessValue);
    EffectXml::writeBool(w, "isUseLightness", b.isUseLightness);
    EffectXml::writeInt(w, "DistinctValue", b.DistinctValue);
    EffectXml::writeBool(w, "isUseDistinct", b.isUseDistinct);
}

// With `whole` false, ContrastValue and UsedConfig are left unread. GraphicsConfigFile passes
// false and takes ContrastValue itself.
void UsedEffectFile::readColourChild(QXmlStreamReader& reader, video_setting_effect& c, bool whole)
{
    const QStringView name = reader.name();
    auto is = [&](const char* n) { return name == QLatin1String(n); };
    if (is("HueValue"))
        c.HueValue = intText(reader);
    else if (is("SaturationValue"))
        c.SaturationValue = intText(reader);
    else if (is("CyanValue"))
        c.CyanValue = intText(reader);
    else if (is("MagentaValue"))
        c.MagentaValue = intText(reader);
    else if (is("YellowValue"))
        c.YellowValue = intText(reader);
    else if (whole && is("ContrastValue"))
        c.ContrastValue = intText(reader);
    else if (whole && is("UsedConfig"))
        c.UsedConfig = EffectXml::text(reader);
}

void UsedEffectFile::read(const QByteArray& bytes, UsedEffectSettings& target)
{
    QXmlStreamReader reader(bytes);
    if (!EffectXml::skipToStart(reader, "effects"))
        return;

    // Fresh records keep values of an earlier read from mixing with this one: whatever the
    // document does not hold ends up at its default.
    std::list<UsedFilterEntry> effects;
    SmartBeautySettings beauty;
    video_setting_effect colour;
    DistanceAdjustSettings distance;
    FaceAdjustSettings face;
    TextEffectSettings text;
    text.used = false;

    reader.readNext();
    // Every `effect` ahead of `smart_beauty` adds one entry, in document order, and even an empty
    // one adds a default entry. An `effect` after that point is not read, because the later steps
    // do not look for it.
    readSection(reader, "smart_beauty", "effect", [&] {
        UsedFilterEntry entry;
        readChildren(reader, "effect", [&] { readAppliedChild(reader, entry); });
        effects.push_back(entry);
    });
    // Starts on the `smart_beauty` token that stopped the step before. The same hand-over links
    // the remaining steps, so a new section needs its name both as the stop of one step and as the
    // element of the next.
    readSection(reader, "video_setting_effect", "smart_beauty", [&] {
        readChildren(reader, "smart_beauty", [&] { readBeautyChild(reader, beauty, "usedDerma"); });
    });
    readSection(reader, "distance_adjust", "video_setting_effect", [&] {
        readChildren(reader, "video_setting_effect", [&] { readColourChild(reader, colour, true); });
    });
    readSection(reader, "face_adjust", "distance_adjust", [&] {
        readChildren(reader, "distance_adjust", [&] { readDistanceChild(reader, distance); });
    });
    readSection(reader, "text_effect", "face_adjust", [&] {
        readChildren(reader, "face_adjust", [&] { readFaceChild(reader, face); });
    });
    // Must come last, as it reads on to the end of the document.
    TextEffectFile::readElement(reader, text);

    // The camera part of `target` is left as it was. The text part is always replaced, with
    // defaults and `used` false when there was no `text_effect`; a caption read into the same
    // record from its own file must therefore be read after this.
    target.effects = std::move(effects);
    target.beauty = beauty;
    target.text = text;
    target.colour = colour;
    target.distance = distance;
    target.face = face;
}

// Neither the camera nor the text part is written; TextEffectFile::write() stores the caption in a
// document of its own.
bool UsedEffectFile::write(const QString& path, const UsedEffectSettings& s)
{
    return EffectXml::writeFile(path, false, [&](QXmlStreamWriter& w) {
        w.writeStartElement(QStringLiteral("effects"));
        for (const UsedFilterEntry& entry : s.effects)
            writeApplied(w, entry);

        // This and the following sections are written even when all their values are defaults,
        // because read() needs each name to find where the section before it ends.
        w.writeStartElement(QStringLiteral("smart_beauty"));
        writeBeauty(w, s.beauty, "usedDerma");
        w.writeEndElement();

        w.writeStartElement(QStringLiteral("video_setting_effect"));
        EffectXml::writeInt(w, "HueValue", s.colour.HueValue);
        EffectXml::writeInt(w, "SaturationValue", s.colour.SaturationValue);
        EffectXml::writeInt(w, "CyanValue", s.colour.CyanValue);
        EffectXml::writeInt(w, "MagentaValue", s.colour.MagentaValue);
        EffectXml::writeInt(w, "YellowValue", s.colour.YellowValue);
        EffectXml::writeInt(w, "ContrastValue", s.colour.ContrastValue);
        EffectXml::writeText(w, "UsedConfig", s.colour.UsedConfig);
        w.writeEndElement();

        w.writeStartElement(QStringLiteral("distance_adjust"));
        EffectXml::writeInt(w, "Distance", s.distance.Distance);
        EffectXml::writeInt(w, "XPos", s.distance.XPos);
        EffectXml::writeInt(w, "YPos", s.distance.YPos);
        w.writeEndElement();

        w.writeStartElement(QStringLiteral("face_adjust"));
        EffectXml::writeInt(w, "EyesValue", s.face.EyesValue);
        EffectXml::writeInt(w, "BoneValue", s.face.BoneValue);
        EffectXml::writeInt(w, "CheeksValue", s.face.CheeksValue);
        EffectXml::writeInt(w, "ChinValue", s.face.ChinValue);
        EffectXml::writeBool(w, "UseEyes", s.face.UseEyes);
        EffectXml::writeBool(w, "UseBone", s.face.UseBone);
        EffectXml::writeBool(w, "UseCheeks", s.face.UseCheeks);
        EffectXml::writeBool(w, "UseChin", s.face.UseChin);
        w.writeEndElement();

        w.writeEndElement();
    });
}
