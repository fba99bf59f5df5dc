/*
 * Shows a modal message box with a self-drawn frame and buttons that carry their own texts.
 * information() and warning() both go through run(), which builds the box, adds one button per
 * requested bit, picks the default, blocks in exec() and returns the value of the clicked button.
 * resizeEvent() prepares the mask and the outlines that paintEvent() draws, and darkLook() decides
 * the colours and the text markup. With no system title bar, mousePressEvent() starts the window
 * move itself.
 */
#include "widgets/OVMessageBox.h"

#include "widgets/BasalHitTest.h"
#include "widgets/OVBaseApp.h"
#include "widgets/OVMessageBoxButton.h"
#include "widgets/TitleBar.h"

#include <QDialogButtonBox>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

struct StandardEntry {
    int value;
    const char* text;
    QMessageBox::ButtonRole role;
};

// The values are those of QMessageBox::StandardButton, one bit each, and run() walks the same
// range from 0x400 to 0x8000000. The texts are only marked for translation here;
// standardButtonText() translates them at each lookup, so a translator installed later still takes
// effect.
const StandardEntry kStandard[] = {
    {0x400, QT_TRANSLATE_NOOP("OVMessageBox", "确定"), QMessageBox::AcceptRole},
    {0x800, QT_TRANSLATE_NOOP("OVMessageBox", "保存"), QMessageBox::AcceptRole},
    {0x1000, QT_TRANSLATE_NOOP("OVMessageBox", "全部保存"), QMessageBox::AcceptRole},
    {0x2000, QT_TRANSLATE_NOOP("OVMessageBox", "打开"), QMessageBox::AcceptRole},
    {0x4000, QT_TRANSLATE_NOOP("OVMessageBox", "是"), QMessageBox::YesRole},
    {0x8000, QT_TRANSLATE_NOOP("OVMessageBox", "全部是"), QMessageBox::YesRole},
    {0x10000, QT_TRANSLATE_NOOP("OVMessageBox", "否"), QMessageBox::NoRole},
    {0x20000, QT_TRANSLATE_NOOP("OVMessageBox", "全部否"), QMessageBox::NoRole},
    {0x40000, QT_TRANSLATE_NOOP("OVMessageBox", "中止"), QMessageBox::RejectRole},
    {0x80000, QT_TRANSLATE_NOOP("OVMessageBox", "重试"), QMessageBox::AcceptRole},
    {0x100000, QT_TRANSLATE_NOOP("OVMessageBox", "忽略"), QMessageBox::AcceptRole},
    {0x200000, QT_TRANSLATE_NOOP("OVMessageBox", "关闭"), QMessageBox::RejectRole},
    {0x400000, QT_TRANSLATE_NOOP("OVMessageBox", "取消"), QMessageBox::RejectRole},
    {0x800000, QT_TRANSLATE_NOOP("OVMessageBox", "丢弃"), QMessageBox::DestructiveRole},
    {0x1000000, QT_TRANSLATE_NOOP("OVMessageBox", "帮助"), QMessageBox::HelpRole},
    {0x2000000, QT_TRANSLATE_NOOP("OVMessageBox", "应用"), QMessageBox::ApplyRole},
    {0x4000000, QT_TRANSLATE_NOOP("OVMessageBox", "重设"), QMessageBox::ResetRole},
    {0x8000000, QT_TRANSLATE_NOOP("OVMessageBox", "恢复默认"), QMessageBox::ResetRole},
};

} // namespace

OVMessageBox::OVMessageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, title, text, buttons, parent)
{
    // The message box's own modality setter puts the dialog flags back, so
    // it goes first.
    setWindowModality(Qt::WindowModal);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    // The top margin keeps the contents clear of the 32 pixel title bar, the others clear of the
    // drawn outlines.
    setContentsMargins(2, 32, 2, 2);
    m_titleBar = new TitleBar(this, TitleBar::CloseButton);
    m_titleBar->setTitleText(windowTitle());
    m_titleBar->setGeometry(0, 1, width() - 1, 32);
    connect(m_titleBar, &TitleBar::closeClicked, this, &QWidget::close);
}

OVMessageBox::~OVMessageBox() = default;

bool OVMessageBox::darkLook()
{
    // An application object that is not an OVBaseApp counts as the light look.
    auto* app = qobject_cast<OVBaseApp*>(QCoreApplication::instance());
    return app && app->resourceRoot() != QLatin1String(":/Resources/");
}

bool OVMessageBox::standardButtonText(int standardButton, QString* text, QMessageBox::ButtonRole* role)
{
    // For an unknown value neither output is written, so callers must check the result before
    // using them.
    for (const StandardEntry& e : kStandard) {
        if (e.value == standardButton) {
            *text = tr(e.text);
            *role = e.role;
            return true;
        }
    }
    return false;
}

QAbstractButton* OVMessageBox::addStandardButton(QMessageBox* box, int standardButton)
{
    QString text;
    QMessageBox::ButtonRole role;
    if (!box || !standardButtonText(standardButton, &text, &role))
        return nullptr;
    // The button stores its value itself, because the message box treats it as a custom button and
    // knows no standard value for it.
    auto* button = new OVMessageBoxButton(text, standardButton, box);
    box->addButton(button, role);
    return button;
}

