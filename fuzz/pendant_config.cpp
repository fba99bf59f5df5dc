// The description inside a downloaded pendant package: any bytes as XML, and
// the names it gives checked against leaving the package.
#include "src/overlays/PendantConfig.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    const PendantConfig config = PendantConfig::parse(xml);
    if (PendantConfig::safeItemName(config.imageItem)) {
        QString name = config.imageItem;
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (name.startsWith(QLatin1Char('/')))
            __builtin_trap();
        for (const QString& part : name.split(QLatin1Char('/')))
            if (part == QLatin1String(".."))
                __builtin_trap(); // a step up out of the package
    }
    const int n = int(config.delays.size());
    for (int i = 0; i < n && i < 64; ++i) {
        const QRect r = PendantConfig::frameRect(i, n, 100, 300);
        if (r.y() < 0 || r.y() + r.height() > 300)
            __builtin_trap();
    }
    return 0;
}
