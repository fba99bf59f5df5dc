/*
 * Extends a line edit with a painted frame, a sibling label for shortened text, and a mode that
 * records a key combination instead of typing. In that mode keyPressEvent filters the keys and
 * captureKey turns the rest into a modifier and key pair plus its readable text. Text changes pass
 * through changedText, which strips control characters, and selections through setSelect, which
 * may undo them. Painting draws the frame first and then lets QLineEdit add the text.
 */
#include "widgets/OVLineEdit.h"

#include "widgets/OVBaseApp.h"
#include "widgets/OVLabel.h"
#include "widgets/OVMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionFrame>

OVLineEdit::OVLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    m_hotkeyText = tr("");
    setContentsMargins(2, 2, 2, 2);
    setTextMargins(2, 2, 2, 2);
    setFrame(false);
    // The edit paints its own fill; the base painting must not cover it.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    connect(this, &QLineEdit::selectionChanged, this, &OVLineEdit::setSelect);
    connect(this, &QLineEdit::editingFinished, this, &OVLineEdit::showText);
    connect(this, &QLineEdit::textChanged, this, &OVLineEdit::changedText);
}

OVLineEdit::~OVLineEdit()
{
    // The label is a child of the edit's parent, not of the edit, so it would otherwise outlive
    // it.
    delete m_tipLabel;
}

void OVLineEdit::setStyleFrame(int radius)
{
    m_frameKind = 3;
    m_radius = radius;
    update();
}

void OVLineEdit::setBackgroundColor(const QColor& color)
{
    m_background = color;
    m_focusBackground = color;
    update();
}

void OVLineEdit::setHotkeyMode(bool on)
{
    m_hotkeyMode = on;
    m_selectionAllowed = false;
}

void OVLineEdit::setHotkeyModifiers(Qt::KeyboardModifiers modifiers)
{
    // Modifiers add up over calls and are not cleared here: Control first and Alt later leaves
    // both set, with bits 2 | 1 = 3.
    if (modifiers & Qt::ControlModifier) {
        m_fixedModifiers |= Qt::ControlModifier;
        m_fixedBits |= 2;
    }
    if (modifiers & Qt::ShiftModifier) {
        m_fixedModifiers |= Qt::ShiftModifier;
        m_fixedBits |= 4;
    }
    if (modifiers & Qt::AltModifier) {
        m_fixedModifiers |= Qt::AltModifier;
        m_fixedBits |= 1;
    }
}

void OVLineEdit::setTipLabelVisible(bool on)
{
    // The label needs a parent to live in; without one just the flag is set. A second call with
    // true keeps the existing label.
    if (on && !m_tipLabel && parentWidget()) {
        m_tipLabel = new OVLabel(parentWidget());
        m_tipLabel->setFont(font());
        m_tipLabel->setText(m_displayText);
        placeTipLabel();
        auto* app = qobject_cast<OVBaseApp*>(QCoreApplication::instance());
        const QString root = app ? app->resourceRoot() : QStringLiteral(":/Resources/");
        m_tipLabel->setStyleSheet(root != QLatin1String(":/Resources/")
                ? QStringLiteral("background-color: rgb(0, 0, 0);color: rgb(208, 208, 208);")
                : QStringLiteral("background-color: rgba(0, 0, 0, 0);color: rgb(0, 0, 0);"));
        m_tipLabel->show();
        // The label lies exactly under the edit. Raising the edit keeps it on top to take the
        // mouse, while its transparent base lets the label show.
        raise();
    } else if (!on) {
        delete m_tipLabel;
        m_tipLabel = nullptr;
    }
    m_tipOn = on;
}

OVLabel* OVLineEdit::tipLabel() const
{
    return m_tipLabel;
}

void OVLineEdit::placeTipLabel()
{
    // Label and edit share a parent, so the edit's geometry can be used unchanged.
    if (m_tipLabel)
        m_tipLabel->setGeometry(geometry());
}

