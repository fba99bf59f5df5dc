/*
 * Cuts caption text to its limit and formats the length counter.
 */
#include "ui/panels/CaptionTextRules.h"

#include <algorithm>

QString CaptionTextRules::counter(int length)
{
    return QStringLiteral("%1/%2").arg(length).arg(kMaxLength);
}

CaptionTextRules::Cut CaptionTextRules::cut(const QString& text, int cursor)
{
    Cut result;
    result.text = text.left(kMaxLength);
    // Cursor 95 in a text cut to 80 becomes 80.
    result.cursor = std::clamp(cursor, 0, int(result.text.size()));
    return result;
}
