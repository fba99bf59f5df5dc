#pragma once

#include <QColor>
#include <QLabel>

class GraphicsBackgroundBlurEffect;

// A plain-text label that reports a left click released inside it.
class OVLabel : public QLabel {
    Q_OBJECT
public:
    explicit OVLabel(QWidget* parent = nullptr);

    // Attaches a glow under the text (the label takes it as its graphics
    // effect); null removes it.
    void setGlowEffect(GraphicsBackgroundBlurEffect* effect);
    void setGlowColor(const QColor& color);
    QColor glowColor() const { return m_glowColor; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    GraphicsBackgroundBlurEffect* m_glow = nullptr;
    QColor m_glowColor = Qt::white;
    bool m_pressed = false;
};
