/*
 * Strips the foundry from each database name, then keeps the first spelling of a family, compared
 * without regard to case.
 */
#include "ui/panels/CaptionFonts.h"

#include <QSet>

QString CaptionFonts::withoutFoundry(const QString& family)
{
    const QString trimmed = family.trimmed();
    if (trimmed.endsWith(QLatin1Char(']'))) {
        const qsizetype open = trimmed.lastIndexOf(QStringLiteral(" ["));
        // A missing " [" gives -1, so a name such as "Sans]" is returned whole.
        if (open > 0)
            return trimmed.left(open).trimmed();
    }
    return trimmed;
}

QStringList CaptionFonts::families(const QStringList& database)
{
    QStringList list;
    QSet<QString> seen;
    for (const QString& family : database) {
        const QString name = withoutFoundry(family);
        if (name.isEmpty() || seen.contains(name.toCaseFolded()))
            continue;
        seen.insert(name.toCaseFolded());
        list << name;
    }
    return list;
}
