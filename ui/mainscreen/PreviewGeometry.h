#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

// The preview's three coordinate systems and every rectangle sum the preview
// does with them, free of widgets so it can be checked headless.
//
// Reference area: 640 x 480, or 360 x 640 in the vertical layout; the preview
// frames have that size and the inset and sticker rectangles use its units.
// Output frame: what camera clients receive (e.g. 1280 x 720). The inset's y
// counts upward from the bottom edge (frames are stored bottom-up); sticker
// rectangles count downward from the top edge.
class PreviewGeometry {
public:
    enum Fit { Fitted = 0, Letterbox = 1, Pillarbox = 2 };
    enum Corner { Move = 0, TopLeft = 1, TopRight = 2, BottomLeft = 3, BottomRight = 4 };

    static constexpr int kCornerSquare = 12;
    static constexpr int kInsetMinimum = 24; // reference units along the short side
    static constexpr int kWheelMinimum = 36; // smallest width (inset) or height (sticker)
    static constexpr int kStickerWheelMaximum = 360;
    static constexpr int kStickerMinimumOutput = 36; // output pixels of a resized sticker's height

    void setVertical(bool vertical) { m_vertical = vertical; }
    bool vertical() const { return m_vertical; }
    int referenceWidth() const { return m_vertical ? 360 : 640; }
    int referenceHeight() const { return m_vertical ? 640 : 480; }

    // Recomputes the scale factors, the fitting kind, the bars and the content
    // extent for an output frame of a x b pixels.
    void setOutputSize(int a, int b);

    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    Fit fit() const { return m_fit; }
    int barX() const { return m_barX; }
    int barY() const { return m_barY; }
    int contentExtent() const { return m_extent; }
    bool hasOutputSize() const { return m_scaleX != 0 && m_scaleY != 0; }

    // A reference rectangle in output pixels (zeros before an output size is known).
    QRect toOutput(const QRect& r) const;

    // The inset as it sits on screen (y from the top).
    QRect insetOnScreen(const QRect& inset) const;
    // Which 12 x 12 corner square holds p, tested top-left, bottom-right,
    // top-right, bottom-left; Move when none does.
    static Corner cornerAt(const QRect& onScreen, const QPoint& p);

    // The default inset at the bottom-right corner of the picture: 180 x 135
    // output pixels (120 x 212 vertical). With a capture size the inset takes
    // its aspect; a -1 x -1 capture size gives a square.
    QRect defaultInset() const;
    QRect captureInset(int captureWidth, int captureHeight) const;

    // The press offset of an inset press at p (one unit more than the pointer's
    // distance from the on-screen corner).
    QPoint insetPressOffset(const QRect& inset, const QPoint& p) const;
    QRect moveInset(const QRect& inset, const QPoint& pressOffset, const QPoint& p) const;
    // A corner drag that keeps the aspect with the opposite corner fixed.
    QRect resizeInset(Corner corner, const QRect& inset, const QPoint& pressOffset, const QPoint& p) const;

    QRect moveSticker(const QRect& sticker, const QPoint& pressOffset, const QPoint& p) const;
    // Only the vertical pointer displacement counts; the aspect of the press stays.
    QRect resizeSticker(
        Corner corner, const QRect& pressed, double aspect, const QPoint& pressOffset, const QPoint& p) const;

    // One wheel turn of `steps` notches about the centre; empty when refused.
    std::optional<QRect> wheelInset(const QRect& inset, int steps) const;
    std::optional<QRect> wheelSticker(const QRect& sticker, int steps) const;
    static int wheelSteps(int delta) { return (delta / 8) / 15; }

    // A sticker the effect page adds in output pixels, in reference units.
    QRect newSticker(const QRect& output) const;

    // After a layout change: the sticker's new place and what is signalled.
    struct Replaced {
        QRect stored;
        QRect signalled;
    };
    Replaced replaceAfterLayoutChange(const QRect& sticker) const;
    // Without a layout change the stickers only move onto the picture.
    QRect keepOnPicture(const QRect& sticker) const;

private:
    QRect insetOfHeight(int width, int height) const;

    bool m_vertical = false;
    double m_scaleX = 0;
    double m_scaleY = 0;
    Fit m_fit = Fitted;
    int m_barX = 0;
    int m_barY = 0;
    int m_extent = 0;
};
