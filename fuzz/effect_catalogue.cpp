// The effect catalogue reader on any bytes, as the effect server could send
// them: the bounds are judged before anything is parsed (a refused catalogue
// adds nothing and is refused at once), an entry never names a file outside
// its folder, and any text, control characters included, is stored and read
// back exactly.
#include "ui/effects/store/EffectCatalogueFile.h"
#include "ui/effects/store/EffectXml.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString kFolder = QStringLiteral("/fuzz/vantiro/config/VideoEffect");
constexpr int kEarlierKind = 99;

void checkInside(const EffectCatalogue& catalogue)
{
    for (const auto& [key, entries] : catalogue) {
        for (const EffectCatalogueEntry& entry : entries) {
            if (entry.path.isEmpty())
                continue;
            if (!entry.path.startsWith(kFolder + QLatin1Char('/')) || entry.path.contains(QLatin1String("/../"))
                || entry.path.endsWith(QLatin1String("/..")) || entry.path.contains(QLatin1Char('\\'))
                || entry.path.contains(QChar(0)))
                std::abort();
        }
    }
}

void checkReadsBack(const QString& value)
{
    QByteArray stored;
    {
        QXmlStreamWriter writer(&stored);
        writer.writeStartDocument();
        writer.writeStartElement(QStringLiteral("GroupEffects"));
        EffectXml::writeText(writer, "path", value);
        writer.writeEndElement();
        writer.writeEndDocument();
        if (writer.hasError())
            std::abort();
    }
    QXmlStreamReader reader(stored);
    if (!EffectXml::skipToStart(reader, "path") || EffectXml::text(reader) != value)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool refused = !EffectCatalogueFile::refusal(bytes).isEmpty();
    for (const auto scope : {EffectCatalogueFile::Scope::System, EffectCatalogueFile::Scope::Local}) {
        EffectCatalogue catalogue;
        catalogue[kEarlierKind].push_back(EffectCatalogueEntry());
        if (EffectCatalogueFile::read(bytes, scope, kFolder, catalogue) == refused)
            std::abort();
        if (refused && catalogue.size() != 1)
            std::abort();
        checkInside(catalogue);
        for (const auto& [key, entries] : catalogue)
            for (const EffectCatalogueEntry& entry : entries)
                checkReadsBack(entry.name);
    }
    // The bytes as UTF-16 units: every character a name can hold, lone
    // surrogates and non-characters too.
    QString units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units += QChar(char16_t(data[i] | data[i + 1] << 8));
    checkReadsBack(units);
    checkReadsBack(QString::fromUtf8(bytes));
    return 0;
}