QMenu* OVLineEdit::createContextMenu()
{
    // A hot key must come from captureKey, so that mode offers no paste; a password field gets no
    // menu either.
    if (echoMode() == QLineEdit::Password || m_hotkeyMode)
        return nullptr;
    // The menu has no parent: the caller must delete it, as contextMenuEvent does after exec.
    auto* menu = new OVMenu(nullptr, 136);
    const bool cutCopy = hasSelectedText() && echoMode() == QLineEdit::Normal;
    if (!isReadOnly())
        menu->addAction(tr("剪切(&T)"), this, &QLineEdit::cut)->setEnabled(cutCopy);
    menu->addAction(tr("复制(&C)"), this, &QLineEdit::copy)->setEnabled(cutCopy);
    if (!isReadOnly()) {
        const QMimeData* clip = QApplication::clipboard()->mimeData();
        menu->addAction(tr("粘贴(&P)"), this, &QLineEdit::paste)->setEnabled(clip && clip->hasText());
    }
    menu->addAction(tr("全部选择(&A)"), this, &QLineEdit::selectAll)->setEnabled(!text().isEmpty());
    return menu;
}

void OVLineEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu();
    if (!menu)
        return;
    menu->exec(event->globalPos());
    delete menu;
}

void OVLineEdit::changedText(const QString& text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (const QChar c : text) {
        // Drops codes 0 to 13, among them tab and line breaks; 14 and up stay. Pasting a, tab, b
        // gives size 2 against 3, so setText runs and the second pass accepts the text.
        if (c.unicode() >= 14)
            cleaned.append(c);
    }
    if (cleaned.size() != text.size()) {
        setText(cleaned); // comes back here with the clean text
        return;
    }
    if (cleaned == m_lastText)
        return;
    if (cleaned.isEmpty())
        setToolTip(QString());
    m_lastText = cleaned;
}

void OVLineEdit::setSelect()
{
    if (m_selectionAllowed || !hasSelectedText())
        return;
    // Read before deselect, since without a selection there is no start. deselect emits
    // selectionChanged and re-enters this slot, which then returns at the check above.
    const int start = selectionStart();
    deselect();
    setCursorPosition(start);
}

void OVLineEdit::showText()
{
    if (!m_elide)
        return;
    const QString shown = text().isEmpty() ? QString() : text();
    const QString elided = fontMetrics().elidedText(shown, Qt::ElideRight, width() - 10);
    // Giving the focus away can emit editingFinished again; the nested call finds no focus here,
    // so it does not loop.
    if (hasFocus() && parentWidget())
        parentWidget()->setFocus();
    // Compares the shortened form, so the label is left alone if the visible part stays the same.
    if (elided == m_displayText)
        return;
    m_displayText = elided;
    if (m_tipOn && m_tipLabel) {
        m_tipLabel->setFont(font());
        m_tipLabel->setText(m_displayText);
    }
}

void OVLineEdit::mousePressEvent(QMouseEvent* event)
{
    // The base class goes first, so listeners see the cursor already moved.
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_lastButton = LeftButton;
        emit mousePress(LeftButton);
        emit editText();
    } else if (event->button() == Qt::RightButton) {
        m_lastButton = RightButton;
        emit mousePress(RightButton);
    } else if (event->button() == Qt::MiddleButton) {
        m_lastButton = MiddleButton;
        emit mousePress(MiddleButton);
    }
}

void OVLineEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // In hot key mode the base class would select a word, so the event is dropped.
    if (!m_hotkeyMode)
        QLineEdit::mouseDoubleClickEvent(event);
}

void OVLineEdit::keyPressEvent(QKeyEvent* event)
{
    // These combinations are swallowed before capture, so they cannot be recorded as hot keys.
    if (m_hotkeyMode
        && (event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Copy)
            || event->matches(QKeySequence::Paste) || event->key() == Qt::Key_Meta))
        return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_hotkeyMode) {
            // Return never becomes the hot key itself.
            setText(m_hotkeyText);
            // Sent after the text is restored, so a listener reads the hot key in force. Outside
            // hot key mode the signal comes before the base class handles Return.
            emit returnKeyPress();
            return;
        }
        emit returnKeyPress();
    }
    if (!m_hotkeyMode) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Key events built by a program may carry no scan code; those are not recorded.
    if (event->nativeScanCode() == 0)
        return;
    captureKey(event);
}

void OVLineEdit::focusInEvent(QFocusEvent* event)
{
    // Return restores what this edit captured; until a key is captured
    // that is the key the edit showed when it was entered, never one
    // captured before it was set from outside (cleared, reloaded).
    if (m_hotkeyMode)
        m_hotkeyText = text();
    QLineEdit::focusInEvent(event);
    emit focusGained(event->reason());
}

void OVLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit focusLost();
}

