/*
 * Paints a strip of row.frames equal frames, side by side on a transparent image, as a PictureRow
 * describes it. paintPicture() turns the palette name into a Tone, then chooses a painter by the
 * row's kind; most kinds work frame by frame through frameRect(), and drawGlyph() puts the symbol
 * or caption on top. For buttons and boxes the state tables say which look belongs to which frame,
 * so their order is a contract with the code that cuts the strip. An unknown palette or kind, or a
 * frame count the kind does not accept, sets *error and returns a null image.
 */
#include "resources/picturegen/PicturePainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <functional>

namespace {

// The product's colours: deep blue windows, a bright blue accent, light
// panels for menus, lists and edits.
struct Tone {
    QColor fill; // body at rest (alpha 0: no body)
    // The alpha counts in the state colours too: the hover of "ghost" is white at 38 of 255, a
    // faint veil over whatever lies behind the button.
    QColor hover;
    QColor pressed;
    QColor checked;
    // With alpha 0, buttons, panels and "fill" backgrounds are painted without an outline.
    QColor border;
    QColor ink; // glyph and caption
    QColor inkDisabled;
};

// The accent does not depend on the palette: checked boxes, slider fills, handle rims and selected
// cell frames use it whatever the row's palette is.
const QColor kAccent(10, 152, 252);
const QColor kNavy(18, 32, 54);
const QColor kPanel(28, 46, 74);

// Fills the seven colours by position, in the order the fields of Tone are declared, so a new
// field or a swapped pair affects every palette here. An unknown name returns false and leaves *t
// as it was.
bool toneFor(const QString& name, Tone* t)
{
    if (name == QLatin1String("blue")) {
        *t = {QColor(14, 128, 222), QColor(46, 162, 252), QColor(8, 98, 176), QColor(8, 98, 176), QColor(6, 80, 150),
            Qt::white, QColor(150, 166, 186)};
    } else if (name == QLatin1String("green")) {
        *t = {QColor(40, 170, 110), QColor(62, 196, 132), QColor(28, 136, 86), QColor(28, 136, 86), QColor(20, 110, 70),
            Qt::white, QColor(150, 166, 186)};
    } else if (name == QLatin1String("red")) {
        *t = {QColor(214, 58, 58), QColor(236, 88, 88), QColor(176, 40, 40), QColor(176, 40, 40), QColor(140, 30, 30),
            Qt::white, QColor(150, 166, 186)};
    } else if (name == QLatin1String("dark")) {
        *t = {kPanel, QColor(40, 66, 104), QColor(18, 30, 50), QColor(24, 84, 140), QColor(58, 88, 128),
            QColor(222, 234, 248), QColor(96, 112, 134)};
    } else if (name == QLatin1String("ghost")) {
        *t = {QColor(0, 0, 0, 0), QColor(255, 255, 255, 38), QColor(0, 0, 0, 70), QColor(10, 152, 252, 90),
            QColor(0, 0, 0, 0), QColor(222, 234, 248), QColor(110, 126, 148)};
    } else if (name == QLatin1String("ghostred")) {
        *t = {QColor(0, 0, 0, 0), QColor(226, 52, 52), QColor(176, 34, 34), QColor(176, 34, 34), QColor(0, 0, 0, 0),
            QColor(222, 234, 248), QColor(110, 126, 148)};
    } else if (name == QLatin1String("light")) {
        *t = {QColor(246, 249, 252), QColor(225, 240, 252), QColor(200, 222, 242), QColor(182, 231, 255),
            QColor(170, 190, 212), QColor(60, 78, 104), QColor(170, 178, 190)};
    } else if (name == QLatin1String("steel")) {
        *t = {QColor(150, 168, 190), QColor(64, 150, 230), QColor(40, 110, 190), QColor(40, 110, 190),
            QColor(0, 0, 0, 0), QColor(96, 116, 142), QColor(170, 178, 190)};
    } else if (name == QLatin1String("navy")) {
        *t = {kNavy, QColor(26, 44, 72), QColor(12, 22, 38), QColor(20, 60, 104), QColor(44, 70, 106),
            QColor(222, 234, 248), QColor(96, 112, 134)};
    } else {
        return false;
    }
    return true;
}

enum class State { Normal, Hover, Pressed, Checked, Disabled, CheckedHover, CheckedDisabled, CheckedPressed };

QColor bodyFor(const Tone& t, State s)
{
    switch (s) {
    case State::Hover:
        return t.hover;
    case State::Pressed:
    // While held down, a checked button looks like an unchecked one; only its caption can still
    // tell them apart.
    case State::CheckedPressed:
        return t.pressed;
    case State::Checked:
        return t.checked;
    case State::CheckedHover:
        // Tone has no colour of its own for this state, so it is derived: the checked colour made
        // 20 percent brighter.
        return t.checked.lighter(120);
    case State::Disabled:
    case State::CheckedDisabled:
        // Disabled bodies share one grey whatever the palette, but a palette without a body stays
        // without one: "ghost" has fill alpha 0 and gets a transparent colour, which
        // paintButtonFrame() then skips.
        return t.fill.alpha() ? QColor(70, 82, 100) : QColor(0, 0, 0, 0);
    case State::Normal:
        break;
    }
    return t.fill;
}

bool disabled(State s)
{
    return s == State::Disabled || s == State::CheckedDisabled;
}

// Decides which of two captions a button frame shows. CheckedPressed is included, so a button that
// is on keeps its "on" text while it is held down.
bool checked(State s)
{
    return s == State::Checked || s == State::CheckedHover || s == State::CheckedDisabled || s == State::CheckedPressed;
}

// Symbols, drawn into a square box with the pen already chosen.
using GlyphFn = std::function<void(QPainter&, const QRectF&)>;

// Returns three points, wing, tip, wing, for up (0), down (1), left (2) or right (any other
// value). The list is left open: as a polyline it gives a chevron, as a polygon a closed triangle.
// In a box of 100 by 100 at the origin, r is 28 and "up" gives (22, 64), (50, 36), (78, 64).
QPolygonF arrowHead(const QRectF& b, int dir)
{
    const QPointF c = b.center();
    const qreal r = b.width() * 0.28;
    switch (dir) {
    case 0:
        return QPolygonF(
            {QPointF(c.x() - r, c.y() + r / 2), QPointF(c.x(), c.y() - r / 2), QPointF(c.x() + r, c.y() + r / 2)});
    case 1:
        return QPolygonF(
            {QPointF(c.x() - r, c.y() - r / 2), QPointF(c.x(), c.y() + r / 2), QPointF(c.x() + r, c.y() - r / 2)});
    case 2:
        return QPolygonF(
            {QPointF(c.x() + r / 2, c.y() - r), QPointF(c.x() - r / 2, c.y()), QPointF(c.x() + r / 2, c.y() + r)});
    default:
        return QPolygonF(
            {QPointF(c.x() - r / 2, c.y() - r), QPointF(c.x() + r / 2, c.y()), QPointF(c.x() - r / 2, c.y() + r)});
    }
}

// Draws one symbol, found by name, with sizes taken as fractions of the box so that it scales with
// the picture. Most insets and radii come from the width alone, so symbols expect a square box;
// captions may have a wide one. An empty name and "none" draw nothing, and a name that matches no
// branch is written out as text. Branches change pen and brush freely because the painter state is
// saved here and restored at the end.
void drawGlyph(QPainter& p, const QString& glyph, const QRectF& box, const QColor& ink)
{
    if (glyph.isEmpty())
        return;
    p.save();
    // One ninth of the box, but at least 1.5 pixels: a box 18 wide gets a pen of 2, and below 13.5
    // the minimum holds.
    QPen pen(ink, qMax<qreal>(1.5, box.width() / 9.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF b = box;
    const QPointF c = b.center();
    const qreal w = b.width();
    // Takes the fraction off at each side, so inset(0.3) leaves the middle 0.4 of the width.
    const auto inset = [&](qreal f) { return b.adjusted(w * f, w * f, -w * f, -w * f); };
    if (glyph.startsWith(QLatin1String("text:"))) {
        QFont f(QStringLiteral("Noto Sans CJK SC"));
        // A height of 30 gives 16 pixels; 9 is the floor, here and in the loop that shrinks the
        // text.
        f.setPixelSize(qMax(9, int(b.height() * 0.55)));
        f.setBold(true);
        // A caption keeps a margin at each side: a longer one (an English
        // text on a button sized for Chinese) is drawn smaller, not cut.
        const QString caption = glyph.mid(5);
        // The two margins together take a tenth of the width, 10 pixels at most: 60 wide leaves
        // 54, 200 wide leaves 190.
        const qreal room = w - qMin<qreal>(10, w * 0.1);
        // Goes down a pixel at a time and measures again; at 9 it stops, whether the caption fits
        // or not.
        while (f.pixelSize() > 9 && QFontMetricsF(f).horizontalAdvance(caption) > room)
            f.setPixelSize(f.pixelSize() - 1);
        p.setFont(f);
        p.drawText(b, Qt::AlignCenter, caption);
    } else if (glyph == QLatin1String("close")) {
        const QRectF r = inset(0.3);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
    } else if (glyph == QLatin1String("min")) {
        const QRectF r = inset(0.3);
        p.drawLine(QPointF(r.left(), c.y() + 1), QPointF(r.right(), c.y() + 1));
    } else if (glyph == QLatin1String("max")) {
        p.drawRect(inset(0.3));
    } else if (glyph == QLatin1String("gear")) {
        const QRectF r = inset(0.22);
        p.drawEllipse(c, r.width() * 0.18, r.width() * 0.18);
        QPainterPath teeth;
        // Eight teeth, 45 degrees apart. They start at 0.34 of the width, which is the radius of
        // the ring drawn below, so they grow out of it without a gap.
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * M_PI / 4;
            teeth.moveTo(c + QPointF(qCos(a), qSin(a)) * r.width() * 0.34);
            teeth.lineTo(c + QPointF(qCos(a), qSin(a)) * r.width() * 0.5);
        }
        p.drawPath(teeth);
        p.drawEllipse(c, r.width() * 0.34, r.width() * 0.34);
    } else if (glyph == QLatin1String("chat")) {
        const QRectF r = inset(0.24);
        QPainterPath bubble;
        // The bubble takes the upper 70 percent; the line below it starts on its lower edge and
        // runs down to the left as the tail.
        bubble.addRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.7), 3, 3);
        p.drawPath(bubble);
        p.drawLine(QPointF(r.left() + r.width() * 0.3, r.top() + r.height() * 0.7),
            QPointF(r.left() + r.width() * 0.2, r.bottom()));
    } else if (glyph == QLatin1String("feedback")) {
        const QRectF r = inset(0.24);
        p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.15, r.width(), r.height() * 0.7));
        // The flap of an envelope: two lines from the upper corners that meet in the centre of the
        // box.
        p.drawPolyline(QPolygonF(
            {QPointF(r.left(), r.top() + r.height() * 0.15), c, QPointF(r.right(), r.top() + r.height() * 0.15)}));
    } else if (glyph.startsWith(QLatin1String("arrow-")) || glyph.startsWith(QLatin1String("tri-"))) {
        // Takes what follows the first dash, "up" from "tri-up". Anything but up, down and left
        // points right, so a misspelt direction does so too.
        const QString d = glyph.section(QLatin1Char('-'), 1);
        const int dir = d == QLatin1String("up") ? 0
            : d == QLatin1String("down")         ? 1
            : d == QLatin1String("left")         ? 2
                                                 : 3;
        if (glyph.startsWith(QLatin1String("tri-"))) {
            // The "tri-" form is a solid triangle without a pen; "arrow-" uses the same points as
            // an open stroke.
            p.setBrush(ink);
            p.setPen(Qt::NoPen);
            p.drawPolygon(arrowHead(b, dir));
        } else {
            p.drawPolyline(arrowHead(b, dir));
        }
    } else if (glyph == QLatin1String("check")) {
        const QRectF r = inset(0.25);
        p.drawPolyline(
            QPolygonF({QPointF(r.left(), c.y()), QPointF(r.left() + r.width() * 0.38, r.bottom() - r.height() * 0.1),
                QPointF(r.right(), r.top() + r.height() * 0.1)}));
    } else if (glyph == QLatin1String("plus") || glyph == QLatin1String("minus")) {
        const QRectF r = inset(0.28);
        p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
        if (glyph == QLatin1String("plus"))
            p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.bottom()));
    } else if (glyph == QLatin1String("camera") || glyph == QLatin1String("logo")) {
        const QRectF r = inset(0.16);
        QPainterPath body;
        body.addRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.2, r.width(), r.height() * 0.68), 3, 3);
        // Both names share the body and the lens position. The logo is filled, with the lens in
        // accent and navy, so only its body follows the ink; the camera is an outline in the ink
        // alone.
        if (glyph == QLatin1String("logo")) {
            p.setBrush(ink);
            p.setPen(Qt::NoPen);
            p.drawPath(body);
            p.setBrush(kAccent);
            p.drawEllipse(QPointF(c.x(), r.top() + r.height() * 0.54), r.width() * 0.22, r.width() * 0.22);
            p.setBrush(kNavy);
            p.drawEllipse(QPointF(c.x(), r.top() + r.height() * 0.54), r.width() * 0.1, r.width() * 0.1);
        } else {
            p.drawPath(body);
            p.drawEllipse(QPointF(c.x(), r.top() + r.height() * 0.54), r.width() * 0.2, r.width() * 0.2);
        }
    } else if (glyph == QLatin1String("play")) {
        const QRectF r = inset(0.28);
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        // The left edge moves in by a tenth of the width while the tip stays at the right edge of
        // the inset box.
        p.drawPolygon(QPolygonF({r.topLeft() + QPointF(r.width() * 0.1, 0), QPointF(r.right(), c.y()),
            r.bottomLeft() + QPointF(r.width() * 0.1, 0)}));
    } else if (glyph == QLatin1String("pause")) {
        const QRectF r = inset(0.3);
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        // Two bars of 33 percent each, set against the outer edges, which leaves 34 percent
        // between them.
        p.drawRect(QRectF(r.left(), r.top(), r.width() * 0.33, r.height()));
        p.drawRect(QRectF(r.right() - r.width() * 0.33, r.top(), r.width() * 0.33, r.height()));
    } else if (glyph == QLatin1String("stop")) {
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(inset(0.32), 2, 2);
    } else if (glyph == QLatin1String("record") || glyph == QLatin1String("dot")) {
        // The record symbol stays red in every state, since it ignores the ink; "dot" is the same
        // circle in the ink colour.
        p.setBrush(glyph == QLatin1String("record") ? QColor(236, 64, 64) : ink);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, w * 0.22, w * 0.22);
    } else if (glyph == QLatin1String("folder")) {
        const QRectF r = inset(0.22);
        // Runs clockwise from the upper left: the tab covers 40 percent of the width, then slopes
        // down to the lower top edge of the folder.
        p.drawPolygon(QPolygonF({QPointF(r.left(), r.top() + r.height() * 0.12),
            QPointF(r.left() + r.width() * 0.4, r.top() + r.height() * 0.12),
            QPointF(r.left() + r.width() * 0.5, r.top() + r.height() * 0.28),
            QPointF(r.right(), r.top() + r.height() * 0.28), QPointF(r.right(), r.bottom() - r.height() * 0.08),
            QPointF(r.left(), r.bottom() - r.height() * 0.08)}));
    } else if (glyph == QLatin1String("trash")) {
        const QRectF r = inset(0.24);
        p.drawLine(QPointF(r.left(), r.top() + 2), QPointF(r.right(), r.top() + 2));
        p.drawRect(
            QRectF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.25, r.width() * 0.7, r.height() * 0.72));
    } else if (glyph == QLatin1String("pencil")) {
        const QRectF r = inset(0.24);
        p.drawLine(r.bottomLeft(), r.topRight());
        p.drawLine(r.bottomLeft(), r.bottomLeft() + QPointF(r.width() * 0.3, 0));
    } else if (glyph == QLatin1String("eye")) {
        const QRectF r = inset(0.18);
        QPainterPath eye;
        eye.moveTo(r.left(), c.y());
        // A quadratic curve reaches only halfway to its control point, so the lids stay well
        // inside the box: with a width of 100 from 0, the upper control point is at 18 and the lid
        // peaks at 34.
        eye.quadTo(c.x(), r.top(), r.right(), c.y());
        eye.quadTo(c.x(), r.bottom(), r.left(), c.y());
        p.drawPath(eye);
        p.drawEllipse(c, w * 0.1, w * 0.1);
    } else if (glyph == QLatin1String("info") || glyph == QLatin1String("tip")) {
        const QRectF r = inset(0.16);
        p.drawEllipse(r);
        p.drawLine(QPointF(c.x(), c.y() - r.height() * 0.02), QPointF(c.x(), c.y() + r.height() * 0.25));
        // The round pen cap turns this single point into a dot as wide as the pen.
        p.drawPoint(QPointF(c.x(), c.y() - r.height() * 0.22));
    } else if (glyph == QLatin1String("power")) {
        const QRectF r = inset(0.22);
        // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock. Starting
        // at 120 and sweeping 300 leaves a gap from 60 to 120 degrees, centred on the top, where
        // the vertical line goes through.
        p.drawArc(r, 120 * 16, 300 * 16);
        p.drawLine(QPointF(c.x(), r.top() - 1), QPointF(c.x(), c.y()));
    } else if (glyph == QLatin1String("speaker") || glyph == QLatin1String("mute")) {
        const QRectF r = inset(0.22);
        p.setBrush(ink);
        // A small box at the left that widens into a cone; the right half stays free for the sound
        // wave or for the cross of "mute".
        p.drawPolygon(QPolygonF({QPointF(r.left(), c.y() - r.height() * 0.18),
            QPointF(r.left() + r.width() * 0.25, c.y() - r.height() * 0.18),
            QPointF(r.left() + r.width() * 0.5, r.top()), QPointF(r.left() + r.width() * 0.5, r.bottom()),
            QPointF(r.left() + r.width() * 0.25, c.y() + r.height() * 0.18),
            QPointF(r.left(), c.y() + r.height() * 0.18)}));
        p.setBrush(Qt::NoBrush);
        if (glyph == QLatin1String("mute")) {
            p.drawLine(QPointF(r.left() + r.width() * 0.65, c.y() - r.height() * 0.2),
                QPointF(r.right(), c.y() + r.height() * 0.2));
            p.drawLine(QPointF(r.left() + r.width() * 0.65, c.y() + r.height() * 0.2),
                QPointF(r.right(), c.y() - r.height() * 0.2));
        } else {
            // From -60 to 60 degrees: a wave that bulges to the right, away from the cone.
            p.drawArc(
                QRectF(r.left() + r.width() * 0.35, r.top() + r.height() * 0.2, r.width() * 0.5, r.height() * 0.6),
                -60 * 16, 120 * 16);
        }
    } else if (glyph == QLatin1String("refresh")) {
        const QRectF r = inset(0.24);
        p.drawArc(r, 30 * 16, 300 * 16);
        p.setBrush(ink);
        // This is where the arc begins, at 30 degrees: half the width times cos 30 is 0.43, so
        // 0.07 from the right edge, and half the height times sin 30 is a quarter above the
        // centre. If the start angle changes, this point has to follow.
        const QPointF tip(r.right() - r.width() * 0.07, r.top() + r.height() * 0.25);
        p.drawPolygon(QPolygonF({tip + QPointF(-w * 0.12, -w * 0.02), tip + QPointF(w * 0.05, -w * 0.12),
            tip + QPointF(w * 0.04, w * 0.06)}));
    } else if (glyph == QLatin1String("music")) {
        const QRectF r = inset(0.22);
        p.setBrush(ink);
        p.drawEllipse(QPointF(r.left() + r.width() * 0.2, r.bottom() - r.height() * 0.12), w * 0.1, w * 0.08);
        p.drawLine(QPointF(r.left() + r.width() * 0.3, r.bottom() - r.height() * 0.12),
            QPointF(r.left() + r.width() * 0.3, r.top()));
        p.drawLine(QPointF(r.left() + r.width() * 0.3, r.top()), QPointF(r.right(), r.top() + r.height() * 0.15));
    } else if (glyph == QLatin1String("star")) {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart, the first straight up, since y grows downward. Even
            // ones lie on the outer radius and odd ones on the inner, which gives five spikes.
            const qreal a = -M_PI / 2 + i * M_PI / 5;
            const qreal rad = (i % 2 ? 0.16 : 0.36) * w;
            star << c + QPointF(qCos(a), qSin(a)) * rad;
        }
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        p.drawPolygon(star);
    } else if (glyph == QLatin1String("swap")) {
        const QRectF r = inset(0.24);
        p.drawLine(QPointF(r.left(), r.top() + r.height() * 0.3), QPointF(r.right(), r.top() + r.height() * 0.3));
        p.drawLine(QPointF(r.right(), r.top() + r.height() * 0.7), QPointF(r.left(), r.top() + r.height() * 0.7));
        p.drawPolyline(QPolygonF({QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.1),
            QPointF(r.right(), r.top() + r.height() * 0.3),
            QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.5)}));
        p.drawPolyline(QPolygonF({QPointF(r.left() + r.width() * 0.25, r.top() + r.height() * 0.5),
            QPointF(r.left(), r.top() + r.height() * 0.7),
            QPointF(r.left() + r.width() * 0.25, r.top() + r.height() * 0.9)}));
    } else if (glyph == QLatin1String("rotate")) {
        const QRectF r = inset(0.24);
        // Sweeps from the top over the left and the bottom to three o'clock, so the upper right
        // quarter is open; the arrowhead sits at the top and points into that opening.
        p.drawArc(r, 90 * 16, 270 * 16);
        p.drawPolyline(QPolygonF({QPointF(c.x() - w * 0.1, r.top() - w * 0.08), QPointF(c.x(), r.top()),
            QPointF(c.x() - w * 0.1, r.top() + w * 0.08)}));
    } else if (glyph == QLatin1String("picture")) {
        const QRectF r = inset(0.2);
        p.drawRect(r);
        p.drawPolyline(QPolygonF({QPointF(r.left(), r.bottom() - r.height() * 0.2),
            QPointF(r.left() + r.width() * 0.4, r.top() + r.height() * 0.45),
            QPointF(r.left() + r.width() * 0.65, r.bottom() - r.height() * 0.35),
            QPointF(r.right(), r.top() + r.height() * 0.4)}));
    } else if (glyph == QLatin1String("screen")) {
        const QRectF r = inset(0.2);
        p.drawRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.7));
        p.drawLine(QPointF(c.x(), r.top() + r.height() * 0.7), QPointF(c.x(), r.bottom()));
        p.drawLine(QPointF(r.left() + r.width() * 0.25, r.bottom()), QPointF(r.right() - r.width() * 0.25, r.bottom()));
    } else if (glyph == QLatin1String("pip")) {
        const QRectF r = inset(0.2);
        p.drawRect(r);
        p.setBrush(ink);
        // The small picture starts at the centre and covers 40 percent each way, which leaves a
        // tenth of the frame free at the right and at the bottom.
        p.drawRect(QRectF(c.x(), c.y(), r.width() * 0.4, r.height() * 0.4));
    } else if (glyph == QLatin1String("cross")) {
        const QRectF r = inset(0.2);
        p.drawLine(QPointF(c.x(), r.top()), QPointF(c.x(), r.bottom()));
        p.drawLine(QPointF(r.left(), c.y()), QPointF(r.right(), c.y()));
    } else if (glyph == QLatin1String("straw")) {
        const QRectF r = inset(0.22);
        p.drawLine(r.bottomLeft(), QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.25));
        p.setBrush(ink);
        p.drawEllipse(QPointF(r.right() - r.width() * 0.15, r.top() + r.height() * 0.15), w * 0.1, w * 0.1);
    } else if (glyph == QLatin1String("keyboard")) {
        const QRectF r = inset(0.18);
        p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.2, r.width(), r.height() * 0.6), 2, 2);
        p.drawLine(QPointF(r.left() + r.width() * 0.25, r.top() + r.height() * 0.62),
            QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.62));
    } else if (glyph == QLatin1String("cursor")) {
        const QRectF r = inset(0.14);
        // Uses white with a black outline instead of the ink, so the pointer looks the same in
        // each state and shows on light and dark grounds.
        p.setBrush(Qt::white);
        p.setPen(QPen(Qt::black, 1));
        p.drawPolygon(QPolygonF({r.topLeft(), QPointF(r.left(), r.bottom() - r.height() * 0.15),
            QPointF(r.left() + r.width() * 0.28, r.bottom() - r.height() * 0.38),
            QPointF(r.left() + r.width() * 0.62, r.bottom() - r.height() * 0.38)}));
    } else if (glyph == QLatin1String("none")) {
        // plain body
    } else {
        // An unknown name is a caption: short names stand for themselves.
        QFont f(QStringLiteral("Noto Sans CJK SC"));
        // Unlike a "text:" caption, this text is neither bold nor made smaller to fit.
        f.setPixelSize(qMax(9, int(b.height() * 0.55)));
        p.setFont(f);
        p.drawText(b, Qt::AlignCenter, glyph);
    }
    p.restore();
}

