#pragma once

#include <QProxyStyle>

// Draws the kit's popup menus: a nine-slice picture panel, a blue highlight,
// three-state item icons and items of one fixed width.
class OvMenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit OvMenuStyle(int itemWidth);

    int itemWidth() const { return m_itemWidth; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
        const QWidget* widget = nullptr) const override;

private:
    void drawPanel(const QRect& r, QPainter* painter) const;
    void drawItem(const class QStyleOptionMenuItem* item, QPainter* painter) const;

    int m_itemWidth;
};
