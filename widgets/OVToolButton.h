#pragma once

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

// A tool button with its own flat background, hover and pressed overlays,
// optionally split into a button part and an arrow part at its right end
// with separate signals and a popup below the arrow.
class OVToolButton : public QToolButton {
    Q_OBJECT
public:
    OVToolButton(QWidget* parent = nullptr, const QString& text = QString());
    OVToolButton(QWidget* parent, const QIcon& icon, const QString& text);

    void setButtonKind(int hoverStyle) { m_hoverStyle = hoverStyle; }
    void setArrowKind(int pressedStyle) { m_pressedStyle = pressedStyle; }
    void setPictureKind(int backgroundStyle) { m_backgroundStyle = backgroundStyle; }
    void setOverlayRadius(int radius) { m_radius = radius; }
    void setArrowPart(bool on);
    bool arrowPart() const { return m_arrowPart; }
    void setPopup(QWidget* popup);
    void setArrowPicture(const QPixmap& picture);
    void setArrowPicture(const QString& path);
    QPixmap arrowPicture() const { return m_arrowPicture; }
    void setHoverCursor(const QCursor& cursor) { m_hoverCursor = cursor; }
    void setStyleDrawnParts(bool on) { m_styleDrawnParts = on; }
    void setStyleDrawn(bool on) { m_styleDrawn = on; }
    void setImages(const QImage& image, const QImage& disabledImage);
    bool arrowChecked() const { return m_arrowChecked; }
    bool buttonChecked() const { return m_buttonChecked; }
    void setArrowChecked(bool on) { m_arrowChecked = on; }
    void setButtonChecked(bool on) { m_buttonChecked = on; }
    // Columns x2 - arrow width .. x2 - 1, full height.
    QRect arrowRect() const;
    // Where the popup goes for a button at global top-left `global` of size
    // `button`, a popup of size hint `popup` with left margin `margin`, on a
    // screen whose available area is `screen`.
    static QPoint popupPosition(
        const QRect& screen, const QPoint& global, const QSize& button, int arrowWidth, const QSize& popup, int margin);

    QSize sizeHint() const override;

signals:
    void clickedArrow();
    void clickedButton();

public slots:
    void setButtonUnchecked();
    void setArrowUnchecked();
    void showToolButtonMenu();
    void menuHide();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setUp(const QString& text);
    void paintBackground(QPainter& p, const QRect& r);
    void paintPressedOverlay(QPainter& p, const QRect& r, bool arrowChecked);
    void paintHoverOverlay(QPainter& p, const QRect& r, bool overArrow);
    void paintBorder(QPainter& p, const QRect& r, bool overArrow);
    void paintLabels(QPainter& p, const class QStyleOptionToolButton& opt, bool overArrow);
    void paintImage(QPainter& p, const QStyleOptionToolButton& opt);

    bool m_arrowPart = false;
    bool m_styleDrawnParts = false;
    int m_arrowWidth = 20;
    int m_hoverStyle = 3;
    int m_pressedStyle = 3;
    int m_backgroundStyle = 0;
    int m_radius = 1;
    bool m_arrowPressed = false;
    bool m_buttonPressed = false;
    bool m_arrowChecked = false;
    bool m_buttonChecked = false;
    QPixmap m_arrowPicture;
    bool m_styleDrawn = false;
    QCursor m_hoverCursor;
    QCursor m_savedCursor;
    QPointer<QWidget> m_popup;
    bool m_popupConnected = false;
    QImage m_image;
    QImage m_disabledImage;
};
