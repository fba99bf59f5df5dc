/*
 * Paints a push button in the look its type selects and can fade it in and out. paintEvent takes
 * the state from the style option and branches on the type; types 1 and 5 find their picture
 * through statePixmap, which tries other states when one has no picture. Fading rests on an
 * opacity effect and an animation that are created and dropped together, so a set m_opacity also
 * means a usable m_animation. With fading on, setVisible may postpone hiding until finishEffect
 * runs.
 */
#include "widgets/OVButton.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

namespace {

struct Stop {
    qreal at;
    int r, g, b;
};

void setStops(QLinearGradient& g, std::initializer_list<Stop> stops)
{
    for (const Stop& s : stops)
        g.setColorAt(s.at, QColor(s.r, s.g, s.b));
}

} // namespace

OVButton::OVButton(QWidget* parent)
    : QPushButton(parent)
{
    setButtonType(4);
}

OVButton::~OVButton()
{
    delete m_icon;
}

// Type 1 alone changes the palette and font; moving on to another type leaves the white text and
// the 13 pixel size in place. setAutoSize does nothing unless type 1 was set before it.
void OVButton::setButtonType(int type)
{
    m_buttonType = type;
    if (type == 1) {
        QPalette pal;
        pal.setColor(QPalette::All, QPalette::WindowText, Qt::white);
        setPalette(pal);
        QFont f = font();
        f.setPixelSize(13);
        setFont(f);
    }
}

void OVButton::setPicture(const QString& path)
{
    const QPixmap picture(path);
    // Whole-number division: a picture 100 pixels wide gives three frames of 33 and its last
    // column is unused. The frames fill states 0 to 2, so a checked button falls back to the
    // pressed frame.
    const int w = picture.width() / 3;
    for (int i = 0; i < 3; ++i)
        m_states[i] = StateEntry {picture.copy(i * w, 0, w, picture.height()), QString(), QRect()};
    update();
}

// Keeps only the path; the file is loaded when rawStatePixmap asks for this state. An invalid
// source rectangle, the default, means the whole picture.
void OVButton::setStatePicture(int state, const QString& path, const QRect& source)
{
    m_states[state] = StateEntry {QPixmap(), path, source};
    update();
}

void OVButton::setStripPicture(const QString& path)
{
    // Loaded here just to test it: a path that gives no picture leaves the former strip in use.
    if (!QPixmap(path).isNull()) {
        m_stripPath = path;
        update();
    }
}

// The button owns the pixmap and replaces it here. Even a failed load leaves m_icon set, and
// rawStatePixmap then no longer looks at the strip or the state pictures.
void OVButton::setIconPixmap(const QString& path)
{
    delete m_icon;
    m_icon = new QPixmap(path);
    update();
}

void OVButton::setPicturePlacement(int mode, int x, int y)
{
    m_placement = mode;
    m_placeX = x;
    m_placeY = y;
}

void OVButton::setAutoSize(bool on)
{
    if (m_buttonType != 1)
        return;
    m_autoSize = on;
    if (on) {
        resetSize(isChecked());
        // The connection stays when auto size is turned off, and resetSize checks the flag
        // instead. The unique connection keeps repeated calls from resizing twice per toggle.
        connect(this, &QAbstractButton::toggled, this, qOverload<bool>(&OVButton::resetSize), Qt::UniqueConnection);
    }
}

// The font changes at the next toggle, not here; resetFont checks the flag, so the connection can
// stay after switching off.
void OVButton::setBoldOnCheck(bool on)
{
    m_boldOnCheck = on;
    connect(this, &QAbstractButton::toggled, this, qOverload<bool>(&OVButton::resetFont), Qt::UniqueConnection);
}

