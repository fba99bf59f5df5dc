/*
 * Turns the text table into picture rows, one line at a time. Blank and comment lines are skipped
 * but still counted, so the reported line numbers match the file. The first bad row ends the
 * reading and discards the rows before it. A table without rows gives an empty list and leaves
 * `error` untouched.
 */
#include "resources/picturegen/PictureTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

QList<PictureRow> readPictureTable(const QString& file, QString* error)
{
    QList<PictureRow> rows;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot open %1").arg(file);
        return {};
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    // A run of tabs counts as one separator, so columns can be lined up with extra tabs.
    static const QRegularExpression separators(QStringLiteral("\t+"));
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cols = line.split(separators);
        if (cols.size() < 6) {
            *error = QStringLiteral("%1:%2: expected path, size, frames, kind, palette, glyph").arg(file).arg(lineNo);
            return {};
        }
        PictureRow row;
        row.path = cols[0].trimmed();
        const QStringList size = cols[1].split(QLatin1Char('x'));
        // These stay false unless the size has exactly two parts: "32x16" passes, "32" and
        // "32x16x8" do not.
        bool okW = false, okH = false, okF = false;
        if (size.size() == 2) {
            row.frameWidth = size[0].toInt(&okW);
            row.frameHeight = size[1].toInt(&okH);
        }
        row.frames = cols[2].toInt(&okF);
        if (!okW || !okH || !okF || row.frameWidth <= 0 || row.frameHeight <= 0 || row.frames <= 0 || row.path.isEmpty()
            || row.path.startsWith(QLatin1Char('/')) || row.path.contains(QLatin1String(".."))) {
            *error = QStringLiteral("%1:%2: bad path, size or frame count").arg(file).arg(lineNo);
            return {};
        }
        row.kind = cols[3].trimmed();
        row.palette = cols[4].trimmed();
        // Tabs inside the glyph become single spaces; a lone "-" stands for no glyph.
        row.glyph = cols.mid(5).join(QLatin1Char(' ')).trimmed();
        if (row.glyph == QLatin1String("-"))
            row.glyph.clear();
        row.line = lineNo;
        rows.append(row);
    }
    return rows;
}
