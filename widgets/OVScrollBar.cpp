/*
 * Draws a scroll bar from pictures while a generated style sheet fixes the geometry and blanks out
 * the native parts. setUp() runs once from the constructor, loading the five pictures for the
 * bar's orientation and wiring the range and value signals to the two slots that remember the
 * position. paintEvent() then shows either a resting handle alone or, when hovered and enabled,
 * arrows, track and highlighted handle. The orientation must be settled at construction, because
 * the sheet, fixed size and pictures all depend on it.
 */
#include "widgets/OVScrollBar.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleOptionSlider>

namespace {

// Fragments of the style sheet; the separator (tabs and blanks) is ignored
// by the style-sheet parser.
const char* const kHorizontal[] = {" QScrollBar:%1 {", "margin: 0px 0 0px 0;", "height: 10px;", "}",
    "QScrollBar::add-page:%1, QScrollBar::sub-page:%1 {", "background: none;", "}", "QScrollBar::add-line:%1{",
    "background: none;", "%2: %3px;", "subcontrol-position: right;", "subcontrol-origin: margin;", "}",
    "QScrollBar::sub-line:%1{", "background: none;", "%2: %3px;", "subcontrol-position: left;",
    "subcontrol-origin: margin;", "}", "QScrollBar::up-arrow:%1{", "border: 0px;", "width: 10px;", "height: 10px;",
    "background: none;", "}", "QScrollBar::down-arrow:%1{", "border: 0px;", "width: 10px;", "height: 10px;",
    "background: none;", "}", "QScrollBar::handle:%1{", "background: hsva(255,255,255,0);", "min-%2: 32px;", "}"};

// Builds the sheet from the horizontal fragments, swapping those that differ for a vertical bar.
// Placeholders stay in: %1 is the orientation, %2 the length property (width or height) and %3 the
// arrow extent.
QString styleTemplate(Qt::Orientation o)
{
    QStringList parts;
    for (const char* f : kHorizontal) {
        QString s = QString::fromLatin1(f);
        if (o == Qt::Vertical) {
            // The same fragment also occurs in both arrow rules. Only the bar's own thickness, the
            // third fragment, may change, and at that moment two parts have been collected.
            if (s == QLatin1String("height: 10px;") && parts.size() == 2)
                s = QStringLiteral("width: 10px;");
            else if (s == QLatin1String("subcontrol-position: right;"))
                s = QStringLiteral("subcontrol-position: bottom;");
            else if (s == QLatin1String("subcontrol-position: left;"))
                s = QStringLiteral("subcontrol-position: top;");
        }
        parts << s;
    }
    return parts.join(QStringLiteral("\t\t\t\t\t  "));
}

// Indexed by the Picture enum, so the order here must match it: five vertical entries, then five
// horizontal ones.
const char* const kPicturePaths[] = {"scrollBar_bg.png", "scrollBar_default.png", "scrollBar_enter.png", "arrow_up.png",
    "arrow_down.png", "scrollBar_bg_hor.png", "scrollBar_default_hor.png", "scrollBar_enter_hor.png", "arrow_left.png",
    "arrow_right.png"};

} // namespace

OVScrollBar::OVScrollBar(QWidget* parent, bool arrows)
    : OVScrollBar(Qt::Vertical, parent, arrows)
{
}

OVScrollBar::OVScrollBar(Qt::Orientation orientation, QWidget* parent, bool arrows)
    : QScrollBar(orientation, parent)
    , m_arrowExtent(arrows ? 10 : 0)
    , m_arrows(arrows)
{
    setUp();
}

OVScrollBar::~OVScrollBar()
{
    for (QPixmap* p : m_pictures)
        delete p;
}

void OVScrollBar::setUp()
{
    const bool horizontal = orientation() == Qt::Horizontal;
    // The two-argument arg() fills %1 and %2 in one pass, leaving %3 for the number.
    setStyleSheet(styleTemplate(orientation())
                      .arg(horizontal ? QStringLiteral("horizontal") : QStringLiteral("vertical"),
                          horizontal ? QStringLiteral("width") : QStringLiteral("height"))
                      .arg(m_arrowExtent));
    setMouseTracking(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QAbstractSlider::rangeChanged, this, &OVScrollBar::resetValue);
    connect(this, &QAbstractSlider::valueChanged, this, &OVScrollBar::resetMaxCurrentValue);
    if (horizontal)
        setFixedHeight(10);
    else
        setFixedWidth(10);
    // Entries of the other orientation stay null; the drawing functions skip them and the
    // destructor may delete them.
    const int first = horizontal ? TrackH : TrackV;
    for (int i = first; i < first + 5; ++i)
        m_pictures[i] = new QPixmap(QStringLiteral(":/Resources/submainui_image/") + QLatin1String(kPicturePaths[i]));
}