void OVButton::setFadeEnabled(bool on, const QBrush& mask)
{
    if (on) {
        if (!m_opacity) {
            m_opacity = new QGraphicsOpacityEffect(this);
            m_animation = new QPropertyAnimation(m_opacity, "opacity", this);
            m_animation->setDuration(300);
            connect(m_animation, &QPropertyAnimation::finished, this, &OVButton::finishEffect);
        }
        m_opacity->setOpacityMask(mask);
        setGraphicsEffect(m_opacity);
    } else if (m_opacity) {
        // The animation is a child of the button, not of the effect, so it would outlive the
        // effect it drives if it were not deleted here.
        delete m_animation;
        m_animation = nullptr;
        setGraphicsEffect(nullptr); // deletes the effect
        m_opacity = nullptr;
    }
}

// Needs fading enabled, as m_animation is null otherwise. Stopping a fade midway does not emit
// finished(), so a replaced fade does not reach finishEffect.
void OVButton::animateOpacity(qreal from, qreal to)
{
    m_animation->stop();
    m_animation->setStartValue(from);
    m_animation->setEndValue(to);
    m_animation->start();
}

// With fading on, m_visible holds the wanted state while the widget may still be on screen.
// Showing starts its fade from showEvent; hiding fades down from the present opacity, or hides at
// once when that is below 0.01.
void OVButton::setVisible(bool visible)
{
    if (!m_opacity) {
        QPushButton::setVisible(visible);
        return;
    }
    m_visible = visible;
    if (visible) {
        QPushButton::setVisible(true);
    } else if (m_opacity->opacity() < 0.01) {
        QPushButton::setVisible(false);
    } else {
        // stays visible until the fade-out ends (finishEffect)
        animateOpacity(m_opacity->opacity(), 0.0);
    }
}

// Applies the wanted state again, because it may have changed during the fade. If the button was
// asked to show during a fade-out, it is hidden here and shown anew, which starts a fade-in. If a
// hover fade replaced the fade-out, opacity ends at 1 and setVisible(false) starts fading out
// again. The wish is copied first, before any visibility change.
void OVButton::finishEffect()
{
    const bool remembered = m_visible;
    if (m_opacity && m_opacity->opacity() < 0.01)
        QPushButton::setVisible(false);
    setVisible(remembered);
}

void OVButton::resetSize(bool checked)
{
    if (m_buttonType != 1 || !m_autoSize || !m_stripPath.isEmpty())
        return;
    const int state = checked ? Normal : Checked;
    const auto it = m_states.constFind(state);
    if (it == m_states.constEnd())
        return;
    if (!it->picture.isNull())
        setFixedSize(it->picture.size());
    else if (!it->path.isEmpty())
        setFixedSize(it->source.size());
    emit buttonResized();
}

void OVButton::resetFont(bool bold)
{
    if (!m_boldOnCheck)
        return;
    QFont f = font();
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    setFont(f);
}

void OVButton::mouseReleaseEvent(QMouseEvent* event)
{
    QPushButton::mouseReleaseEvent(event);
}

void OVButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    if (m_opacity)
        animateOpacity(0.3, 1.0);
    emit mouseEnter();
}

void OVButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    if (m_opacity)
        animateOpacity(0.3, 1.0);
    emit mouseLeave();
}

void OVButton::showEvent(QShowEvent* event)
{
    QPushButton::showEvent(event);
    if (m_opacity)
        animateOpacity(0.0, 1.0);
}

void OVButton::hideEvent(QHideEvent* event)
{
    QPushButton::hideEvent(event);
}

// The first match wins: a checked button that is held down reports Checked, not Pressed. The
// painting of types 1 and 5 tests its style flags in the same order.
int OVButton::currentStateIndex() const
{
    if (!isEnabled())
        return Disabled;
    if (isChecked())
        return Checked;
    if (isDown())
        return Pressed;
    if (underMouse() || (m_focusAsHover && hasFocus()))
        return Hover;
    return Normal;
}