// A button body with its glyph (or caption) in one frame.
void paintButtonFrame(QPainter& p, const QRect& frame, const Tone& t, State s, const QString& glyph)
{
    // Half a pixel in, a pen one pixel wide runs along pixel centres, so the outline is sharp and
    // stays inside the frame.
    const QRectF r = QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5);
    // A quarter of the height up to 4 pixels: a frame 12 high gets a radius of 3, and from 16 on
    // it is 4.
    const qreal radius = qMin<qreal>(4, frame.height() / 4.0);
    const QColor body = bodyFor(t, s);
    if (body.alpha()) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, body.lighter(112));
        g.setColorAt(1, body.darker(108));
        p.setBrush(g);
        // A disabled button loses its outline even where the palette has one.
        p.setPen(t.border.alpha() && !disabled(s) ? QPen(t.border, 1) : Qt::NoPen);
        p.drawRoundedRect(r, radius, radius);
    }
    const QColor ink = disabled(s) ? t.inkDisabled : t.ink;
    // Symbols get a centred square on the shorter side, which keeps them undistorted on wide
    // buttons.
    const qreal side = qMin(frame.width(), frame.height());
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(frame).center());
    // Besides the "text:" form, a bare name counts as a caption if it has at least two characters,
    // no dash and a first character above U+2E80, the region where Chinese text lies. A bare Latin
    // name keeps the square box even if drawGlyph() ends up writing it as text.
    if (glyph.startsWith(QLatin1String("text:"))
        || (glyph.size() > 1 && !glyph.contains(QLatin1Char('-')) && glyph.at(0).unicode() > 0x2e80)) {
        // captions use the whole frame
        box = QRectF(frame).adjusted(2, 0, -2, 0);
    }
    // The glyph sinks by one pixel with the press, while the body stays where it is.
    if (s == State::Pressed || s == State::CheckedPressed)
        box.translate(0, 1);
    drawGlyph(p, glyph, box, ink);
}

