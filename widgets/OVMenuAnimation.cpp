/*
 * Lays out a row of text tabs above a strip on which a hint picture marks the selected tab. The
 * owner sets the public step, mode and animation fields, the pictures, the text style and the
 * buttons first, then calls initMenu(), which styles, lays out and places the hint in that order.
 * After that a click passes through selectSender(), which updates the tabs and emits
 * buttonClicked(), and in animated mode the hint then slides to the new tab.
 */
#include "widgets/OVMenuAnimation.h"

#include "widgets/MenuButton.h"

#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>

OVMenuAnimation::OVMenuAnimation(QWidget* parent)
    : QWidget(parent)
{
}

OVMenuAnimation::~OVMenuAnimation()
{
    // Labels not yet placed in the hint area have no parent.
    if (m_hint && !m_hint->parent())
        delete m_hint;
    if (m_strip && !m_strip->parent())
        delete m_strip;
}

void OVMenuAnimation::addButton(MenuButton* button, int key)
{
    if (!button)
        return;
    // The flag is read once, here, so m_animated has to be set before the buttons are added.
    if (m_animated)
        connect(button, &QAbstractButton::clicked, this, &OVMenuAnimation::moveHintTo);
    else
        connect(button, &QAbstractButton::clicked, this, &OVMenuAnimation::sendClickedSignal);
    // Keys should run 0, 1, 2 and so on without gaps: selectSender() looks up 0 to size - 1, so
    // with keys 0, 1 and 5 it would never reach 5.
    m_buttons.insert(key, button);
}

void OVMenuAnimation::setHintPictures(const QString& hintPicture, const QString& stripPicture)
{
    if (!stripPicture.isEmpty()) {
        const QPixmap tile(stripPicture);
        // The strip takes the bar's width at this moment, so the bar needs its final width before
        // this call. An empty path leaves the label as it is.
        QImage image(width(), tile.height(), QImage::Format_ARGB32);
        // The image is null when the width is zero or the tile did not load, and a painter cannot
        // draw on it.
        if (!image.isNull()) {
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QBrush(tile));
            p.drawRect(image.rect());
        }
        delete m_strip;
        m_strip = new QLabel;
        m_strip->setPixmap(QPixmap::fromImage(image));
        m_strip->setFixedSize(image.size());
    }
    if (!hintPicture.isEmpty()) {
        const QPixmap picture(hintPicture);
        delete m_hint;
        m_hint = new QLabel;
        m_hint->setAlignment(Qt::AlignCenter);
        m_hint->setPixmap(picture);
        // The centred picture gets 15 pixels of room on either side.
        m_hint->setFixedSize(picture.width() + 30, picture.height());
    }
}

void OVMenuAnimation::setTextStyle(const QColor& normal, const QColor& selected, const QFont& font)
{
    m_normal = normal;
    m_selected = selected;
    m_font = font;
}

void OVMenuAnimation::initMenu()
{
    // The font must be set before layOut() measures the captions, and placeHint() needs both the
    // selection made here and the tab widths fixed there.
    applyTextStyle();
    layOut();
    placeHint();
}

void OVMenuAnimation::applyTextStyle()
{
    bool anySelected = false;
    for (MenuButton* b : std::as_const(m_buttons)) {
        b->setTextColors(m_normal, m_selected);
        b->setFont(m_font);
        anySelected = anySelected || b->selected();
    }
    // The bar starts with a tab selected: failing an earlier choice, the one with the lowest key.
    if (!anySelected && !m_buttons.isEmpty()) {
        MenuButton* first = m_buttons.first();
        first->setSelected(true);
        first->applyTextColor(m_selected);
    }
}

