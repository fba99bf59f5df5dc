#include "ui/effects/store/effects_config.h"

#include "ui/effects/store/EffectCatalogueFile.h"
#include "ui/effects/store/EffectFilePaths.h"
#include "ui/effects/store/EffectXml.h"
#include "ui/effects/store/GraphicsConfigFile.h"
#include "ui/effects/store/TextEffectFile.h"
#include "ui/effects/store/UsedBackgroundFile.h"
#include "ui/effects/store/UsedEffectFile.h"

#include "platform/tracewell/Logger.h"

#include <boost/make_shared.hpp>

namespace {

constexpr const char* kLogSource = "ui\\effectstore";

// A refused catalogue is said and changes nothing: what was read before stays.
void readCatalogue(const QString& path, EffectCatalogueFile::Scope scope, EffectCatalogue& catalogue)
{
    QByteArray bytes;
    QString problem;
    const EffectCatalogueFile::Load load = EffectCatalogueFile::load(path, bytes, problem);
    if (load == EffectCatalogueFile::Load::Missing)
        return;
    if (load == EffectCatalogueFile::Load::Read
        && EffectCatalogueFile::read(bytes, scope, EffectFilePaths::videoEffectFolder(), catalogue, &problem))
        return;
    OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
        "the effect catalogue " << path.toStdString() << " is refused (" << problem.toStdString()
                                << "); the catalogue read before stays");
}

} // namespace

void effects_config::readSysEffectXml(EffectCatalogue& catalogue)
{
    readCatalogue(EffectFilePaths::sysEffectFile(), EffectCatalogueFile::Scope::System, catalogue);
}

void effects_config::readLocalEffectXml(EffectCatalogue& catalogue)
{
    readCatalogue(EffectFilePaths::localEffectFile(), EffectCatalogueFile::Scope::Local, catalogue);
}

void effects_config::writeLocalEffectXml(const EffectCatalogue& catalogue)
{
    EffectCatalogueFile::write(EffectFilePaths::localEffectFile(), catalogue, false);
}

void effects_config::readMattingEffectXml(EffectCatalogue& catalogue)
{
    readCatalogue(EffectFilePaths::mattingEffectFile(), EffectCatalogueFile::Scope::Local, catalogue);
}

void effects_config::writeMattingEffectXml(const EffectCatalogue& catalogue)
{
    EffectCatalogueFile::write(EffectFilePaths::mattingEffectFile(), catalogue, true);
}

void effects_config::readUsedEffectXml(UsedEffectSettings& settings)
{
    QByteArray bytes;
    if (EffectXml::readFile(EffectFilePaths::localDataFile("usedEffect.xml"), bytes))
        UsedEffectFile::read(bytes, settings);
}

void effects_config::writeUsedEffectXml(const UsedEffectSettings& settings)
{
    UsedEffectFile::write(EffectFilePaths::localDataFile("usedEffect.xml"), settings);
}

void effects_config::readTextEffectXml(TextEffectSettings& settings)
{
    QByteArray bytes;
    if (EffectXml::readFile(EffectFilePaths::localDataFile("textEffect.xml"), bytes))
        TextEffectFile::read(bytes, settings);
}

void effects_config::writeTextEffectXml(const TextEffectSettings& settings)
{
    TextEffectFile::write(EffectFilePaths::localDataFile("textEffect.xml"), settings);
}

void effects_config::readUsedBackgroundXml(MatEffectSettings& settings)
{
    QByteArray bytes;
    if (EffectXml::readFile(EffectFilePaths::localDataFile("usedBackground.xml"), bytes))
        UsedBackgroundFile::read(bytes, settings);
}

void effects_config::writeUsedBackgroundXml(const MatEffectSettings& settings)
{
    UsedBackgroundFile::write(EffectFilePaths::localDataFile("usedBackground.xml"), settings);
}

void effects_config::readUsedGraphicsConfigXml(std::list<UsedEffectSettings>& configs)
{
    QByteArray bytes;
    if (EffectXml::readFile(EffectFilePaths::localDataFile("usedGraphicsConfig.xml"), bytes))
        GraphicsConfigFile::read(bytes, configs);
}

void effects_config::writeUsedGraphicsConfigXml(const std::list<UsedEffectSettings>& configs)
{
    GraphicsConfigFile::write(EffectFilePaths::localDataFile("usedGraphicsConfig.xml"), configs);
}

void effects_config::readTextEffectElement(QXmlStreamReader& reader, TextEffectSettings& settings)
{
    TextEffectFile::readElement(reader, settings);
}

void effects_config::readMatEffectElement(QXmlStreamReader& reader, MatEffectSettings& settings)
{
    UsedBackgroundFile::readElement(reader, settings);
}

boost::shared_ptr<effects_config> make_effects_config()
{
    return boost::make_shared<effects_config>();
}