void OVScrollBar::setPicturePainting(bool on)
{
    m_picturePainting = on;
    update();
}

// Remembers a position unless it looks like the result of clamping: a value equal to the maximum
// is kept only if it exceeds the remembered one. With 80 remembered, a range shrinking to 50
// forces the value to 50, yet 80 stays remembered.
void OVScrollBar::resetMaxCurrentValue(int value)
{
    if (value < maximum() || m_rememberedValue < value)
        m_rememberedValue = value;
}

// Runs on each range change. With 80 remembered, a maximum of 50 gives 50, and a later maximum of
// 120 brings back 80.
void OVScrollBar::resetValue(int, int max)
{
    setValue(qMin(m_rememberedValue, max));
}

// Paints a three-slice picture along the bar: fixed ends, tiled middle, inset by the arrow extent
// at both ends. Vertical example with rows 0 to 99, extent 10 and slices of 8: the first slice
// covers rows 10 to 17, the last 81 to 88, and the middle 17 to 80. If the length is too short,
// the middle rectangle is invalid and only the ends are drawn.
void OVScrollBar::drawSlices(QPainter& p, const QPixmap* picture, const QRect& r) const
{
    if (!picture || picture->isNull())
        return;
    const int e = m_arrowExtent;
    if (orientation() == Qt::Vertical) {
        const int s = picture->height() / 3;
        const int w = picture->width();
        p.drawPixmap(QPoint(r.left() + 1, r.top() + e), *picture, QRect(0, 0, w, s));
        p.drawPixmap(QPoint(r.left() + 1, r.bottom() - s - e), *picture, QRect(0, 2 * s, w, s));
        const QRect middle(QPoint(r.left() + 1, r.top() + e + s - 1), QPoint(r.right() - 1, r.bottom() - e - s - 1));
        if (middle.isValid())
            p.drawTiledPixmap(middle, picture->copy(0, s, w, s));
    } else {
        const int s = picture->width() / 3;
        const int h = picture->height();
        p.drawPixmap(QPoint(r.left() + e, r.top() + 1), *picture, QRect(0, 0, s, h));
        p.drawPixmap(QPoint(r.right() - s - e, r.top() + 1), *picture, QRect(2 * s, 0, s, h));
        const QRect middle(QPoint(r.left() + e + s - 1, r.top() + 1), QPoint(r.right() - e - s - 1, r.bottom() - 1));
        if (middle.isValid())
            p.drawTiledPixmap(middle, picture->copy(s, 0, s, h));
    }
}

// The picture holds three frames side by side: 0 normal, 1 under the cursor, 2 pressed. The chosen
// one is scaled to fill r.
void OVScrollBar::drawArrow(QPainter& p, const QPixmap* picture, const QRect& r, int frame) const
{
    if (!picture || picture->isNull())
        return;
    const int fw = picture->width() / 3;
    p.drawPixmap(r, *picture, QRect(frame * fw, 0, fw, picture->height()));
}

void OVScrollBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, QColor(255, 255, 255, m_backgroundAlpha));
    if (!m_picturePainting)
        return;
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
    const bool vertical = orientation() == Qt::Vertical;
    // Offsets from base follow the enum: 0 track, 1 resting handle, 2 highlighted handle, 3 start
    // arrow, 4 end arrow.
    const int base = vertical ? TrackV : TrackH;
    if (!(isEnabled() && underMouse())) {
        drawSlices(p, m_pictures[base + 1], handle);
        return;
    }
    if (m_arrows) {
        const int e = m_arrowExtent;
        const QRect start = vertical ? QRect(r.left(), r.top(), r.width(), e) : QRect(r.left(), r.top(), e, r.height());
        const QRect end = vertical ? QRect(r.left(), r.bottom() - e + 1, r.width(), e)
                                   : QRect(r.right() - e + 1, r.top(), e, r.height());
        const QPoint cursor = mapFromGlobal(QCursor::pos());
        int startFrame = start.contains(cursor) ? 1 : 0;
        int endFrame = end.contains(cursor) ? 1 : 0;
        // A running single-step repeat means an arrow is held down, so it overrides the cursor
        // test and resets the opposite arrow to normal.
        if (repeatAction() == QAbstractSlider::SliderSingleStepAdd) {
            endFrame = 2;
            startFrame = 0;
        } else if (repeatAction() == QAbstractSlider::SliderSingleStepSub) {
            startFrame = 2;
            endFrame = 0;
        }
        drawArrow(p, m_pictures[base + 3], start, startFrame);
        drawArrow(p, m_pictures[base + 4], end, endFrame);
    }
    // The track goes first so that the handle lies on top of it.
    drawSlices(p, m_pictures[base], r);
    drawSlices(p, m_pictures[base + 2], handle);
}