QImage newImage(const PictureRow& row)
{
    // Premultiplied alpha is the form QPainter works in best; paintPicture() converts the result
    // at the end. The fill is needed because a new QImage holds undefined pixels, and several
    // kinds leave parts of their frames unpainted.
    QImage img(row.frameWidth * row.frames, row.frameHeight, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QRect frameRect(const PictureRow& row, int i)
{
    return QRect(i * row.frameWidth, 0, row.frameWidth, row.frameHeight);
}

// Frame orders of the strips the kit cuts.
const State kThree[] = {State::Normal, State::Hover, State::Pressed};
const State kFour[] = {State::Normal, State::Hover, State::Pressed, State::Checked};
// Also the order of the five states in a sliced strip, where one state takes three frames.
const State kFive[] = {State::Normal, State::Hover, State::Pressed, State::Checked, State::Disabled};
// Not the order of the enum: the third frame is CheckedPressed, and plain Pressed comes seventh.
const State kEight[] = {State::Normal, State::Hover, State::CheckedPressed, State::Disabled, State::Checked,
    State::CheckedHover, State::Pressed, State::CheckedDisabled};
const State kSix[]
    = {State::Normal, State::Hover, State::Checked, State::CheckedHover, State::Disabled, State::CheckedDisabled};

// Returns a table with at least as many entries as frames, because the caller indexes it without a
// check of its own. A single frame reads only the first entry of kThree, the normal look. Other
// counts, such as 2 or 6, give null.
const State* statesFor(int frames)
{
    switch (frames) {
    case 1:
    case 3:
        return kThree;
    case 4:
        return kFour;
    case 5:
        return kFive;
    case 8:
        return kEight;
    default:
        return nullptr;
    }
}

// Paints one check box or radio button. Disabled wins over checked in the colours of box and rim,
// but the mark is still drawn, in grey, so a disabled box shows its value.
void paintIndicator(QPainter& p, const QRect& frame, State s, bool radio)
{
    const bool isChecked = s == State::Checked || s == State::CheckedHover || s == State::CheckedDisabled;
    const bool off = disabled(s);
    // Two less than the shorter side keeps a pixel free around the shape.
    const qreal side = qMin(frame.width(), frame.height()) - 2;
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(frame).center());
    QColor border = off                                   ? QColor(150, 160, 172)
        : (s == State::Hover || s == State::CheckedHover) ? kAccent
                                                          : QColor(120, 140, 166);
    QColor fill = off ? QColor(214, 220, 226)
        : isChecked   ? (s == State::CheckedHover ? QColor(46, 168, 255) : kAccent)
                      : Qt::white;
    // A checked box takes its rim from its own fill, a little darker; an unchecked or disabled one
    // uses the border colour chosen above.
    p.setPen(QPen(isChecked && !off ? fill.darker(115) : border, 1));
    p.setBrush(fill);
    if (radio) {
        // For a radio button the accent goes to the dot instead of the whole shape: the disc stays
        // white, or grey when disabled.
        p.setBrush(off ? fill : Qt::white);
        p.setPen(QPen(isChecked && !off ? kAccent : border, 1.2));
        p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
        if (isChecked) {
            p.setPen(Qt::NoPen);
            p.setBrush(off ? QColor(150, 160, 172) : fill);
            p.drawEllipse(box.center(), side * 0.24, side * 0.24);
        }
        return;
    }
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    if (isChecked)
        drawGlyph(p, QStringLiteral("check"), box, off ? QColor(150, 160, 172) : Qt::white);
}

// A rounded panel cut later into nine slices: the corners keep the rounding.
void paintPanel(QPainter& p, const QRect& frame, const Tone& t, bool shadow)
{
    QRectF r = QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5);
    if (shadow) {
        // Four layers of black, one inside the other and a pixel lower than the frame, with alpha
        // 14, 20, 26 and 32. They overlap, so the shadow grows darker toward the panel.
        for (int i = 0; i < 4; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 14 + 6 * i));
            p.drawRoundedRect(r.adjusted(i, i + 1, -i, -i + 1), 6, 6);
        }
        // The panel shrinks so that the layers show around it, one pixel more at the bottom, which
        // makes the shadow fall downward.
        r.adjust(3, 3, -3, -4);
    }
    p.setPen(t.border.alpha() ? QPen(t.border, 1) : Qt::NoPen);
    p.setBrush(t.fill);
    p.drawRoundedRect(r, 4, 4);
}