int OVMessageBox::information(
    QWidget* parent, const QString& title, const QString& text, int buttons, int defaultButton)
{
    return run(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

int OVMessageBox::warning(QWidget* parent, const QString& title, const QString& text, int buttons, int defaultButton)
{
    return run(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}

int OVMessageBox::run(
    QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text, int buttons, int defaultButton)
{
    // A default that was not requested is added as a button: buttons 0x400 with default 0x4000
    // become 0x4400.
    if (defaultButton && !(buttons & defaultButton))
        buttons |= defaultButton;
    // The dark look needs white text, and the font tag makes the message rich text.
    const QString shown = darkLook() ? QStringLiteral("<font color=white>%1</font>").arg(text) : text;
    OVMessageBox box(icon, title, shown, QMessageBox::NoButton, parent);
    // Buttons are added in ascending bit order; bits outside this range are ignored.
    for (unsigned value = 0x400; value <= 0x8000000; value <<= 1) {
        if (!(unsigned(buttons) & value))
            continue;
        QAbstractButton* button = addStandardButton(&box, int(value));
        if (!button || box.defaultButton())
            continue;
        // Without a given default, the first button with the accept role wins: 0x400 and 0x400000
        // together choose 0x400. For 0x4000 with 0x10000, whose roles are yes and no, none is set
        // here.
        const bool isDefault
            = defaultButton ? int(value) == defaultButton : box.buttonRole(button) == QMessageBox::AcceptRole;
        if (isDefault)
            box.setDefaultButton(static_cast<QPushButton*>(button));
    }
    box.exec();
    // exec() gives no standard value for custom buttons, so its result is ignored and the clicked
    // button is asked. If there is none, the answer is Cancel, even when the caller offered no
    // such button.
    auto* clicked = qobject_cast<OVMessageBoxButton*>(box.clickedButton());
    return clicked ? clicked->standardButton() : int(QMessageBox::Cancel);
}

void OVMessageBox::resizeEvent(QResizeEvent* event)
{
    QMessageBox::resizeEvent(event);
    const int w = width();
    const int h = height();
    // A region built from a polygon leaves out its right and bottom edge, so the mask uses w and h
    // where the drawn outlines use w - 1 and h - 1. At a width of 200 the mask runs to 200, the
    // outer line lies at 199 and the inner one at 198.
    setMask(QRegion(QPolygon({QPoint(0, 2), QPoint(2, 0), QPoint(w - 2, 0), QPoint(w, 2), QPoint(w, h - 3),
        QPoint(w - 3, h), QPoint(3, h), QPoint(0, h - 3)})));
    m_outer = QPolygon({QPoint(0, 2), QPoint(2, 0), QPoint(w - 3, 0), QPoint(w - 1, 2), QPoint(w - 1, h - 3),
        QPoint(w - 3, h - 1), QPoint(2, h - 1), QPoint(0, h - 3)});
    m_inner = QPolygon({QPoint(1, 2), QPoint(2, 1), QPoint(w - 3, 1), QPoint(w - 2, 2), QPoint(w - 2, h - 3),
        QPoint(w - 3, h - 2), QPoint(2, h - 2), QPoint(1, h - 3)});
    m_titleBar->setGeometry(0, 1, w - 1, 32);
}

void OVMessageBox::showEvent(QShowEvent* event)
{
    QMessageBox::showEvent(event);
    // Picks up a title set between construction and showing.
    if (m_titleBar->titleText() != windowTitle())
        m_titleBar->setTitleText(windowTitle());
}

void OVMessageBox::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    const bool dark = darkLook();
    const int w = width();
    const int h = height();
    QPainter p(this);
    // The frame colour covers everything first; the body then leaves a one pixel edge of it at the
    // sides and bottom, and the title area on top.
    p.fillRect(rect(), dark ? QColor(24, 24, 24) : QColor(115, 203, 245));
    p.fillRect(QRect(QPoint(1, 32), QPoint(w - 2, h - 2)), dark ? QColor(33, 33, 33) : QColor(Qt::white));
    QLinearGradient gloss(0, 0, 0, 32);
    gloss.setColorAt(0, dark ? QColor(24, 24, 24, 127) : QColor(255, 255, 255, 78));
    gloss.setColorAt(1, dark ? QColor(66, 66, 66, 127) : QColor(255, 255, 255, 0));
    p.fillRect(QRect(QPoint(1, 1), QPoint(w - 2, 32)), gloss);
    p.setBrush(Qt::NoBrush);
    p.setPen(QColor(0, 0, 0, 102));
    // Both outlines come from the last resizeEvent(), so a change to the corners there must keep
    // mask and lines in step.
    p.drawPolygon(m_outer);
    p.setPen(dark ? QColor(208, 208, 208, 127) : QColor(255, 255, 255, 127));
    p.drawPolygon(m_inner);
}

int OVMessageBox::hitTest(const QPoint& at) const
{
    // Climbs from the innermost child, so a plain label inside a focusable widget still counts as
    // client area. A point over no child is caption.
    for (QWidget* w = childAt(at); w && w != this; w = w->parentWidget()) {
        if (w->focusPolicy() != Qt::NoFocus)
            return BasalHit::Client;
    }
    return BasalHit::Caption;
}

void OVMessageBox::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::OtherFocusReason);
    // Any point outside the focusable children drags the box.
    if (event->button() == Qt::LeftButton && hitTest(event->position().toPoint()) == BasalHit::Caption
        && windowHandle()) {
        // The window system takes over the drag from here, so the press is not passed on to the
        // base class.
        windowHandle()->startSystemMove();
        return;
    }
    QMessageBox::mousePressEvent(event);
}
