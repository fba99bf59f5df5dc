// The effect files on any bytes: the three catalogues (whose names must
// never lead out of their folders), the used-effect file, the graphics
// configurations and the caption and background files.
#include "ui/effects/store/EffectCatalogueFile.h"
#include "ui/effects/store/GraphicsConfigFile.h"
#include "ui/effects/store/TextEffectFile.h"
#include "ui/effects/store/UsedBackgroundFile.h"
#include "ui/effects/store/UsedEffectFile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QString kFolder = QStringLiteral("/fuzz/vantiro/config/VideoEffect");

// Aborts on a path that leaves kFolder; entries without a path are skipped. The slash added to the
// prefix keeps a sibling such as VideoEffectOther from passing, and the endsWith test catches a
// final ".." that has no slash after it.
void checkInside(const EffectCatalogue& catalogue)
{
    for (const auto& [key, entries] : catalogue) {
        for (const EffectCatalogueEntry& entry : entries) {
            if (entry.path.isEmpty())
                continue;
            if (!entry.path.startsWith(kFolder + QLatin1Char('/')) || entry.path.contains(QLatin1String("/../"))
                || entry.path.endsWith(QLatin1String("/..")) || entry.path.contains(QLatin1Char('\\')))
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Wraps the input without copying it, so bytes is valid only during this call.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    // Each scope reads into its own empty catalogue, so the entries checked come from that read
    // alone.
    EffectCatalogue system;
    EffectCatalogueFile::read(bytes, EffectCatalogueFile::Scope::System, kFolder, system);
    checkInside(system);
    EffectCatalogue local;
    EffectCatalogueFile::read(bytes, EffectCatalogueFile::Scope::Local, kFolder, local);
    checkInside(local);

    // These readers' results are not checked: a run fails here only if a reader crashes or trips a
    // sanitizer.
    UsedEffectSettings used;
    UsedEffectFile::read(bytes, used);
    std::list<UsedEffectSettings> configs;
    GraphicsConfigFile::read(bytes, configs);
    TextEffectSettings text;
    TextEffectFile::read(bytes, text);
    MatEffectSettings background;
    UsedBackgroundFile::read(bytes, background);
    return 0;
}
