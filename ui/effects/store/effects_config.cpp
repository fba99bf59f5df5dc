/*
 * Ties each kind of effect setting to its file and hands the bytes to the class that knows the
 * format. The three catalogue readers go through readCatalogue(), which remembers per path what
 * the last parse gave and parses again only when the content differs. The other readers load and
 * parse on each call. Catalogue writers leave the remembered reads alone: the next read sees new
 * bytes and replaces the entry.
 */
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

#include <QCryptographicHash>

namespace {

constexpr const char* kLogSource = "ui\\effectstore";

} // namespace

// A refused catalogue is said and changes nothing: what was read before stays.
bool effects_config::readCatalogue(const QString& path, int scope, EffectCatalogue& catalogue)
{
    QByteArray bytes;
    QString problem;
    const EffectCatalogueFile::Load load = EffectCatalogueFile::load(path, bytes, problem);
    // A missing file is no refusal, so the answer is true and the catalogue stays as it is.
    // Forgetting the entry means that a file which comes back is parsed, and if need be reported,
    // afresh.
    if (load == EffectCatalogueFile::Load::Missing) {
        m_reads.erase(path);
        return true;
    }
    // Loading is cheap next to parsing: the bytes tell whether the file is
    // the one read before.
    const QByteArray identity = load == EffectCatalogueFile::Load::Read
        ? QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)
        : problem.toUtf8();
    // For a file that could not be loaded the problem text serves as identity: the same failure
    // again is a known read, while a different one counts as a new refusal.
    auto known = m_reads.find(path);
    if (known == m_reads.end() || known->second.identity != identity) {
        CatalogueRead read;
        read.identity = identity;
        // The parse runs only when the load succeeded; otherwise `problem` already holds the
        // reason that is logged below.
        read.refused = load != EffectCatalogueFile::Load::Read
            || !EffectCatalogueFile::read(
                bytes, EffectCatalogueFile::Scope(scope), EffectFilePaths::videoEffectFolder(), read.groups, &problem);
        if (read.refused) {
            OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
                "the effect catalogue " << path.toStdString() << " is refused (" << problem.toStdString()
                                        << "); the catalogue read before stays");
            if (m_refusalListener)
                m_refusalListener();
        }
        // Refused reads are stored as well, which is what keeps the same bytes from being logged
        // and reported again. The assignment also makes `known` valid when the path had no entry
        // yet.
        known = m_reads.insert_or_assign(path, std::move(read)).first;
    }
    // As a read into `catalogue` would: a kind it holds keeps its list.
    for (const auto& [kind, entries] : known->second.groups)
        catalogue.emplace(kind, entries);
    // A remembered refusal still returns false on later calls, although the log and the listener
    // stay quiet then.
    return !known->second.refused;
}

// There is one listener: a later call replaces the earlier one, and an empty function turns the
// reports off.
void effects_config::setRefusalListener(std::function<void()> listener)
{
    m_refusalListener = std::move(listener);
}

bool effects_config::readSysEffectXml(EffectCatalogue& catalogue)
{
    return readCatalogue(EffectFilePaths::sysEffectFile(), int(EffectCatalogueFile::Scope::System), catalogue);
}

// The result of readCatalogue() is dropped here and for the matting file, so a refusal shows only
// through the log and the listener.
void effects_config::readLocalEffectXml(EffectCatalogue& catalogue)
{
    readCatalogue(EffectFilePaths::localEffectFile(), int(EffectCatalogueFile::Scope::Local), catalogue);
}

void effects_config::writeLocalEffectXml(const EffectCatalogue& catalogue)
{
    EffectCatalogueFile::write(EffectFilePaths::localEffectFile(), catalogue, false);
}

// Read with the same scope as the local catalogue, but under its own path, so the two have
// separate entries in m_reads.
void effects_config::readMattingEffectXml(EffectCatalogue& catalogue)
{
    readCatalogue(EffectFilePaths::mattingEffectFile(), int(EffectCatalogueFile::Scope::Local), catalogue);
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

// The success flag of write() is not passed on; callers cannot tell from here whether the file was
// replaced.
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

// Works on the caller's reader and touches neither a path nor m_reads, so a text section inside
// another document goes through the same format class as textEffect.xml.
void effects_config::readTextEffectElement(QXmlStreamReader& reader, TextEffectSettings& settings)
{
    TextEffectFile::readElement(reader, settings);
}

void effects_config::readMatEffectElement(QXmlStreamReader& reader, MatEffectSettings& settings)
{
    UsedBackgroundFile::readElement(reader, settings);
}

// The class derives from enable_shared_from_this, which needs an object owned by a shared_ptr;
// make_shared gives that from the start.
boost::shared_ptr<effects_config> make_effects_config()
{
    return boost::make_shared<effects_config>();
}
