/*
 * Shows a ProgressBarState as a widget: setPosition() schedules a repaint when the state accepts
 * the value, whereas a change made through state() schedules none by itself.
 */
#include "launcher/updater/ProgressBar.h"

#include <QPainter>

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent)
{
    state_.reset();
    state_.setMaximum(100);
    state_.setPosition(0);
    state_.setSign(true);
}

bool ProgressBar::setPosition(int position)
{
    if (!state_.setPosition(position))
        return false;
    update();
    return true;
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    const int filled = state_.filledWidth(w);
    p.setPen(QColor(112, 146, 173));
    p.setBrush(Qt::white);
    // The outline is drawn one pixel beyond the rectangle's width and height, hence the two
    // subtractions.
    p.drawRect(QRect(filled, 0, w - filled - 1, h - 1));
    for (int row = 0; row < h; ++row) {
        const auto c = ProgressBarState::rowColour(row, h);
        p.fillRect(QRect(0, row, filled, 1), QColor(c.red, c.green, c.blue));
    }
}
