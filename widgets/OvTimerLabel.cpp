/*
 * Draws the icon and the time into a transparent image as large as the label, then hands it to
 * QLabel as its pixmap, so each setTime() call renders the whole picture anew.
 */
#include "widgets/OvTimerLabel.h"

#include <QImage>
#include <QPainter>

OvTimerLabel::OvTimerLabel(QWidget* parent)
    : QLabel(parent)
    , m_icon(new QPixmap(QStringLiteral(":/Resources/mainui_image/recordIcon.png")))
{
}

OvTimerLabel::~OvTimerLabel()
{
    delete m_icon;
}

void OvTimerLabel::setTime(const QTime& time)
{
    const QString text = time.toString(QStringLiteral("HH:mm:ss"));
    // An invalid QTime formats to an empty string; the previous picture then stays.
    if (text.isEmpty())
        return;
    QImage image(size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawPixmap(0, 4, *m_icon);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(QColor(251, 2, 2));
    p.drawText(QRect(QPoint(26, 0), QPoint(width() - 1 - 4, height() - 1)), Qt::AlignLeft | Qt::AlignVCenter, text);
    // Painting has to end before the image is converted.
    p.end();
    setPixmap(QPixmap::fromImage(image));
}
