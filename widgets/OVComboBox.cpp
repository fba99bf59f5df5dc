/*
 * Draws a combo box from two pictures and controls which input reaches QComboBox. The constructor
 * installs its own popup view on the box's model and links index changes to it, so that the popup
 * can mark the current row. Painting goes in layers: frame, grey veil when disabled, arrow, then
 * text. An editable box also gets a context menu whose actions work directly on its line edit.
 */
#include "widgets/OVComboBox.h"

#include "widgets/OVComboBoxListView.h"
#include "widgets/OVMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

OVComboBox::OVComboBox(QWidget* parent)
    : QComboBox(parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Text, QColor(102, 102, 102));
    setPalette(pal);
    setCursor(Qt::PointingHandCursor);
    // A wheel turn alone never gives the focus (and with it the wheel).
    setFocusPolicy(Qt::StrongFocus);
    setCurrentIndex(-1);
    m_frame.load(QStringLiteral(":/Resources/submainui_image/combox_frame.png"));
    m_arrow.load(QStringLiteral(":/Resources/submainui_image/combox_arrow.png"));
    m_view = new OVComboBoxListView(this);
    m_view->setModel(model());
    setView(m_view);
    // The highlight depends on this link: the view passes the row on to its delegate, which starts
    // at -1 just as the box does.
    connect(this, &QComboBox::currentIndexChanged, m_view, &OVComboBoxListView::currentCbxItemChange);
}

void OVComboBox::mousePressEvent(QMouseEvent* event)
{
    // A right press ends here and does not reach the base handler; the context menu arrives as an
    // event of its own.
    if (event->button() == Qt::RightButton)
        return;
    QComboBox::mousePressEvent(event);
}

void OVComboBox::keyPressEvent(QKeyEvent* event)
{
    // With pass-through off, Return and Enter become a signal and stay accepted, so the parent
    // does not see them, for example as a dialog's default button.
    if (!m_returnPassThrough && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit returnKeyPress();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void OVComboBox::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        // Left to the parent, which scrolls the page under the pointer.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void OVComboBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    if (!m_frame.isNull()) {
        // The picture is cut into thirds: 30 by 30 gives nine pieces of 10 by 10. The edges and
        // the middle use c for their height too, which presumes a square picture.
        const int c = m_frame.width() / 3;
        const int rr = m_frame.height() / 3;
        const QPixmap& f = m_frame;
        const auto tile = [&](int cx1, int cy1, int cx2, int cy2, const QRect& piece) {
            // A box too small to have room between its corners gives an inverted range here, and
            // that piece is skipped.
            if (cx2 >= cx1 && cy2 >= cy1)
                p.drawTiledPixmap(QRect(QPoint(cx1, cy1), QPoint(cx2, cy2)), f.copy(piece));
        };
        p.drawPixmap(QPoint(x1, y1), f, QRect(0, 0, c, rr));
        p.drawPixmap(QPoint(x2 - c, y1), f, QRect(2 * c, 0, c, rr));
        p.drawPixmap(QPoint(x1, y2 - c + 1), f, QRect(0, 2 * rr, c, rr));
        p.drawPixmap(QPoint(x2 - c, y2 - rr + 1), f, QRect(2 * c, 2 * rr, c, rr));
        // The corners keep their size and the rest is tiled to fit. In a box 100 wide with c = 10
        // the top edge runs from x = 10 to 88.
        tile(x1 + c, y1, x2 - c - 1, y1 + c - 1, QRect(c, 0, c, c));
        tile(x1, y1 + c, x1 + c - 1, y2 - c, QRect(0, c, c, c));
        tile(x1 + c, y2 - c + 1, x2 - c, y2, QRect(c, 2 * rr, c, c));
        tile(x2 - c, y1 + c, x2 - 1, y2 - c, QRect(2 * c, c, c, c));
        tile(x1 + c, y1 + c, x2 - c, y2 - c, QRect(c, c, c, c));
    }
    // A box that takes no choice (its setting is in use, a push runs) is
    // greyed as the kit's line edits are, so that it does not invite a
    // click that does nothing.
    const bool enabled = isEnabled();
    // The veil goes over the frame but under the arrow and text, which have their own paler look.
    if (!enabled)
        p.fillRect(r.adjusted(1, 1, -1, -1), QColor(219, 219, 219, 150));
    if (!m_arrow.isNull()) {
        p.setOpacity(enabled ? 1.0 : 0.4);
        p.drawPixmap(QPoint(x2 - m_arrow.width() - 1, y1 + 1), m_arrow);
        // Without this reset the text of a disabled box would be faded as well as grey.
        p.setOpacity(1.0);
    }
    p.setPen(enabled ? QColor(102, 102, 102) : QColor(165, 165, 165));
    p.drawText(r.adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, currentText());
}

void OVComboBox::contextMenuEvent(QContextMenuEvent* event)
{
    if (!isEditable())
        return;
    QLineEdit* edit = lineEdit();
    if (!edit)
        return;
    OVMenu menu(this, 136);
    // Text hidden by a password echo mode must not reach the clipboard through cut or copy.
    const bool selectable = edit->hasSelectedText() && edit->echoMode() == QLineEdit::Normal;
    if (!edit->isReadOnly())
        menu.addAction(tr("剪切(&T)"), edit, &QLineEdit::cut)->setEnabled(selectable);
    menu.addAction(tr("复制(&C)"), edit, &QLineEdit::copy)->setEnabled(selectable);
    if (!edit->isReadOnly()) {
        const QMimeData* clip = QApplication::clipboard()->mimeData();
        menu.addAction(tr("粘贴(&P)"), edit, &QLineEdit::paste)->setEnabled(clip && clip->hasText());
    }
    if (!menu.isEmpty())
        menu.addSeparator();
    menu.addAction(tr("全部选择(&A)"), edit, &QLineEdit::selectAll)->setEnabled(!edit->text().isEmpty());
    menu.setPalette(palette());
    // exec blocks until the menu closes, so a menu on the stack lives long enough.
    menu.exec(event->globalPos());
}

void OVComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    // The constructor sets a palette before m_view exists, and that event can arrive here, hence
    // the null check.
    if (event->type() == QEvent::PaletteChange && m_view && m_view->verticalScrollBar())
        m_view->verticalScrollBar()->setPalette(palette());
}
