#pragma once

#include <QMap>
#include <QPixmap>
#include <QPushButton>
#include <QRect>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

// The application's push button, painted in one of seven looks (the button
// type): drawn gradients (0 green, 4 blue-grey), state pictures (1, and 5 with
// a four-frame icon), a three-slice strip (2), a link (3) and eight-frame icon
// buttons (6).
class OVButton : public QPushButton {
    Q_OBJECT
public:
    enum StateIndex { Normal = 0, Hover = 1, Pressed = 2, Checked = 3, Disabled = 4 };

    explicit OVButton(QWidget* parent = nullptr);
    ~OVButton() override;

    void setButtonType(int type);
    int buttonType() const { return m_buttonType; }
    // Cuts a three-frame picture into the normal, hover and pressed pictures.
    void setPicture(const QString& path);
    void setStatePicture(int state, const QString& path, const QRect& source = QRect());
    void setStripPicture(const QString& path);
    QString stripPicture() const { return m_stripPath; }
    void setIconPixmap(const QString& path);
    void setPicturePlacement(int mode, int x = 0, int y = 0);
    void setFocusAsHover(bool on) { m_focusAsHover = on; }
    void setAutoSize(bool on);
    void setBoldOnCheck(bool on);
    void setFadeEnabled(bool on, const QBrush& mask = QBrush());
    void setLinkHoverLook(bool on) { m_linkHover = on; }

    // The state index the button paints now, and the picture it paints for
    // a state (after the fall-backs); a null pixmap draws nothing.
    int currentStateIndex() const;
    QPixmap statePixmap(int state) const;
    // The frame of the eight-frame icon strip a type 6 button shows.
    int iconFrameIndex() const;

    void setVisible(bool visible) override;

signals:
    void buttonResized();
    void mouseEnter();
    void mouseLeave();

public slots:
    void resetSize(bool checked);
    void resetSize() { resetSize(true); }
    void resetFont(bool bold);
    void resetFont() { resetFont(true); }
    void finishEffect();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct StateEntry {
        QPixmap picture;
        QString path;
        QRect source;
    };

    QPixmap rawStatePixmap(int state) const;
    QPoint placePicture(const QRect& r, const QSize& picture) const;
    void paintGradient(QPainter& p, const class QStyleOptionButton& opt);
    void paintOutline(QPainter& p, const QRect& body, const QColor& color);
    void paintStyleCaption(QPainter& p, const QStyleOptionButton& opt);
    void animateOpacity(qreal from, qreal to);

    QString m_stripPath;
    QPixmap* m_icon = nullptr;
    QMap<int, StateEntry> m_states;
    int m_buttonType = 4;
    bool m_focusAsHover = false;
    bool m_autoSize = false;
    bool m_boldOnCheck = false;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QPropertyAnimation* m_animation = nullptr;
    bool m_visible = true;
    int m_placement = 4;
    int m_placeX = 0;
    int m_placeY = 0;
    bool m_linkHover = true;
};
