/*
 * Paints a level bar into a slider's groove, on top of what the base class has drawn.
 */
#include "ui/setup/LevelMeterSlider.h"

#include <QPainter>

namespace {

constexpr int kBarHeight = 4;

} // namespace

QRect LevelMeterSlider::levelRect() const
{
    const QRect groove = grooveRect();
    const int reach = handleRect().center().x() - groove.left();
    // With a reach of 150 and a mark of 40 the bar is 60 wide; a handle at the groove's left end
    // leaves it empty.
    const int length = reach * qBound(0, markPercent(), 100) / 100;
    if (length <= 0)
        return {};
    return QRect(groove.left(), groove.center().y() - kBarHeight / 2 + 1, length, kBarHeight);
}

void LevelMeterSlider::paintEvent(QPaintEvent* event)
{
    OVSlider::paintEvent(event);
    const QRect bar = levelRect();
    if (bar.isEmpty())
        return;
    QPainter p(this);
    p.fillRect(bar, QColor(92, 200, 74));
}
