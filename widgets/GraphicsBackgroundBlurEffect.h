#pragma once

#include <QColor>
#include <QGraphicsBlurEffect>

// Draws a coloured glow (mode 0, blurred) or a sharp one-pixel shadow
// (mode 1) under its source, repeated to make it stronger.
class GraphicsBackgroundBlurEffect : public QGraphicsBlurEffect {
    Q_OBJECT
public:
    explicit GraphicsBackgroundBlurEffect(QObject* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    void setRepeatCount(int count);
    void setMode(int mode);

protected:
    void draw(QPainter* painter) override;

private:
    QColor m_color = Qt::white;
    int m_repeat = 1;
    int m_mode = 1;
};
