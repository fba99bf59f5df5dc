/*
 * Cuts single facts out of text with plain searches and keeps no state; input that does not fit
 * gives the fallback "1" or an empty string, not an error.
 */
#include "app/shell/InstallationFacts.h"

#include <QCryptographicHash>

#include <cctype>

QString InstallationFacts::channelFromInstallerName(const QString& name)
{
    const QString fallback = QStringLiteral("1");
    const QLatin1String head("vantiro_");
    const int begin = name.indexOf(head);
    const int end = name.indexOf(QLatin1String("_setup"));
    if (begin < 0 || end < 0)
        return fallback;
    // "vantiro_123_setup" gives from 8 and end 11, so "123"; in "vantiro_setup" the markers share
    // an underscore, end is 7, and the negative length falls back to "1".
    const int from = begin + head.size();
    if (end - from < 1)
        return fallback;
    return name.mid(from, end - from);
}

QString InstallationFacts::publicAddressFromPage(const QByteArray& page)
{
    QByteArray head = page.left(2048);
    const int nul = head.indexOf('\0');
    if (nul >= 0)
        head.truncate(nul);
    const QString text = QString::fromUtf8(head);
    const int open = text.indexOf(QLatin1String("<h2>"));
    if (open < 0)
        return QString();
    const int from = open + 4;
    const int close = text.indexOf(QLatin1String("</h2>"), from);
    if (close < 0)
        return QString();
    return text.mid(from, close - from);
}

QString InstallationFacts::deviceIdFromMac(const QString& macHex)
{
    if (macHex.size() != 12)
        return QString();
    for (QChar c : macHex) {
        // The range test comes first because isxdigit is defined only for unsigned char values and
        // EOF.
        if (c.unicode() > 0x7f || !isxdigit(c.unicode()))
            return QString();
    }
    const QByteArray bytes = QByteArray::fromHex(macHex.toLatin1());
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}
