/*
 * Implements a transparent plain-text editor that paints its own rounded frame beneath the text
 * and filters what enters the document. Each text change, whether typed, pasted or set by code,
 * reaches resetContent(), which rewrites the text if it holds unwanted control characters. Return
 * and Enter give up the focus instead of breaking the line, so line breaks come in by pasting or
 * from code. The frame and fill setters store a value and repaint the viewport, where paintEvent()
 * reads it.
 */
#include "widgets/OVMultiEdit.h"

#include "widgets/OVMenu.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextCursor>

OVMultiEdit::OVMultiEdit(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_textFont(font())
{
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setStyleSheet(QStringLiteral("QPlainTextEdit{background-color:rgba(0, 0, 0, 0);}"));
    connect(this, &QPlainTextEdit::textChanged, this, &OVMultiEdit::resetContent);
}

void OVMultiEdit::setTextFont(const QFont& font)
{
    m_textFont = font;
    setFont(font);
}

void OVMultiEdit::setTextColor(const QColor& color)
{
    m_textColor = color;
    // The new sheet replaces the one set in the constructor, so the transparent background has to
    // be repeated here. The colour's alpha is not carried over.
    setStyleSheet(QStringLiteral("QPlainTextEdit{background-color:rgba(0, 0, 0, 0); color:rgb(%1, %2, %3)}")
                      .arg(color.red())
                      .arg(color.green())
                      .arg(color.blue()));
}

void OVMultiEdit::setFrameOnHoverOnly(bool on)
{
    m_frameOnHoverOnly = on;
    viewport()->update();
}

void OVMultiEdit::setNoFrame(bool on)
{
    m_noFrame = on;
    viewport()->update();
}

void OVMultiEdit::setFillColor(const QColor& color)
{
    m_fill = color;
    viewport()->update();
}

void OVMultiEdit::resetContent()
{
    const QString text = toPlainText();
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        // Drops codes 0 to 12 except the line feed (10): a tab (9) goes, a carriage return (13)
        // stays.
        if (c.unicode() < 13 && c.unicode() != 10)
            continue;
        clean.append(c);
    }
    // The filter only removes, so equal sizes mean nothing changed. setPlainText() emits
    // textChanged and re-enters this slot; the second pass finds nothing to drop and stops. It
    // also resets the caret to the start, hence the move to the end.
    if (clean.size() != text.size()) {
        setPlainText(clean);
        moveCursor(QTextCursor::End);
    }
}

void OVMultiEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        clearFocus();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void OVMultiEdit::paintEvent(QPaintEvent* event)
{
    // In hover-only mode, focus or the mouse over the editor still brings up the frame; m_noFrame
    // overrides both.
    const bool showFrame
        = !m_noFrame && !(m_frameOnHoverOnly && !hasFocus() && !underMouse() && !viewport()->underMouse());
    if (showFrame) {
        // The painter lives only in this block, so it is finished before the base class opens its
        // own on the same viewport to draw the text on top.
        QPainter p(viewport());
        const QRect r = viewport()->rect().adjusted(1, 1, -1, -1);
        const int c = m_radius;
        const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() && !isReadOnly() ? m_fill : QColor(213, 218, 222));
        p.drawRoundedRect(r, c, c, Qt::AbsoluteSize);
        p.setPen(QColor(141, 168, 178));
        p.setBrush(Qt::NoBrush);
        p.drawLine(x2, y2 - c, x2, y1 + c);
        p.drawLine(x2 - c, y1, x1 + c, y1);
        p.drawLine(x1, y1 + c, x1, y2 - c);
        p.drawLine(x2 - c, y2, x1 + c, y2);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawArc(QRect(x2 - c, y1 + 1, c, c), 0, 90 * 16);
        p.drawArc(QRect(x1 + 1, y1 + 1, c, c), 90 * 16, 90 * 16);
        p.drawArc(QRect(x1 + 1, y2 - c, c, c), 180 * 16, 90 * 16);
        p.drawArc(QRect(x2 - c, y2 - c, c, c), 270 * 16, 90 * 16);
    }
    QPlainTextEdit::paintEvent(event);
}

QMenu* OVMultiEdit::createContextMenu()
{
    auto* menu = new OVMenu(parentWidget(), 136);
    // The enabled states are taken once, while the menu is built, so a kept menu would go stale.
    const bool editable = !isReadOnly();
    const bool selection = textCursor().hasSelection();
    if (editable) {
        QAction* cutAction = menu->addAction(tr("剪切(&T)"), this, &QPlainTextEdit::cut);
        cutAction->setEnabled(selection);
    }
    QAction* copyAction = menu->addAction(tr("复制(&C)"), this, &QPlainTextEdit::copy);
    copyAction->setEnabled(selection);
    if (editable) {
        QAction* pasteAction = menu->addAction(tr("粘贴(&P)"), this, &QPlainTextEdit::paste);
        pasteAction->setEnabled(canPaste());
    }
    menu->addSeparator();
    QAction* all = menu->addAction(tr("全部选择(&A)"), this, &QPlainTextEdit::selectAll);
    all->setEnabled(!document()->isEmpty());
    return menu;
}

void OVMultiEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu();
    if (!menu)
        return;
    menu->setPalette(palette());
    menu->exec(event->globalPos());
    delete menu;
}

QMimeData* OVMultiEdit::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    // selectedText() separates blocks with U+2029, which is turned into a line feed so that the
    // clipboard holds ordinary line breaks.
    data->setText(textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    return data;
}

void OVMultiEdit::insertFromMimeData(const QMimeData* source)
{
    if (m_richPaste) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    if (source && source->hasText())
        textCursor().insertText(source->text());
}
