/*
 * Turns the camera's formats into list texts, reads a chosen text back, and finds the format and
 * size it stands for. No state is kept between calls.
 */
#include "ui/effects/store/CameraFormatList.h"

QStringList CameraFormatList::itemTexts(const std::vector<Format>& formats)
{
    QStringList texts;
    for (const Format& f : formats)
        for (const QSize& s : f.sizes) {
            // Computed in 64 bits so large sizes cannot overflow. Only the area counts, so 1920 x
            // 1080 and 1080 x 1920 both stay.
            if (qint64(s.width()) * s.height() > kMaxArea)
                continue;
            texts << QStringLiteral("%1 %2*%3").arg(f.name).arg(s.width()).arg(s.height());
        }
    return texts;
}

CameraFormatList::Item CameraFormatList::parse(const QString& text)
{
    Item item;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return item;
    item.format = parts[0];
    // Empty parts are kept so that "640*" still has two and reads 640 x 0, while "640" alone
    // leaves 0 x 0.
    const QStringList size = parts[1].split(QLatin1Char('*'), Qt::KeepEmptyParts);
    if (size.size() == 2) {
        item.width = size[0].toInt();
        item.height = size[1].toInt();
    }
    return item;
}

bool CameraFormatList::matches(const QString& text, const QString& format, int width, int height)
{
    const Item item = parse(text);
    return item.format == format && item.width == width && item.height == height;
}

int CameraFormatList::formatIndex(const std::vector<Format>& formats, const QString& name)
{
    for (std::size_t i = 0; i < formats.size(); ++i)
        if (formats[i].name == name)
            return int(i);
    return -1;
}

int CameraFormatList::sizeIndex(const Format& format, int width, int height)
{
    for (std::size_t i = 0; i < format.sizes.size(); ++i)
        if (format.sizes[i] == QSize(width, height))
            return int(i);
    return 0;
}
