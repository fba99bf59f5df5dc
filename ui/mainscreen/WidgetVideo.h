#pragma once

#include "ui/effects/store/PendantMoveInfo.h"
#include "ui/effects/store/UsedFilterEntry.h"
#include "ui/mainscreen/PreviewEngineLink.h"
#include "ui/mainscreen/PreviewGeometry.h"

#include <QImage>
#include <QRect>
#include <QHash>
#include <QString>
#include <QVector>
#include <QWidget>

#include <list>

class ChannelMicroSlider;
class QLabel;
class QTimer;
struct CallbackImg;

// The preview: paints the last composed frame (rows bottom-up) or a default
// picture, and in camera mode lets the user drag, resize and wheel the
// picture-in-picture inset and the stickers on top of it. Inset changes go
// to the pipeline at once; sticker changes are announced with eMovePendant.
class WidgetVideo : public QWidget {
    Q_OBJECT
public:
    explicit WidgetVideo(QWidget* parent = nullptr);
    ~WidgetVideo() override;

    // The engine seen through a few calls; the engine holder's by default.
    void setEngineLink(const PreviewEngineLink& link) { m_engine = link; }

    // The size the screen's pictures and frames are measured in, whatever
    // size the preview itself has.
    static constexpr int kReferenceWidth = 640;
    static constexpr int kReferenceHeight = 480;

    void setImage(const QImage& image, int referenceWidth = kReferenceWidth, int referenceHeight = kReferenceHeight);
    // A preview frame of the pipeline; one whose pixels do not fill its size
    // is skipped.
    void showFrame(const CallbackImg& frame);
    void setVideoSize(int outputWidth, int outputHeight);
    void addPendant(const PendantMoveInfo& info);
    void removePendant(const QString& name);
    void loadPendants(const std::list<UsedFilterEntry>& applied);
    QImage currentPicture() const;
    void scaleDefaultPicture(const QSize& size);
    void placeDefaultInset();
    void placeCaptureInset();
    void setInset(int x, int y, int width, int height);
    void setVertical(bool vertical);
    void setLayoutChanged(bool changed);
    void setCutoutFlag(bool on) { m_cutout = on; }
    void setPoppedOut(bool on) { m_poppedOut = on; }
    void setCaptureSize(int width, int height);
    // A short notice over the picture, hidden again after four seconds: a
    // line of text and a detail (a file's path) shortened in its middle to
    // fit.
    void showTip(const QString& text, const QString& detail);
    QLabel* tipLabel() const { return m_tipLabel; }

    // Read back by the screen and by tests.
    QRect inset() const { return m_inset; }
    QRect draggedInset() const { return m_draggedInset; }
    const QVector<PendantMoveInfo>& pendants() const { return m_pendants; }
    const PreviewGeometry& geometryState() const { return m_geometry; }
    bool isVertical() const { return m_geometry.vertical(); }
    bool hasFrame() const { return !m_frame.isNull(); }
    QSize captureSize() const { return QSize(m_captureWidth, m_captureHeight); }

signals:
    void eMouseDoubleClick();
    void eBottomWidgetState(bool show);
    void iconStateChange(bool muted);
    void sliderValueChanged(int value);
    void iconMicStateChange(bool muted);
    void sliderMicValueChanged(int value);
    void eMusicTrackHide();
    void eShowRotateButton(bool show);
    void eMovePendant(PendantMoveInfo info);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadDefaultPicture();
    void commitInset(const QRect& inset);
    void emitPendant(const QString& name, const QRect& reference);
    int pendantIndex(const QString& name) const;
    int topmostPendantAt(const QPoint& p) const;
    bool insetActive() const { return m_engine.pipModeNow() == 1; }
    void paintLive(QPainter& painter);
    void appendPendant(const PendantMoveInfo& inOutputPixels);
    void paintFrameOutline(QPainter& painter, const QRect& r);
    static Qt::CursorShape cornerCursor(PreviewGeometry::Corner corner);

    QImage m_frame;
    QImage m_defaultPicture;
    QLabel* m_tipLabel = nullptr;
    QTimer* m_tipTimer = nullptr;
    ChannelMicroSlider* m_mediaSlider = nullptr;
    int m_referenceWidth = -1;
    int m_referenceHeight = -1;
    QVector<PendantMoveInfo> m_pendants; // reference units, y from the top; later entries on top
    // Output-pixel rectangles of the stickers the user has not moved or
    // resized yet: they keep that size when the output size changes.
    QHash<QString, QRect> m_pixelSized;
    QString m_pressedName;
    double m_pressedAspect = 0;
    bool m_stickerDrag = false;
    bool m_insetDrag = false;
    PreviewGeometry::Corner m_dragState = PreviewGeometry::Move;
    QRect m_pressedSticker;
    int m_resizeOffset = 0;
    QPoint m_pressOffset;
    bool m_layoutChanged = false;
    bool m_cutout = false;
    QRect m_inset; // reference units, y from the bottom edge
    QRect m_draggedInset; // the inset while a corner is dragged
    ChannelMicroSlider* m_micSlider = nullptr;
    int m_captureWidth = -1;
    int m_captureHeight = -1;
    bool m_poppedOut = false;
    PreviewGeometry m_geometry;
    PreviewEngineLink m_engine;
};