// Sources rank icon, strip, then state entry, and a source that is set shuts out the later ones. A
// type 5 icon 64 pixels wide gives Pressed (2) the 16 pixels from x = 32.
QPixmap OVButton::rawStatePixmap(int state) const
{
    if (m_icon) {
        if (m_buttonType == 5 && !m_icon->isNull()) {
            const int w = m_icon->width();
            return m_icon->copy(w * state / 4, 0, w / 4, m_icon->height());
        }
        return QPixmap();
    }
    if (!m_stripPath.isEmpty()) {
        const QPixmap strip(m_stripPath);
        const int w = strip.width();
        // Multiplying before dividing keeps the frame start close to its true place: in a strip
        // 102 pixels wide, state 3 starts at 61, where 3 times the rounded frame width would give
        // 60.
        return strip.copy(w * state / 5, 0, w / 5, strip.height());
    }
    const auto it = m_states.constFind(state);
    if (it == m_states.constEnd())
        return QPixmap();
    if (!it->picture.isNull())
        return it->picture;
    if (it->path.isEmpty())
        return QPixmap();
    QPixmap picture(it->path);
    if (it->source.isValid())
        picture = picture.copy(it->source);
    return picture;
}

// Walks from the wanted state to plainer ones until a picture turns up: Checked, Pressed, Hover,
// Normal. Disabled joins at Checked or Normal, depending on the check state. No step leads back,
// so the loop ends at Normal at the latest, with a null pixmap if that has none.
QPixmap OVButton::statePixmap(int state) const
{
    for (;;) {
        QPixmap picture = rawStatePixmap(state);
        if (!picture.isNull())
            return picture;
        switch (state) {
        case Pressed:
            state = Hover;
            break;
        case Checked:
            state = Pressed;
            break;
        case Disabled:
            state = isChecked() ? Checked : Normal;
            break;
        case Hover:
            state = Normal;
            break;
        default:
            return QPixmap();
        }
    }
}

// Modes 0 to 3 set the picture against the top, bottom, left and right side, centred along it.
// Mode 5 uses the stored point as it is, without adding the corner of r; other modes centre the
// picture.
QPoint OVButton::placePicture(const QRect& r, const QSize& picture) const
{
    const int cx = r.left() + r.width() / 2 - picture.width() / 2;
    const int cy = r.top() + r.height() / 2 - picture.height() / 2;
    switch (m_placement) {
    case 0:
        return QPoint(cx, r.top());
    case 1:
        return QPoint(cx, r.bottom() - picture.height());
    case 2:
        return QPoint(r.left(), cy);
    case 3:
        return QPoint(r.right() - picture.width(), cy);
    case 5:
        return QPoint(m_placeX, m_placeY);
    default:
        return QPoint(cx, cy);
    }
}

// The order of the tests decides where states overlap: a checked button held down under the mouse
// gives 2, not 5, because the pressed test comes first. Unchecked and held down gives 6.
int OVButton::iconFrameIndex() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const auto st = opt.state;
    const bool enabled = st & QStyle::State_Enabled;
    const bool on = st & QStyle::State_On;
    const bool sunken = st & QStyle::State_Sunken;
    const bool over = st & QStyle::State_MouseOver;
    if (sunken && on)
        return 2;
    if (on && over)
        return 5;
    if (!enabled && on)
        return 7;
    if (!enabled)
        return 3;
    if (sunken)
        return 6;
    if (over || (m_focusAsHover && (st & QStyle::State_HasFocus)))
        return 1;
    return on ? 4 : 0;
}

void OVButton::paintStyleCaption(QPainter& p, const QStyleOptionButton& opt)
{
    style()->drawControl(QStyle::CE_PushButtonLabel, &opt, &p, this);
}

