/*
 * Reads a package's XML description and supplies the rules for using it: which item names are
 * acceptable and where a frame lies in the strip. parse runs the bounds check before the XML
 * reader sees the data. Failures are reported in error, and fields filled before a syntax error
 * keep their values, so callers test error first.
 */
#include "src/overlays/PendantConfig.h"

#include "src/base/XmlBounds.h"

#include <QXmlStreamReader>

PendantConfig PendantConfig::parse(const QByteArray& xml)
{
    PendantConfig config;
    // The description comes with a downloaded package.
    if (const QString problem = XmlBounds::problem(xml, XmlBounds::kFileLimits); !problem.isEmpty()) {
        config.error = problem;
        return config;
    }
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const QStringView name = reader.name();
        if (name == QLatin1String("image")) {
            config.imageItem = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (name == QLatin1String("time")) {
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            config.delays.clear();
            // Empty or unreadable parts become 0 instead of being dropped, so later delays keep
            // their index: "100,,x,50" gives 100, 0, 0, 50.
            for (const QString& part : text.split(QLatin1Char(','), Qt::KeepEmptyParts)) {
                bool ok = false;
                const int v = part.trimmed().toInt(&ok);
                config.delays.append(ok ? v : 0);
            }
        }
    }
    if (reader.hasError())
        config.error = reader.errorString();
    return config;
}

bool PendantConfig::safeItemName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return false;
    // Catches drive prefixes such as "C:", which do not begin with a separator.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    QString normal = name;
    // With one separator, "a\..\b" is caught like "a/../b". Only a whole part of two dots is
    // refused, so "a..b" passes.
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QString& part : normal.split(QLatin1Char('/'))) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

QRect PendantConfig::frameRect(int index, int count, int stripWidth, int stripHeight)
{
    if (count <= 0)
        return QRect();
    const int h = stripHeight / count;
    // Multiplying before dividing spreads leftover rows between the bands: 101 rows in 3 frames
    // start at 0, 33 and 67, each 33 high.
    return QRect(0, static_cast<int>(std::int64_t(index) * stripHeight / count), stripWidth, h);
}
