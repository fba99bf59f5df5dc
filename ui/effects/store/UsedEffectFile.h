#pragma once

#include "ui/effects/store/UsedEffectSettings.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

class QXmlStreamWriter;

// usedEffect.xml: the applied effects, then the beauty, colour, distance and
// face sections, found forward only in that order. The graphics
// configuration file shares the beauty and filter element readers.
class UsedEffectFile {
public:
    static void read(const QByteArray& bytes, UsedEffectSettings& target);
    static bool write(const QString& path, const UsedEffectSettings& settings);

    // Reads the children of the element whose start tag is current, up to
    // its end tag, handing each child's start tag to `child`.
    template <typename F>
    static void readChildren(QXmlStreamReader& reader, const char* element, F child);

    // One child of a beauty section; `dermaSwitch` is the name the file gives
    // the skin-smoothing switch.
    static void readBeautyChild(QXmlStreamReader& reader, SmartBeautySettings& beauty, const char* dermaSwitch);
    static void writeBeauty(QXmlStreamWriter& writer, const SmartBeautySettings& beauty, const char* dermaSwitch);
    // One child of a colour section; ContrastValue and UsedConfig only with
    // `whole`.
    static void readColourChild(QXmlStreamReader& reader, video_setting_effect& colour, bool whole);
    // The members of an applied entry common to both files; false when the
    // child is not one of them.
    static bool readEntryChild(QXmlStreamReader& reader, UsedFilterEntry& entry);
    static bool readFilterValue(QXmlStreamReader& reader, UsedFilterEntry& entry);
};

template <typename F>
void UsedEffectFile::readChildren(QXmlStreamReader& reader, const char* element, F child)
{
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String(element))
            return;
        if (reader.isStartElement())
            child();
    }
}