void OVLineEdit::captureKey(QKeyEvent* event)
{
    const int key = event->key();
    // These three keys edit the field in the usual way and are reported, not recorded.
    if (key == Qt::Key_Escape || key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        QLineEdit::keyPressEvent(event);
        emit backDelete();
        return;
    }
    const int held = int(event->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier));
    // The keypad flag marks where a key sits and does not count as a held modifier.
    const bool modifierHeld = (held & ~int(Qt::KeypadModifier)) != 0;
    const bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F10;
    int m = held;
    int k = key;
    // A plain key needs the fixed modifiers. With Control and Alt fixed, K is recorded as
    // Ctrl+Alt+K; with none fixed, the pair becomes 0, 0 and the field is emptied. F1 to F10 may
    // stand alone, while F11 is treated as a plain key.
    if (!functionKey && !modifierHeld) {
        if (m_fixedModifiers == 0) {
            m = 0;
            k = 0;
        } else {
            // A keypad key stays one: its plus is not the main keyboard's.
            m = m_fixedModifiers | (held & int(Qt::KeypadModifier));
        }
    }
    // While just a modifier is down, the key is that modifier itself. Zeroing it shows a prefix
    // such as Ctrl+ until another key completes the combination.
    if ((modifierHeld || functionKey) && (k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt))
        k = 0;
    // The sequence without a key yields the modifier prefix. The keypad flag is taken out because
    // it is written separately below, so a keypad plus with Control reads as Ctrl+Num and then the
    // plus.
    QString shown = QKeySequence(QKeyCombination(Qt::KeyboardModifiers(m & ~int(Qt::KeypadModifier)), Qt::Key(0)))
                        .toString(QKeySequence::NativeText);
    if (m & Qt::KeypadModifier)
        shown += QStringLiteral("Num ");
    if (k != 0)
        shown += QKeySequence(k).toString(QKeySequence::NativeText);
    // Stored before setText, whose textChanged signal may lead a listener to read the pair.
    m_hotkey = qMakePair(m, k);
    setText(shown);
    m_hotkeyText = shown;
}

void OVLineEdit::paintEvent(QPaintEvent* event)
{
    // The painter in paintFrame ends before the base class opens its own; two active painters on
    // one widget are not allowed.
    paintFrame();
    QLineEdit::paintEvent(event);
}

void OVLineEdit::paintFrame()
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    QPainter p(this);
    const QColor disabledFill(219, 219, 219, 150);
    if (m_frameKind == 2) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(isEnabled() ? m_focusBackground : disabledFill);
        p.setPen(m_borderLine ? QPen(QColor(0, 0, 0, 100)) : QPen(Qt::NoPen));
        p.drawRect(opt.rect);
        // Setting a palette schedules another paint, so it is done only when the colour differs;
        // otherwise painting would never come to rest.
        if (palette().color(QPalette::Text) != Qt::black) {
            QPalette pal = palette();
            pal.setColor(QPalette::Text, Qt::black);
            setPalette(pal);
        }
    } else if (m_frameKind == 3) {
        // One pixel is kept free on each side so that the outline stays inside the widget.
        const QRect r = opt.rect.adjusted(1, 1, -1, -1);
        const int c = m_radius;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(!isEnabled() ? disabledFill : hasFocus() ? m_focusBackground : m_background);
        p.drawRoundedRect(r, 2 * c, 2 * c);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(141, 168, 178));
        p.setBrush(Qt::NoBrush);
        const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
        p.drawLine(x1 + c, y1, x2 - c, y1);
        p.drawLine(x1 + c, y2, x2 - c, y2);
        p.drawLine(x1, y1 + c, x1, y2 - c);
        p.drawLine(x2, y1 + c, x2, y2 - c);
        p.setRenderHint(QPainter::Antialiasing);
        // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock, so this
        // arc goes from 90 to 180 degrees.
        p.drawArc(QRect(x1, y1, c, c), 90 * 16, 90 * 16);
        p.drawArc(QRect(x2 - c, y1, c, c), 0, 90 * 16);
        p.drawArc(QRect(x1, y2 - c, c, c), 180 * 16, 90 * 16);
        p.drawArc(QRect(x2 - c, y2 - c, c, c), 270 * 16, 90 * 16);
        // The blue outline is drawn over the grey one, and not on a disabled edit.
        if (isEnabled() && (underMouse() || (opt.state & QStyle::State_On))) {
            p.setPen(QColor(0, 180, 255));
            p.drawRoundedRect(r, c, c);
        }
    }
}

void OVLineEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // No layout manages the label, so it has to be resized along with the edit.
    placeTipLabel();
}

void OVLineEdit::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    if (!m_tipOn && m_tipLabel)
        m_tipLabel->hide();
}
