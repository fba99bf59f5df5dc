#pragma once

#include "ui/effects/store/EffectCatalogue.h"
#include "ui/effects/store/MatEffectSettings.h"
#include "ui/effects/store/TextEffectSettings.h"
#include "ui/effects/store/UsedEffectSettings.h"

#include <boost/enable_shared_from_this.hpp>

#include <list>

class QXmlStreamReader;

// The one way to the effect XML files under "vantiro/config". It keeps no
// state: each operation reads or writes its file whole. Readers leave what
// the file does not give as the caller set it; a missing or unreadable file
// changes nothing. Writers replace the file as a whole or leave it as it
// was (failures are logged). GUI thread.
class effects_config : public boost::enable_shared_from_this<effects_config> {
public:
    void readSysEffectXml(EffectCatalogue& catalogue);
    void readLocalEffectXml(EffectCatalogue& catalogue);
    void writeLocalEffectXml(const EffectCatalogue& catalogue);
    void readMattingEffectXml(EffectCatalogue& catalogue);
    void writeMattingEffectXml(const EffectCatalogue& catalogue);

    void readUsedEffectXml(UsedEffectSettings& settings);
    void writeUsedEffectXml(const UsedEffectSettings& settings);

    void readTextEffectXml(TextEffectSettings& settings);
    void writeTextEffectXml(const TextEffectSettings& settings);

    void readUsedBackgroundXml(MatEffectSettings& settings);
    void writeUsedBackgroundXml(const MatEffectSettings& settings);

    void readUsedGraphicsConfigXml(std::list<UsedEffectSettings>& configs);
    void writeUsedGraphicsConfigXml(const std::list<UsedEffectSettings>& configs);

    static void readTextEffectElement(QXmlStreamReader& reader, TextEffectSettings& settings);
    static void readMatEffectElement(QXmlStreamReader& reader, MatEffectSettings& settings);
};
