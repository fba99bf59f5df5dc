/*
 * Converts the list of saved graphics configurations to and from one XML document. Reading goes
 * forward once: read() finds each `Configs`, and readConfig() hands each section to the reader for
 * its name. Writing uses the same element names, so a name changed on one side must change on the
 * other. Only camera, filters, beauty and colour are kept; the record's text, distance and face
 * parts are neither stored nor filled here.
 */
#include "ui/effects/store/GraphicsConfigFile.h"

#include "ui/effects/store/EffectType.h"
#include "ui/effects/store/EffectXml.h"
#include "ui/effects/store/UsedEffectFile.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// "640*480" gives 640 by 480. Text that does not split into exactly two parts, such as "640", sets
// both to 0, while "640*x" keeps the 640 and gives a height of 0.
void readCaptureSize(const QString& text, CameraConfigData& camera)
{
    const QStringList parts = text.split(QLatin1Char('*'));
    if (parts.size() == 2) {
        camera.width = EffectXml::toInt(parts[0]);
        camera.height = EffectXml::toInt(parts[1]);
    } else {
        camera.width = 0;
        camera.height = 0;
    }
}

// Handles one child of `CameraData`. A field whose element is missing keeps its default, and an
// unknown name runs through the property loop without its text being read.
void readCameraChild(QXmlStreamReader& reader, CameraConfigData& c)
{
    const QString name = reader.name().toString();
    if (name == QLatin1String("EffectPath"))
        c.EffectPath = EffectXml::text(reader);
    else if (name == QLatin1String("DeviceName"))
        c.DeviceName = EffectXml::text(reader);
    else if (name == QLatin1String("CaptureFormat"))
        c.CaptureFormat = EffectXml::text(reader);
    else if (name == QLatin1String("CaptureSize"))
        readCaptureSize(EffectXml::text(reader), c);
    else if (name == QLatin1String("isUsedMirror"))
        c.isUsedMirror = EffectXml::toBool(EffectXml::text(reader));
    else if (name == QLatin1String("isUsedHor"))
        c.isUsedHor = EffectXml::toBool(EffectXml::text(reader));
    else if (name == QLatin1String("isUsedVer"))
        c.isUsedVer = EffectXml::toBool(EffectXml::text(reader));
    else {
        // The name at index i belongs to the property at index i, here and in writeCamera(), so
        // both arrays must keep the same order. Each name stands for two elements, one ending in
        // "_Value" and one in "_Flags".
        const auto& names = CameraConfigData::propertyNames();
        for (int i = 0; i < CameraConfigData::kPropertyCount; ++i) {
            const QString stem = QLatin1String(names[i]);
            if (name == stem + QLatin1String("_Value")) {
                c.properties[i].Value = EffectXml::toInt(EffectXml::text(reader));
                return;
            }
            if (name == stem + QLatin1String("_Flags")) {
                c.properties[i].Flags = EffectXml::toInt(EffectXml::text(reader));
                return;
            }
        }
    }
}

// Filter entries of one `FilterData`, appended to `entries`.
void readFilterData(QXmlStreamReader& reader, std::list<UsedFilterEntry>& entries)
{
    UsedFilterEntry entry;
    // With the children EffectType, name, EffectType, name, the second EffectType stores the first
    // entry and starts again from defaults, so nothing carries over from one filter to the next.
    // Fields ahead of the first EffectType still belong to the first entry.
    bool hasType = false;
    UsedEffectFile::readChildren(reader, "FilterData", [&] {
        if (reader.name() == QLatin1String("EffectType")) {
            // An older writer put several filters into one element.
            if (hasType) {
                entries.push_back(entry);
                entry = UsedFilterEntry();
            }
            hasType = true;
        }
        if (!UsedEffectFile::readEntryChild(reader, entry))
            UsedEffectFile::readFilterValue(reader, entry);
    });
    // The last entry has no later EffectType to store it, so it is added here. An empty
    // `FilterData` therefore yields one default entry.
    entries.push_back(entry);
}

UsedEffectSettings readConfig(QXmlStreamReader& reader)
{
    UsedEffectSettings record;
    bool hasFilter = false;
    UsedEffectFile::readChildren(reader, "Configs", [&] {
        const QStringView name = reader.name();
        if (name == QLatin1String("CameraData")) {
            UsedEffectFile::readChildren(reader, "CameraData", [&] { readCameraChild(reader, record.camera); });
        } else if (name == QLatin1String("FilterData")) {
            readFilterData(reader, record.effects);
            hasFilter = true;
        } else if (name == QLatin1String("SmartBeautyData")) {
            // The derma switch is called "isUseDerma" in this document and "usedDerma" in the one
            // UsedEffectFile writes; both fill the same field.
            UsedEffectFile::readChildren(reader, "SmartBeautyData",
                                         [&] { UsedEffectFile::readBeautyChild(reader, record.beauty, "isUseDerma"); });
        } else if (name == QLatin1String("HighColorData")) {
            // Passing false limits readColourChild() to the five older values, so ContrastValue
            // has to be handled here and a UsedConfig element is ignored.
            UsedEffectFile::readChildren(reader, "HighColorData", [&] {
                // Contrast came later; a file without it keeps the default.
                if (reader.name() == QLatin1String("ContrastValue"))
                    record.colour.ContrastValue = EffectXml::toInt(EffectXml::text(reader));
                else
                    UsedEffectFile::readColourChild(reader, record.colour, false);
            });
        }
    });
    // A configuration always carries one applied entry, a default one when
    // it stored no filter.
    if (!hasFilter)
        record.effects.emplace_back();
    return record;
}