void OVMenuAnimation::layOut()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addSpacing(m_step / 2 - 4);
    int captions = 0;
    int buttonHeight = 0;
    for (MenuButton* b : std::as_const(m_buttons)) {
        const QRect text = b->fontMetrics().boundingRect(b->text());
        b->setFixedSize(text.width() + 10, text.height() + 2);
        row->addWidget(b);
        row->addSpacing(m_step - 8);
        // A tab is 10 pixels wider than its caption and the gap after it 8 less than the step, so
        // each tab takes caption + 2 + step. With a caption of 30 and a step of 40 that is 40 + 32
        // = 72.
        captions += text.width() + 2;
        buttonHeight = b->height();
    }
    row->addSpacing(width() + 8 - m_step / 2 - m_step * int(m_buttons.size()) - captions);

    m_hintArea = new QWidget(this);
    const int hintHeight = m_hint ? m_hint->height() : 0;
    if (m_hint)
        m_hint->setParent(m_hintArea);
    m_hintArea->setFixedSize(width(), hintHeight);
    if (m_strip) {
        m_strip->setParent(m_hintArea);
        m_strip->move(0, 1);
        m_strip->lower();
    }
    // Without animation the area stays in the column but has no height, which hides hint and
    // strip.
    if (!m_animated)
        m_hintArea->setFixedHeight(0);

    // A widget accepts no second layout while it still has one, so the old one goes first.
    delete layout();
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    // Equal space above and below centres the row over the hint area: a height of 60 with a hint
    // of 10 and tabs of 20 gives 15 each.
    const int s = (height() - m_hintArea->height() - buttonHeight) / 2;
    column->addSpacing(s);
    column->addLayout(row);
    column->addSpacing(s);
    column->addWidget(m_hintArea);
    // Changing a widget's parent hides it, so both labels need an explicit show().
    if (m_hint)
        m_hint->show();
    if (m_strip)
        m_strip->show();
}

// Works the position out from widths and steps, since the new layout may not have placed the tabs
// yet and their x() cannot be relied on. In mode 1 with a step of 40 and the first tab selected, x
// is 10 + 0 + 0 - 5 = 5.
void OVMenuAnimation::placeHint()
{
    if (!m_hint || m_buttons.isEmpty())
        return;
    int sum = 0;
    int key = 0;
    MenuButton* chosen = nullptr;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        if (it.value()->selected()) {
            chosen = it.value();
            key = it.key();
            break;
        }
        sum += it.value()->width();
    }
    if (!chosen) {
        chosen = m_buttons.value(0);
        sum = 0;
        key = 0;
        if (!chosen)
            return;
    }
    int x;
    if (m_hintMode == 1) {
        m_hint->setFixedWidth(chosen->width() + 20);
        x = (m_step - 20) / 2 + sum + m_step * key - 5;
    } else {
        x = sum + key * m_step + (chosen->width() - m_hint->width()) / 2 + m_step / 2;
    }
    m_hint->move(x, 0);
}

void OVMenuAnimation::selectSender(MenuButton* sender)
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        MenuButton* b = m_buttons.value(i);
        if (!b)
            continue;
        if (b == sender) {
            b->setSelected(true);
            m_currentKey = i;
            b->applyTextColor(m_selected);
            // Slots run in the middle of the loop: m_currentKey is already new, but tabs with
            // higher keys have not been reset yet.
            emit buttonClicked(sender);
        } else {
            b->setSelected(false);
            b->applyTextColor(m_normal);
        }
    }
}

void OVMenuAnimation::sendClickedSignal()
{
    selectSender(qobject_cast<MenuButton*>(sender()));
}

void OVMenuAnimation::moveHintTo()
{
    auto* button = qobject_cast<MenuButton*>(sender());
    selectSender(button);
    if (!button || !m_hint)
        return;
    if (m_hintMode == 1)
        m_hint->setFixedWidth(button->width() + 20);
    if (!m_animation)
        m_animation = new QPropertyAnimation(m_hint, "pos", this);
    // Stopping a slide in progress lets the next one start from where the hint is now, without a
    // jump.
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->stop();
    m_animation->setStartValue(m_hint->pos());
    // In mode 1 the hint is 20 wider than the tab, so it starts 10 to the left: a tab at 100, 50
    // wide, gets a hint from 90 to 160. Otherwise the centres are aligned.
    const QPoint end = m_hintMode == 1 ? QPoint(button->x() - 10, m_hint->y())
                                       : QPoint(button->x() + button->width() / 2 - m_hint->width() / 2, m_hint->y());
    m_animation->setEndValue(end);
    m_animation->setDuration(kSlideMs);
    m_animation->start();
}

void OVMenuAnimation::clickButton(int key)
{
    // Goes through clicked() like a mouse click, so selection, signal and slide all follow; an
    // unknown key does nothing.
    if (MenuButton* b = m_buttons.value(key))
        b->click();
}

void OVMenuAnimation::setRedPoint(int key, bool show)
{
    if (MenuButton* b = m_buttons.value(key))
        b->showRedPoint(show);
}