// A window background: a light bordered body whose head strip shades down
// from a lighter tone of the fill to the fill.
void paintHeadedBody(QPainter& p, const QRect& frame, const QRect& head, const Tone& t, int lighter)
{
    // The order counts: the body covers the whole frame, the head goes over its top part, and the
    // outline comes last so that neither hides it. The lighter argument is a percentage as QColor
    // takes it, 120 for 20 percent brighter.
    p.fillRect(frame, QColor(250, 250, 252));
    QLinearGradient g(head.topLeft(), head.bottomLeft());
    g.setColorAt(0, t.fill.lighter(lighter));
    g.setColorAt(1, t.fill);
    p.fillRect(head, g);
    p.setPen(QPen(t.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5));
}

// A capsule along the picture, cut later into three slices along its length.
void paintCapsule(QPainter& p, const QRect& frame, const QColor& fill, bool vertical)
{
    const qreal thick = vertical ? frame.width() : frame.height();
    QRectF r = QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The rectangle is a pixel thinner than the frame, so the radius loses half a pixel too: a
    // frame 10 thick gives a body of 9 and a radius of 4.5, which makes the ends half circles.
    p.drawRoundedRect(r, thick / 2 - 0.5, thick / 2 - 0.5);
}

// Type-2 strips: per state three slices (left cap, tiled middle, right cap).
void paintSlices(QPainter& p, const PictureRow& row, const Tone& t)
{
    for (int s = 0; s < 5; ++s) {
        // Three frames are painted as one wide button, so rounding falls only on the outer slices
        // and gradient and outline run on across the cuts. With slices 10 wide, state 2 covers
        // columns 60 to 89.
        const QRect whole(s * 3 * row.frameWidth, 0, 3 * row.frameWidth, row.frameHeight);
        p.save();
        p.setClipRect(whole);
        paintButtonFrame(p, whole, t, kFive[s], QString());
        p.restore();
    }
}

