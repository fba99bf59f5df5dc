#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a point of a frameless window lies: the codes the window uses to
// decide between moving, resizing and passing the mouse to its children.
namespace BasalHit {

enum Code {
    PassOn = -1, // the point belongs to the widgets under it
    Nowhere = 0,
    Client = 1,
    Caption = 2,
    Left = 10,
    Right = 11,
    Top = 12,
    TopLeft = 13,
    TopRight = 14,
    Bottom = 15,
    BottomLeft = 16,
    BottomRight = 17,
};

// The border zone (corners first, then edges) of a point in a window of the
// given size; Nowhere when the point is in none.
Code borderZone(const QSize& size, const QPoint& p);

// The caption band of the main camera screen: Caption inside the band except
// over its button strips (and, with stripExclusion, the tab strip); PassOn
// elsewhere.
Code captionBand(const QSize& size, const QPoint& p, bool stripExclusion);

// The answer for a border zone: its code when the window may be resized now,
// Nowhere (the thin frame does nothing) when it is maximised or fixed.
Code zoneAnswer(Code zone, bool resizable, bool maximised);

// Which edges a resize zone moves.
bool movesLeft(Code zone);
bool movesRight(Code zone);
bool movesTop(Code zone);
bool movesBottom(Code zone);

// The geometry after dragging `zone` by `delta` from `start` (Caption moves
// the whole window), kept within the size limits with the opposite edges
// fixed.
QRect dragGeometry(Code zone, const QRect& start, const QPoint& delta, const QSize& minimum, const QSize& maximum);

} // namespace BasalHit
