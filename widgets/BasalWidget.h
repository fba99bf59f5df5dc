#pragma once

#include "widgets/BasalHitTest.h"

#include <QRect>
#include <QWidget>

class QPixmap;
class TitleBar;

// The base of every top-level window: frameless, optionally translucent,
// yet dragged by its caption area, resized at its borders, maximised within
// the screen's work area, restored, minimised and closed like a framed one.
class BasalWidget : public QWidget {
    Q_OBJECT
public:
    explicit BasalWidget(QWidget* parent = nullptr, bool opaque = false);
    ~BasalWidget() override;

    void setTitle(const QString& text);
    void setMinButtonVisible(bool visible);
    void setBackgroundPicture(const QString& path);
    void showWindow();
    static bool openUrl(const QString& url);

    TitleBar* titleBar() const { return m_titleBar; }
    // What a press at `pos` (widget coordinates) does; see BasalHit.
    BasalHit::Code hitTest(const QPoint& pos) const;

    virtual void paintDecoration(QPainter* painter);
    virtual void closeAllPopups();
    virtual void onEscapeKey();

public slots:
    void setMaximumState();
    void setNomalState();
    virtual void clickedClosed();
    virtual void clickedMinized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // State that derived windows set in their constructors.
    bool m_dblClickMaximise = false;
    bool m_resizable = true;
    bool m_hitTesting = true;
    bool m_repaintOnResize = true;
    QRect m_clientRect;
    TitleBar* m_titleBar = nullptr;
    bool m_raiseTitleBar = true;
    QRect m_normalGeometry;
    bool m_escEnabled = false;
    QPixmap* m_background = nullptr;
    bool m_captionMode = false;
    bool m_stripExclusion = false;
    bool m_fixedTitleBar = false;
    bool m_fullWidthTitleBar = false;
    // The background has a title strip at its top (the pictures of kind
    // "window" and "titled": 32 pixels): the title bar lies on it, so that
    // its text and buttons stand on the strip, not across its lower edge.
    bool m_titleOnStrip = false;

private:
    BasalHit::Code childHit(const QPoint& pos) const;
    void beginDrag(BasalHit::Code zone, const QPoint& global);
    void startDueDrag();
    void restoreForDrag(const QPoint& global);
    void fitToWorkArea();
    bool mouseFilter(QEvent* event);

    // A press on a caption or border: the drag it may become starts only
    // once the pointer has moved some way with the button held; a click
    // starts none.
    BasalHit::Code m_pressZone = BasalHit::Nowhere;
    QPoint m_pressGlobal;
    QPoint m_lastGlobal;
    bool m_dragDue = false;
    BasalHit::Code m_dragZone = BasalHit::Nowhere;
    QPoint m_dragStartGlobal;
    QRect m_dragStartGeometry;
    QRect m_geometryBeforeMaximise; // restored by hand where no window manager does it
    bool m_filterInstalled = false;
};