void OVButton::paintGradient(QPainter& p, const QStyleOptionButton& opt)
{
    const auto st = opt.state;
    const bool enabled = st & QStyle::State_Enabled;
    QLinearGradient g(0, 0, 0, height());
    // Type 0 is green and type 4 blue-grey. The green stops at 0.5 and 0.51 lie so close that the
    // colour jumps at mid height, and the pressed look runs the same colours upside down.
    const bool green = m_buttonType == 0;
    const auto checkedStops = [&] {
        if (green)
            setStops(g, {{0, 216, 252, 210}, {0.5, 175, 234, 166}, {0.51, 153, 227, 141}, {1, 116, 205, 102}});
        else
            setStops(g, {{0, 219, 239, 248}, {0.5, 200, 231, 245}, {1, 181, 222, 241}});
    };
    if (enabled && (st & QStyle::State_On)) {
        checkedStops();
    } else if (enabled && (st & QStyle::State_Sunken)) {
        if (green)
            setStops(g, {{0, 116, 205, 102}, {0.5, 153, 227, 141}, {0.51, 175, 234, 166}, {1, 216, 252, 210}});
        else
            setStops(g, {{0, 181, 222, 241}, {0.5, 200, 231, 245}, {1, 219, 239, 248}});
    } else if (enabled && (st & (QStyle::State_MouseOver | QStyle::State_HasFocus))) {
        setStops(g, {{0, 255, 255, 255}, {1, 208, 208, 208}});
    } else if (st != QStyle::State_None) {
        if (green)
            checkedStops();
        else
            setStops(g, {{0, 254, 254, 254}, {1, 208, 208, 208}});
    } else {
        setStops(g, {{0, 255, 255, 255}, {1, 208, 208, 208}});
    }

    // QRect takes both corners as inside, so this leaves one pixel free on each side. The second,
    // white outline below lies one pixel further in.
    const QRect body(QPoint(1, 1), QPoint(width() - 2, height() - 2));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.drawRoundedRect(body, 6, 6);
    p.setRenderHint(QPainter::Antialiasing, false);
    paintOutline(p, body, QColor(50, 50, 50, 150));
    paintOutline(p, QRect(QPoint(2, 2), QPoint(width() - 3, height() - 3)), QColor(255, 255, 255, 150));
    if (enabled && underMouse()) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QColor(0, 180, 255));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(body, 3, 3);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
}

// The straight sides stop 3 pixels short of the corners and small arcs close the gaps. drawArc
// counts in sixteenths of a degree, counter-clockwise from three o'clock, so 90 * 16 is a quarter
// turn. Only the arcs are smoothed, and antialiasing is off on return.
void OVButton::paintOutline(QPainter& p, const QRect& r, const QColor& color)
{
    p.setPen(color);
    p.setBrush(Qt::NoBrush);
    p.drawLine(r.left() + 3, r.top(), r.right() - 3, r.top());
    p.drawLine(r.left() + 3, r.bottom(), r.right() - 3, r.bottom());
    p.drawLine(r.left(), r.top() + 3, r.left(), r.bottom() - 3);
    p.drawLine(r.right(), r.top() + 3, r.right(), r.bottom() - 3);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.drawArc(QRect(r.right() - 3, r.top() + 1, 3, 3), 0, 90 * 16);
    p.drawArc(QRect(r.left() + 1, r.top() + 1, 3, 3), 90 * 16, 90 * 16);
    p.drawArc(QRect(r.left() + 1, r.bottom() - 3, 3, 3), 180 * 16, 90 * 16);
    p.drawArc(QRect(r.right() - 3, r.bottom() - 3, 3, 3), 270 * 16, 90 * 16);
    p.setRenderHint(QPainter::Antialiasing, false);
}

void OVButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const auto st = opt.state;
    const bool enabled = st & QStyle::State_Enabled;

    switch (m_buttonType) {
    case 6: {
        if (!m_icon || m_icon->isNull())
            return;
        // Eight frames side by side, centred across the button at its top edge. This look draws no
        // caption.
        const int fw = m_icon->width() / 8;
        const int x = opt.rect.left() + opt.rect.width() / 2 - fw / 2;
        p.drawPixmap(QPoint(x, opt.rect.top()), *m_icon, QRect(iconFrameIndex() * fw, 0, fw, m_icon->height()));
        return;
    }
    case 2: {
        const QPixmap strip(m_stripPath);
        if (!strip.isNull()) {
            // The strip's states run normal, hover, checked, pressed, disabled, so checked is 2
            // and pressed 3, the other way round from StateIndex.
            int s = 0;
            if (!enabled)
                s = 4;
            else if (st & QStyle::State_On)
                s = 2;
            else if (st & QStyle::State_Sunken)
                s = 3;
            else if ((st & QStyle::State_MouseOver) || (m_focusAsHover && (st & QStyle::State_HasFocus)))
                s = 1;
            // Five states of three slices make 15. In a strip 150 pixels wide, checked (2) takes
            // its left, middle and right slices from x = 60, 70 and 80. The end slices keep their
            // width and the middle one is tiled over what remains, if anything does.
            const int fw = strip.width() / 15;
            const QPixmap left = strip.copy(3 * s * fw, 0, fw, strip.height());
            const QPixmap middle = strip.copy((3 * s + 1) * fw, 0, fw, strip.height());
            const QPixmap right = strip.copy((3 * s + 2) * fw, 0, fw, strip.height());
            p.drawPixmap(0, 0, left);
            p.drawPixmap(width() - right.width(), 0, right);
            const int span = width() - left.width() - right.width();
            if (span > 0)
                p.drawTiledPixmap(QRect(left.width(), 0, span, middle.height()), middle, QPoint(0, 0));
        }
        paintStyleCaption(p, opt);
        return;
    }
    case 1:
    case 5: {
        int s = Normal;
        if (!enabled)
            s = Disabled;
        else if (st & QStyle::State_On)
            s = Checked;
        else if (st & QStyle::State_Sunken)
            s = Pressed;
        else if ((st & QStyle::State_MouseOver) || (m_focusAsHover && (st & QStyle::State_HasFocus)))
            s = Hover;
        const QPixmap picture = statePixmap(s);
        if (!picture.isNull())
            p.drawPixmap(placePicture(opt.rect, picture.size()), picture);
        paintStyleCaption(p, opt);
        return;
    }
    case 3: {
        QFont f = font();
        if (enabled && underMouse() && m_linkHover) {
            setCursor(Qt::PointingHandCursor);
            f.setUnderline(true);
        } else {
            setCursor(Qt::ArrowCursor);
            f.setUnderline(false);
        }
        setFont(f);
        // The option was filled before the underline was decided, so its metrics are renewed to
        // match the font now set.
        opt.fontMetrics = QFontMetrics(f);
        paintStyleCaption(p, opt);
        if (enabled && hasFocus()) {
            const QRect text = QFontMetrics(f).boundingRect(opt.text);
            const int iconWidth = opt.icon.isNull() ? 0 : opt.iconSize.width();
            const int iconHeight = opt.icon.isNull() ? 0 : opt.iconSize.height();
            // The focus frame fits the caption and icon rather than the whole button: widths add
            // up, the greater height counts, and with neither text nor icon no frame is drawn.
            const QSize extent(text.width() + iconWidth, qMax(opt.text.isEmpty() ? 0 : text.height(), iconHeight));
            if (!extent.isNull()) {
                QStyleOptionFocusRect focus;
                focus.initFrom(this);
                focus.backgroundColor = QColor(180, 180, 180);
                QRect r(0, 0, extent.width() + 2, extent.height());
                r.moveCenter(opt.rect.center());
                focus.rect = r;
                style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
            }
        }
        return;
    }
    default: // 0 and 4
        paintGradient(p, opt);
        if (enabled) {
            paintStyleCaption(p, opt);
        } else {
            // A disabled button gets its text in a fixed grey, centred, without going through the
            // style, so an icon is not drawn either.
            p.setPen(QColor(128, 128, 128));
            p.drawText(rect(), Qt::AlignCenter, opt.text);
        }
        return;
    }
}