// A slider strip of twelve pieces: filled track (left cap, middle), empty
// track (middle, right cap), four pieces for the plain groove (left cap,
// two middles, right cap: the slider reads its ends and middle from them in
// ninths of the strip), then the handle at rest, under the mouse, pressed
// and disabled. Bars lie on whole pixels and each piece is filled in one
// pass, so that neighbouring pieces meet without a seam.
void paintSliderStrip(QPainter& p, const PictureRow& row, const Tone& t)
{
    // A quarter of the height, at least 2: a strip 24 high has bars 6 thick, and the integer
    // division below puts their top at row 9.
    const int thick = qMax(2, row.frameHeight / 4);
    const QColor filled = kAccent;
    const QColor empty(t.fill.red(), t.fill.green(), t.fill.blue(), 150);
    for (int i = 0; i < 8; ++i) {
        const QRect f = frameRect(row, i);
        // Pieces 0 to 3 make the filled and empty track, 4 to 7 the plain groove; each group of
        // four begins with a left cap and ends with a right one.
        const bool leftCap = i == 0 || i == 4;
        const bool rightCap = i == 3 || i == 7;
        QRectF bar(f.left(), f.top() + (f.height() - thick) / 2, f.width(), thick);
        // The outer end of a cap stays one pixel off the edge of its piece; the inner end reaches
        // the edge so that it meets the next piece.
        if (leftCap)
            bar.setLeft(f.left() + 1);
        if (rightCap)
            bar.setRight(f.left() + f.width() - 1);
        QPainterPath shape;
        // The rounded bar and the square half overlap. Under the odd-even rule the overlap would
        // become a hole; the winding rule keeps it filled.
        shape.setFillRule(Qt::WindingFill);
        if (leftCap || rightCap) {
            shape.addRoundedRect(bar, thick / 2.0, thick / 2.0);
            // the end toward the neighbouring piece stays square
            shape.addRect(leftCap ? QRectF(bar.center().x(), bar.top(), bar.right() - bar.center().x(), thick)
                                  : QRectF(bar.left(), bar.top(), bar.center().x() - bar.left(), thick));
        } else {
            shape.addRect(bar);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(i < 2 ? filled : empty);
        // Simplifying merges both parts into one outline. Filled separately, the translucent
        // colour would be twice as dense where they overlap.
        p.drawPath(shape.simplified());
    }
    // Bodies and rims share one index: at rest, under the mouse, pressed, disabled.
    const QColor bodies[] = {Qt::white, QColor(225, 240, 252), QColor(200, 222, 242), QColor(150, 160, 172)};
    const QColor rims[] = {kAccent, kAccent.lighter(120), kAccent.darker(120), QColor(110, 126, 148)};
    for (int i = 0; i < 4; ++i) {
        const QRectF f = frameRect(row, 8 + i);
        // Its first 3 columns belong to the plain groove's right end as well:
        // the knob and its rim keep clear of them.
        const qreal d = qMin(f.width() - 8.0, f.height() - 1.5);
        QRectF knob(0, 0, d, d);
        knob.moveCenter(f.center());
        p.setPen(QPen(rims[i], 1.5));
        p.setBrush(bodies[i]);
        p.drawEllipse(knob);
    }
}

// Level-slider track: empty, filled and disabled frames.
void paintTrack(QPainter& p, const PictureRow& row, const Tone& t)
{
    const QColor fills[] = {QColor(t.fill.red(), t.fill.green(), t.fill.blue(), 150), kAccent, t.inkDisabled};
    // The second limit guards the colour array; frames after the third stay transparent.
    for (int i = 0; i < row.frames && i < 3; ++i) {
        const QRectF f = frameRect(row, i);
        // Takes 40 percent of the height, at least 2, and the full width without caps, so the bar
        // can be stretched or cut lengthwise.
        const qreal thick = qMax<qreal>(2, f.height() * 0.4);
        p.setPen(Qt::NoPen);
        p.setBrush(fills[i]);
        p.drawRect(QRectF(f.left(), f.center().y() - thick / 2, f.width(), thick));
    }
}

// Level-slider handle: enabled and disabled frames.
void paintKnob(QPainter& p, const PictureRow& row)
{
    const QColor bodies[] = {Qt::white, QColor(150, 160, 172)};
    for (int i = 0; i < row.frames && i < 2; ++i) {
        // Half of the 1.5 pen, so that the rim stays within its own frame and does not run into
        // the next.
        const QRectF f = QRectF(frameRect(row, i)).adjusted(0.75, 0.75, -0.75, -0.75);
        p.setPen(QPen(i == 0 ? kAccent : QColor(110, 126, 148), 1.5));
        p.setBrush(bodies[i]);
        // The radius follows the width, so a frame taller than wide gives an upright capsule and a
        // square one a circle.
        p.drawRoundedRect(f, f.width() / 2, f.width() / 2);
    }
}

} // namespace

