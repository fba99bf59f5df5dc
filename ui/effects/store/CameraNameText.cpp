/*
 * Copies a name character by character into one line, without trimming or merging spaces.
 */
#include "ui/effects/store/CameraNameText.h"

QString CameraNameText::oneLine(const QString& name)
{
    QString shown;
    shown.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Only a CR directly before an LF is skipped; a lone CR becomes a space below.
        if (c == QLatin1Char('\r') && i + 1 < name.size() && name.at(i + 1) == QLatin1Char('\n'))
            continue; // the LF that follows stands for the pair
        const bool breaks
            = c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        shown.append(breaks ? QChar(QLatin1Char(' ')) : c);
    }
    return shown;
}