void writeCamera(QXmlStreamWriter& w, const CameraConfigData& c)
{
    w.writeStartElement(QStringLiteral("CameraData"));
    EffectXml::writeText(w, "EffectPath", c.EffectPath);
    EffectXml::writeText(w, "DeviceName", c.DeviceName);
    EffectXml::writeText(w, "CaptureFormat", c.CaptureFormat);
    // A width of 640 and a height of 480 become "640*480", the form readCaptureSize() splits.
    EffectXml::writeText(w, "CaptureSize", QStringLiteral("%1*%2").arg(c.width).arg(c.height));
    EffectXml::writeBool(w, "isUsedMirror", c.isUsedMirror);
    EffectXml::writeBool(w, "isUsedHor", c.isUsedHor);
    EffectXml::writeBool(w, "isUsedVer", c.isUsedVer);
    const auto& names = CameraConfigData::propertyNames();
    for (int i = 0; i < CameraConfigData::kPropertyCount; ++i) {
        const QString stem = QLatin1String(names[i]);
        w.writeTextElement(stem + QLatin1String("_Value"), QString::number(c.properties[i].Value));
        w.writeTextElement(stem + QLatin1String("_Flags"), QString::number(c.properties[i].Flags));
    }
    w.writeEndElement();
}

// The filters share one `FilterData`, with only the EffectType to mark where each begins, so
// EffectType must be written first: a name ahead of it would be read into the entry before.
// Entries of other kinds are left out. When none remain, the empty element comes back from read()
// as one default entry.
void writeFilters(QXmlStreamWriter& w, const std::list<UsedFilterEntry>& effects)
{
    w.writeStartElement(QStringLiteral("FilterData"));
    for (const UsedFilterEntry& e : effects) {
        if (e.EffectType != EffectFilter)
            continue;
        EffectXml::writeInt(w, "EffectType", e.EffectType);
        EffectXml::writeText(w, "name", e.name);
        EffectXml::writeText(w, "realname", e.realname);
        EffectXml::writeText(w, "path", e.path);
        EffectXml::writeInt(w, "showtype", e.showtype);
        EffectXml::writeInt(w, "transparentColor", e.transparentColor);
        EffectXml::writeInt(w, "EffectId", e.EffectId);
        EffectXml::writeBool(w, "EffectChecked", e.EffectChecked);
        EffectXml::writeInt(w, "HueValue", e.HueValue);
        EffectXml::writeInt(w, "ContrastValue", e.ContrastValue);
        EffectXml::writeInt(w, "SaturationValue", e.SaturationValue);
        EffectXml::writeInt(w, "CyanValue", e.CyanValue);
        EffectXml::writeInt(w, "MagentaValue", e.MagentaValue);
        EffectXml::writeInt(w, "YellowValue", e.YellowValue);
    }
    w.writeEndElement();
}

} // namespace

// Records are added behind those already in `configs`, which stays as it is when there is no
// `GroupConfigs`. A document that breaks off ends the loop, and the configurations read before the
// break are kept.
void GraphicsConfigFile::read(const QByteArray& bytes, std::list<UsedEffectSettings>& configs)
{
    QXmlStreamReader reader(bytes);
    if (!EffectXml::skipToStart(reader, "GroupConfigs"))
        return;
    while (EffectXml::skipToStart(reader, "Configs"))
        configs.push_back(readConfig(reader));
}

bool GraphicsConfigFile::write(const QString& path, const std::list<UsedEffectSettings>& configs)
{
    return EffectXml::writeFile(path, false, [&](QXmlStreamWriter& w) {
        w.writeStartElement(QStringLiteral("GroupConfigs"));
        for (const UsedEffectSettings& config : configs) {
            w.writeStartElement(QStringLiteral("Configs"));
            writeCamera(w, config.camera);
            writeFilters(w, config.effects);
            w.writeStartElement(QStringLiteral("SmartBeautyData"));
            UsedEffectFile::writeBeauty(w, config.beauty, "isUseDerma");
            w.writeEndElement();
            w.writeStartElement(QStringLiteral("HighColorData"));
            EffectXml::writeInt(w, "HueValue", config.colour.HueValue);
            EffectXml::writeInt(w, "SaturationValue", config.colour.SaturationValue);
            EffectXml::writeInt(w, "CyanValue", config.colour.CyanValue);
            EffectXml::writeInt(w, "MagentaValue", config.colour.MagentaValue);
            EffectXml::writeInt(w, "YellowValue", config.colour.YellowValue);
            // After the five older values: a reader that does not know it
            // passes it over.
            EffectXml::writeInt(w, "ContrastValue", config.colour.ContrastValue);
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
    });
}