// Needs a valid error pointer, which is written on failure only. The palette is looked up before
// the kind, so even kinds that take no colour from it, such as "menuicon" and "check", need a
// known palette name.
QImage paintPicture(const PictureRow& row, QString* error)
{
    Tone tone;
    if (!toneFor(row.palette, &tone)) {
        *error = QStringLiteral("unknown palette %1").arg(row.palette);
        return {};
    }
    QImage img = newImage(row);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString& k = row.kind;
    if (k == QLatin1String("button")) {
        const State* states = statesFor(row.frames);
        if (!states) {
            *error = QStringLiteral("a button has 1, 3, 4, 5 or 8 frames");
            return {};
        }
        // "text:off|on" gives the checked frames a caption of their own
        // (a Start button that reads Stop while it runs).
        const QStringList captions = row.glyph.startsWith(QLatin1String("text:"))
            ? row.glyph.mid(5).split(QLatin1Char('|'))
            : QStringList();
        // With "text:Start|Stop" and four frames, the first three read Start and the checked one
        // Stop. Unless the split gives exactly two parts, the glyph is passed on unchanged, with
        // any bars in it.
        for (int i = 0; i < row.frames; ++i) {
            QString glyph = row.glyph;
            if (captions.size() == 2)
                glyph = QLatin1String("text:") + (checked(states[i]) ? captions.at(1) : captions.at(0));
            paintButtonFrame(p, frameRect(row, i), tone, states[i], glyph);
        }
    } else if (k == QLatin1String("check") || k == QLatin1String("radio")) {
        if (row.frames != 6) {
            *error = QStringLiteral("check and radio boxes have 6 frames");
            return {};
        }
        for (int i = 0; i < 6; ++i)
            paintIndicator(p, frameRect(row, i), kSix[i], k == QLatin1String("radio"));
    } else if (k == QLatin1String("menuicon")) {
        // normal, selected (on the blue highlight), disabled
        const QColor inks[] = {QColor(80, 79, 89), QColor(250, 250, 250), QColor(170, 170, 170)};
        for (int i = 0; i < row.frames && i < 3; ++i) {
            const QRect f = frameRect(row, i);
            // The whole frame is the box, without a margin; the insets of the symbols keep them
            // off the edge.
            drawGlyph(p, row.glyph, QRectF(f).adjusted(0, 0, 0, 0), inks[i]);
        }
    } else if (k == QLatin1String("nine") || k == QLatin1String("popup")) {
        // Paints the first frame only, since this picture is cut into slices, not into states.
        paintPanel(p, frameRect(row, 0), tone, k == QLatin1String("popup"));
    } else if (k == QLatin1String("vbar") || k == QLatin1String("hbar")) {
        // Here the glyph field names a colour role, not a symbol: "track" is the fill at alpha 70,
        // "hot" the hover colour, and anything else the plain fill.
        const QColor fill = row.glyph == QLatin1String("track")
            ? QColor(tone.fill.red(), tone.fill.green(), tone.fill.blue(), 70)
            : row.glyph == QLatin1String("hot") ? tone.hover
                                                : tone.fill;
        paintCapsule(p, frameRect(row, 0), fill, k == QLatin1String("vbar"));
    } else if (k == QLatin1String("slices")) {
        if (row.frames != 15) {
            *error = QStringLiteral("a sliced button has 15 frames");
            return {};
        }
        paintSlices(p, row, tone);
    } else if (k == QLatin1String("glyph")) {
        // bare symbols on a transparent ground, one per frame in the three
        // button states (ink, bright, dim)
        const QColor inks[] = {tone.ink, tone.ink.lighter(130), tone.ink.darker(130), kAccent, tone.inkDisabled};
        // "text:a|b|c" gives each frame its own caption
        const QStringList captions = row.glyph.startsWith(QLatin1String("text:"))
            ? row.glyph.mid(5).split(QLatin1Char('|'))
            : QStringList();
        for (int i = 0; i < row.frames; ++i) {
            // The captions are used only if there is one for each frame; they all take the plain
            // ink. Otherwise the same glyph is repeated with a different ink per frame, and frames
            // from the fifth on share the disabled ink.
            if (captions.size() == row.frames)
                drawGlyph(p, QLatin1String("text:") + captions.at(i), frameRect(row, i), tone.ink);
            else
                drawGlyph(p, row.glyph, frameRect(row, i), inks[qMin(i, 4)]);
        }
    } else if (k == QLatin1String("slider") || k == QLatin1String("vslider")) {
        if (row.frames != 12) {
            *error = QStringLiteral("a slider strip has 12 frames");
            return {};
        }
        paintSliderStrip(p, row, tone);
        if (k == QLatin1String("vslider")) {
            // the vertical strip reads the same pieces top to bottom
            p.end();
            // The matrix swaps x and y: a strip of 240 by 24 becomes 24 by 240, and the pixel at
            // (60, 5) moves to (5, 60). Being a mirror and not a turn, it keeps the first piece at
            // the top.
            return img.transformed(QTransform(0, 1, 1, 0, 0, 0)).convertToFormat(QImage::Format_ARGB32);
        }
    } else if (k == QLatin1String("track")) {
        paintTrack(p, row, tone);
    } else if (k == QLatin1String("band")) {
        // opaque strips under tab bars: the body with a rule along the foot
        for (int i = 0; i < row.frames; ++i) {
            const QRect f = frameRect(row, i);
            p.fillRect(f, tone.fill);
            // QRect::bottom() is the last row inside the rectangle, so the rule lies within the
            // frame.
            p.fillRect(QRect(f.left(), f.bottom(), f.width(), 1), tone.border);
        }
    } else if (k == QLatin1String("header")) {
        // dialog backgrounds: a coloured head with the glyph over a light
        // body that carries the dialog's text
        for (int i = 0; i < row.frames; ++i) {
            const QRect f = frameRect(row, i);
            // Two fifths of the height, rounded down: a dialog 200 high has a head of 80, and its
            // glyph a box of 44.
            const QRect head(f.left(), f.top(), f.width(), f.height() * 2 / 5);
            paintHeadedBody(p, f, head, tone, 120);
            const qreal side = head.height() * 0.55;
            QRectF box(0, 0, side, side);
            box.moveCenter(QRectF(head).center());
            drawGlyph(p, row.glyph, box, Qt::white);
        }
    } else if (k == QLatin1String("spinner")) {
        // a ring of dots that stays in place while its bright head goes
        // round once over the frames, the dots behind it fading into the
        // light page (no partial transparency in GIF)
        const QColor page(240, 240, 240);
        for (int i = 0; i < row.frames; ++i) {
            const QRectF f = frameRect(row, i);
            // The ring is small on purpose of its factors: a frame of 100 has a radius of 12 and
            // dots of radius 2.88, with the rest left transparent.
            const qreal radius = qMin(f.width(), f.height()) * 0.12;
            const qreal dot = radius * 0.24;
            // Spreads the eight positions over the frames: with 12 frames, frame 3 has its head at
            // 2 and some positions last two frames; with 8 it moves on by one each time.
            const int head = i * 8 / row.frames;
            for (int d = 0; d < 8; ++d) {
                const qreal angle = d * M_PI / 4;
                // Steps since the head passed this dot. Adding 8 keeps the remainder from going
                // negative: head 1 and dot 6 give 3.
                const int age = (head - d + 8) % 8;
                // Dividing by 9 keeps the oldest dot, age 7, at 7/9 of the way to the page colour,
                // so it can still be told from the page.
                const qreal mix = age / 9.0;
                const QColor c = QColor::fromRgbF(tone.fill.redF() * (1 - mix) + page.redF() * mix,
                                                  tone.fill.greenF() * (1 - mix) + page.greenF() * mix,
                                                  tone.fill.blueF() * (1 - mix) + page.blueF() * mix);
                p.setPen(Qt::NoPen);
                p.setBrush(c);
                // The angle grows clockwise on screen because y points down, and so the head
                // travels clockwise.
                p.drawEllipse(f.center() + QPointF(std::cos(angle), std::sin(angle)) * radius, dot, dot);
            }
        }
    } else if (k == QLatin1String("window") || k == QLatin1String("titled")) {
        // tool windows and window backgrounds: a title strip of 32 pixels over a light body
        for (int i = 0; i < row.frames; ++i) {
            const QRect f = frameRect(row, i);
            // A frame lower than 32 pixels becomes title strip altogether, instead of the strip
            // running out of it.
            const QRect head(f.left(), f.top(), f.width(), qMin(32, f.height()));
            paintHeadedBody(p, f, head, tone, 115);
        }
    } else if (k == QLatin1String("knob")) {
        paintKnob(p, row);
    } else if (k == QLatin1String("outline")) {
        // cell frames over thumbnails: a border with a clear middle, one
        // colour per frame (rest, pointer over, selected; "reversed":
        // selected, pointer over, rest; a strip of two has no rest frame:
        // pointer over, selected)
        const QColor edges[] = {tone.border, tone.hover, kAccent};
        const QColor pairEdges[] = {tone.border, kAccent};
        const bool reversed = row.glyph == QLatin1String("reversed");
        for (int i = 0; i < row.frames; ++i) {
            // One pixel is half the pen, so the border lies wholly inside its cell.
            const QRectF f = QRectF(frameRect(row, i)).adjusted(1, 1, -1, -1);
            // Counts from the far end when reversed: of three frames, frame 0 shows state 2, the
            // accent colour.
            const int state = reversed ? row.frames - 1 - i : i;
            // Strips longer than three repeat the three colours, which also keeps the index within
            // the array.
            p.setPen(QPen(row.frames == 2 ? pairEdges[state] : edges[state % 3], 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(f, 2, 2);
        }
    } else if (k == QLatin1String("shade")) {
        // see-through masks laid over thumbnails and rows, with the glyph
        for (int i = 0; i < row.frames; ++i) {
            const QRect f = frameRect(row, i);
            // Alpha 120 of 255 lets a little more than half of the thumbnail show through.
            p.fillRect(f, QColor(tone.fill.red(), tone.fill.green(), tone.fill.blue(), 120));
            const qreal side = qMin(f.width(), f.height()) * 0.6;
            QRectF box(0, 0, side, side);
            box.moveCenter(QRectF(f).center());
            drawGlyph(p, row.glyph, box, Qt::white);
        }
    } else if (k == QLatin1String("fill")) {
        // backgrounds: a soft vertical gradient with the glyph in the middle
        for (int i = 0; i < row.frames; ++i) {
            const QRect f = frameRect(row, i);
            QLinearGradient g(f.topLeft(), f.bottomLeft());
            g.setColorAt(0, tone.fill.lighter(115));
            g.setColorAt(1, tone.fill);
            // The outline is left out for palettes whose border is transparent, while the gradient
            // is painted in either case.
            p.setPen(tone.border.alpha() ? QPen(tone.border, 1) : Qt::NoPen);
            p.setBrush(g);
            p.drawRect(QRectF(f).adjusted(0.5, 0.5, -0.5, -0.5));
            const qreal side = qMin(f.width(), f.height()) * 0.6;
            QRectF box(0, 0, side, side);
            box.moveCenter(QRectF(f).center());
            drawGlyph(p, row.glyph, box, tone.ink);
        }
    } else {
        *error = QStringLiteral("unknown kind %1").arg(k);
        return {};
    }
    // The painter has to finish before the image it paints on is read for the conversion.
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}
