/*
 * Paints a tinted copy of the source under the source itself, as a blurred glow or a shifted
 * shadow. The setters store a value and ask for a repaint; draw() reads them all. A mode other
 * than 0 or 1 paints the source alone.
 */
#include "widgets/GraphicsBackgroundBlurEffect.h"

#include "widgets/KitUtils.h"

#include <QPainter>

GraphicsBackgroundBlurEffect::GraphicsBackgroundBlurEffect(QObject* parent)
    : QGraphicsBlurEffect(parent)
{
}

void GraphicsBackgroundBlurEffect::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void GraphicsBackgroundBlurEffect::setRepeatCount(int count)
{
    m_repeat = count;
    update();
}

void GraphicsBackgroundBlurEffect::setMode(int mode)
{
    m_mode = mode;
    update();
}

void GraphicsBackgroundBlurEffect::draw(QPainter* painter)
{
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull())
        return;
    const QTransform saved = painter->worldTransform();
    // The source pixmap and its offset are in device coordinates, so the painter's own transform
    // would be applied a second time. It is put back at the end.
    painter->setWorldTransform(QTransform());
    if (m_mode == 0) {
        const QRect bounds = boundingRect().toAlignedRect();
        QImage glow(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        glow.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image is converted. The extra 1 in the
            // translation puts the glow one pixel lower.
            QPainter gp(&glow);
            gp.translate(-bounds.left(), 1 - bounds.top());
            QGraphicsBlurEffect::draw(&gp);
        }
        // tint straight (not premultiplied) pixels, or colours overflow alpha
        glow = glow.convertToFormat(QImage::Format_ARGB32);
        kitTintImage(glow, m_color);
        // Each pass lies over the last: a glow pixel of alpha 0.5 reaches 0.75 after two passes. A
        // count of 0 draws none.
        for (int i = 0; i < m_repeat; ++i)
            painter->drawImage(offset, glow);
    } else if (m_mode == 1) {
        QImage shadow = source.toImage().convertToFormat(QImage::Format_ARGB32);
        kitTintImage(shadow, m_color);
        for (int i = 0; i < m_repeat; ++i)
            painter->drawImage(offset + QPoint(1, 1), shadow);
    }
    painter->drawPixmap(offset, source);
    painter->setWorldTransform(saved);
}
