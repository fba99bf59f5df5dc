/*
 * Three entry points work out the text, the space to reserve and the alignment, and one shared
 * routine does the fitting. It starts from the widget's current geometry, so the widget must be
 * placed before the call.
 */
#include "widgets/TextFit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

void TextFit::label(QLabel* label, int left, int right)
{
    // A negative indent, QLabel's default, counts as 0.
    if (label && label->pixmap().isNull())
        fit(label, label->text(), 2 * label->margin() + std::max(0, label->indent()), label->alignment(), left,
            right);
}

void TextFit::button(QAbstractButton* button, int left, int right, int padding)
{
    if (button)
        fit(button, button->text(), padding, Qt::AlignHCenter, left, right);
}

void TextFit::comboBox(QComboBox* box, int left, int right)
{
    if (!box)
        return;
    // Widest in pixels, not in characters; a box without items leaves this empty and fit() then
    // does nothing.
    QString widest;
    const QFontMetrics metrics(box->font());
    for (int i = 0; i < box->count(); ++i)
        if (metrics.horizontalAdvance(box->itemText(i)) > metrics.horizontalAdvance(widest))
            widest = box->itemText(i);
    // The frame, the text's inset and the arrow's button.
    fit(box, widest, 26, Qt::AlignLeft, left, right);
}

void TextFit::fit(QWidget* widget, const QString& text, int padding, Qt::Alignment alignment, int left, int right)
{
    if (text.isEmpty() || right <= left)
        return;
    QFont font = widget->font();
    // Captures the font by reference, so each call measures the size currently reached.
    auto need = [&] { return QFontMetrics(font).horizontalAdvance(text) + padding; };
    const QRect at = widget->geometry();
    if (need() <= at.width())
        return;
    const int width = std::min(need(), right - left);
    int x = at.x();
    if (alignment & Qt::AlignRight)
        x = at.x() + at.width() - width;
    else if (alignment & Qt::AlignHCenter)
        x = at.x() + (at.width() - width) / 2;
    // A centred widget at x = 100, 80 wide and needing 120, moves to 80; with left = 90 it stops
    // at 90. As width is at most right - left, the bounds are in order.
    x = std::clamp(x, left, right - width);
    // Raised first, or an old maximum would cap the new geometry.
    widget->setMaximumWidth(std::max(widget->maximumWidth(), width));
    widget->setGeometry(x, at.y(), width, at.height());
    if (need() <= width)
        return;
    // QFontInfo gives a pixel size even for a font set in points.
    int pixels = QFontInfo(font).pixelSize();
    while (need() > width && pixels > kSmallestPixelSize)
        font.setPixelSize(--pixels);
    widget->setFont(font);
}
