/*
 * Converts colours, trims text, tints images and picks the application font. The font functions
 * depend on order: kitRegisterFontSubstitutes fills Qt's substitution table, which
 * kitApplicationFont reads when kitDefaultFontFamily finds no installed family.
 */
#include "widgets/KitUtils.h"

#include <QFont>
#include <QFontDatabase>
#include <QObject>

int kitColorToRgb(const QColor& color)
{
    return (color.red() << 16) | (color.green() << 8) | color.blue();
}

// Bits above the low 24 are ignored, so 0x123456 gives red 18, green 52, blue 86.
QColor kitRgbToColor(int rgb)
{
    return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, 255);
}

// Steps back from the end, so leading and inner white space stays, and a text of nothing but white
// space becomes empty.
QString kitTrimRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

void kitTintImage(QImage& image, const QColor& color)
{
    if (image.isNull())
        return;
    // Both accepted formats keep alpha in the top byte, which the mask below relies on.
    // Premultiplied pixels are not rescaled by their alpha, so a caller with translucent pixels
    // converts to ARGB32 first, as the blur effect does.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb rgb = (color.red() << 16) | (color.green() << 8) | color.blue();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = (line[x] & 0xff000000u) | rgb;
    }
}

QString kitDefaultFontFamily()
{
    const QStringList installed = QFontDatabase::families();
    // Every system here is newer than the oldest one that lacked the UI font.
    const QString uiFont = QObject::tr("微软雅黑");
    if (installed.contains(uiFont, Qt::CaseSensitive))
        return uiFont;
    const QString bookFont = QObject::tr("宋体");
    if (installed.contains(bookFont, Qt::CaseSensitive))
        return bookFont;
    return QString();
}

void kitRegisterFontSubstitutes()
{
    const QStringList cjk {
        QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK TC"), QStringLiteral("Noto Sans CJK JP")};
    for (const char* name : {"Microsoft YaHei", "微软雅黑", "SimSun", "宋体", "NSimSun", "新宋体"})
        QFont::insertSubstitutions(QString::fromUtf8(name), cjk);
}

// The outer loop follows the order of substitution and the first match is kept, so the SC family
// wins over TC and JP when several are installed.
QFont kitApplicationFont()
{
    QString family = kitDefaultFontFamily();
    if (family.isEmpty()) {
        const QStringList installed = QFontDatabase::families();
        // Qt hands substitutes back in lower case; the installed spelling is used.
        for (const QString& candidate : QFont::substitutes(QStringLiteral("Microsoft YaHei"))) {
            for (const QString& name : installed) {
                if (family.isEmpty() && name.compare(candidate, Qt::CaseInsensitive) == 0)
                    family = name;
            }
        }
    }
    if (family.isEmpty())
        family = QObject::tr("Microsoft YaHei");
    QFont font;
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setFamily(family);
    font.setPixelSize(12);
    return font;
}
