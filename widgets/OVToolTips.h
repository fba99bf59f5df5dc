#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QWidget>

class QTimer;

// The kit's own tool tip: one line of text in a white box with a thin
// blue-grey border, sized to its text, never taking the keyboard focus.
class OVToolTips : public QWidget {
    Q_OBJECT
public:
    explicit OVToolTips(QWidget* parent = nullptr);

    void setTipText(const QString& text);
    QString tipText() const { return m_text; }
    void setArrowSide(int side);
    int tipWidth() const { return m_tipWidth; }
    int tipHeight() const { return m_tipHeight; }
    bool isMouseInside() const { return m_mouseInside; }

signals:
    void closeWidget();

public slots:
    void hideTimeOut();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout();

    int m_tipWidth = 50;
    int m_tipHeight = 20;
    int m_arrowSide = 0;
    QString m_text;
    QList<QPair<QColor, QString>> m_lines;
    bool m_mouseInside = false;
    int m_timeout = 3000;
    bool m_autoHide = true;
    QTimer* m_timer = nullptr;
    int m_radius = 0;
    QColor m_background = Qt::white;
    QColor m_textColor = Qt::black;
    bool m_border = true;
};
