#pragma once

#include "ui/effects/store/EffectCatalogue.h"
#include "ui/effects/store/MatEffectSettings.h"
#include "ui/effects/store/TextEffectSettings.h"
#include "ui/effects/store/UsedEffectSettings.h"

#include <boost/enable_shared_from_this.hpp>

#include <QByteArray>
#include <QString>

#include <functional>
#include <list>
#include <map>

class QXmlStreamReader;

// The one way to the effect XML files under "vantiro/config". Each operation
// reads or writes its file whole. Readers leave what the file does not give
// as the caller set it; a missing or unreadable file changes nothing. Writers
// replace the file as a whole or leave it as it was (failures are logged).
// GUI thread.
//
// Several pages show the catalogues: a catalogue file is read once until it
// changes, and a refused one is logged and reported to the refusal listener
// once, not by every page that asks for it.
class effects_config : public boost::enable_shared_from_this<effects_config> {
public:
    // False when the catalogue file is there but refused.
    bool readSysEffectXml(EffectCatalogue& catalogue);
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

    // Called when a catalogue file is refused (once for the same file).
    void setRefusalListener(std::function<void()> listener);

private:
    // What a catalogue file held when it was last read, and the digest of
    // its bytes (or why it could not be loaded).
    struct CatalogueRead {
        QByteArray identity;
        bool refused = false;
        EffectCatalogue groups;
    };

    bool readCatalogue(const QString& path, int scope, EffectCatalogue& catalogue);

    std::map<QString, CatalogueRead> m_reads;
    std::function<void()> m_refusalListener;
};
