/*
 * Paints the preview and lets the user move and resize the inset and the stickers on it by mouse
 * and wheel. Frames arrive through showFrame or setImage and are painted at once, while paintEvent
 * adds outlines from the same m_inset and m_pendants that the mouse handlers change. Both are kept
 * in reference units and converted to output pixels on the way out: the inset goes to the engine
 * through setPipInfo, a sticker out by eMovePendant. A sticker not yet moved or resized also has
 * its pixel rectangle in m_pixelSized. setVertical, setLayoutChanged and setCaptureSize only store
 * values, so they belong before the setVideoSize that acts on them.
 */
#include "ui/mainscreen/WidgetVideo.h"

#include "src/base/CallbackImg.h"
#include "widgets/ChannelMicroSlider.h"

#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <QWheelEvent>

namespace {

constexpr int kTipHideMs = 4000;

QString defaultPicturePath(bool vertical)
{
    return vertical ? QStringLiteral(":/Resources/mainui_image/video_default_ver.png")
                    : QStringLiteral(":/Resources/mainui_image/video_default.png");
}

} // namespace

WidgetVideo::WidgetVideo(QWidget* parent)
    : QWidget(parent)
    , m_engine(PreviewEngineLink::fromHolder())
{
    loadDefaultPicture();

    m_tipLabel = new QLabel(this);
    m_tipLabel->setObjectName(QStringLiteral("tipLabel"));
    m_tipLabel->resize(600, 60);
    m_tipLabel->setAlignment(Qt::AlignCenter);
    // Markup characters in a message or a file name are shown as they are, not interpreted.
    m_tipLabel->setTextFormat(Qt::PlainText);
    // Presses and wheel turns on the tip go to the picture beneath it, so a sticker under it can
    // still be grabbed.
    m_tipLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tipLabel->setStyleSheet(
        QStringLiteral("color: rgb(255, 255, 255); background-color: rgba(0, 0, 0, 170); border-radius: 6px;"));
    m_tipLabel->hide();
    m_tipTimer = new QTimer(this);
    m_tipTimer->setSingleShot(true);
    m_tipTimer->setInterval(kTipHideMs);
    connect(m_tipTimer, &QTimer::timeout, m_tipLabel, &QLabel::hide);

    m_mediaSlider = new ChannelMicroSlider(this);
    m_mediaSlider->setRange(0, 100);
    m_mediaSlider->hide();
    connect(m_mediaSlider, &ChannelMicroSlider::iconStateChange, this, &WidgetVideo::iconStateChange);
    connect(m_mediaSlider, &ChannelMicroSlider::sliderValueChanged, this, &WidgetVideo::sliderValueChanged);
    m_micSlider = new ChannelMicroSlider(this);
    m_micSlider->setRange(0, 100);
    m_micSlider->hide();
    connect(m_micSlider, &ChannelMicroSlider::iconStateChange, this, &WidgetVideo::iconMicStateChange);
    connect(m_micSlider, &ChannelMicroSlider::sliderValueChanged, this, &WidgetVideo::sliderMicValueChanged);

    // Black shows wherever a picture leaves the widget uncovered; a child widget paints this brush
    // only with autoFillBackground on.
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::black));
    setPalette(pal);
    setAutoFillBackground(true);
}

WidgetVideo::~WidgetVideo() = default;

void WidgetVideo::loadDefaultPicture()
{
    // Stored upright; kept bottom-up like the frames and drawn unflipped.
    m_defaultPicture = QImage(defaultPicturePath(m_geometry.vertical())).mirrored(false, true);
}

// A reference width or height of zero or less makes paintLive use the frame's own.
void WidgetVideo::setImage(const QImage& image, int referenceWidth, int referenceHeight)
{
    m_frame = image.copy();
    m_referenceWidth = referenceWidth;
    m_referenceHeight = referenceHeight;
    // repaint draws before it returns, where update would queue and could merge frames, so this
    // has to run on the GUI thread. A hidden widget only keeps the frame.
    if (isVisible())
        repaint();
}

void WidgetVideo::showFrame(const CallbackImg& frame)
{
    // At four bytes a pixel a 640 x 480 frame needs 1228800. QImage does not check the buffer it
    // wraps, so a shorter one would be read past its end; the factors are widened first to keep
    // the product out of int.
    if (frame.previewWidth <= 0 || frame.previewHeight <= 0
        || frame.pixels.size() < std::size_t(frame.previewWidth) * std::size_t(frame.previewHeight) * 4)
        return;
    // Wraps the frame's pixels; setImage copies them before this returns.
    const QImage wrapped(reinterpret_cast<const uchar*>(frame.pixels.data()), frame.previewWidth, frame.previewHeight,
        QImage::Format_ARGB32);
    setImage(wrapped);
}

void WidgetVideo::setVideoSize(int outputWidth, int outputHeight)
{
    // Has to come first: the conversions below use the scale factors it computes.
    m_geometry.setOutputSize(outputWidth, outputHeight);
    // Stickers the user has not moved or resized yet keep their pixel size
    // whatever the output size becomes (the program starts at a default size
    // and follows the camera client's format later).
    for (PendantMoveInfo& p : m_pendants) {
        const auto pixels = m_pixelSized.constFind(p.name);
        if (pixels == m_pixelSized.constEnd())
            continue;
        const QRect r = m_geometry.newSticker(*pixels);
        p = PendantMoveInfo {p.name, r.x(), r.y(), r.width(), r.height()};
    }
    // The flag serves one call. A later output size without a new layout change takes the other
    // branch and only moves stickers onto the picture.
    if (m_layoutChanged) {
        m_layoutChanged = false;
        for (PendantMoveInfo& p : m_pendants) {
            // Only the position is stored, the reference width and height stay. The signal carries
            // the geometry's separate rectangle, or the exact pixel rectangle if the sticker was
            // never moved or resized.
            const PreviewGeometry::Replaced placed
                = m_geometry.replaceAfterLayoutChange(QRect(p.x, p.y, p.width, p.height));
            p.x = placed.stored.x();
            p.y = placed.stored.y();
            PendantMoveInfo signalled {p.name, placed.signalled.x(), placed.signalled.y(), placed.signalled.width(),
                placed.signalled.height()};
            if (const auto pixels = m_pixelSized.constFind(p.name); pixels != m_pixelSized.constEnd())
                signalled = PendantMoveInfo {p.name, pixels->x(), pixels->y(), pixels->width(), pixels->height()};
            emit eMovePendant(signalled);
        }
    } else {
        for (PendantMoveInfo& p : m_pendants) {
            const QRect kept = m_geometry.keepOnPicture(QRect(p.x, p.y, p.width, p.height));
            p.x = kept.x();
            p.y = kept.y();
        }
        // Runs after the positions are corrected, so the signals carry the final places. A
        // pixel-sized sticker is signalled from its stored rectangle, because converting back from
        // whole reference units could round it to another size.
        for (const PendantMoveInfo& p : m_pendants) {
            const auto pixels = m_pixelSized.constFind(p.name);
            if (pixels != m_pixelSized.constEnd())
                emit eMovePendant(
                    PendantMoveInfo {p.name, pixels->x(), pixels->y(), pixels->width(), pixels->height()});
            else
                emitPendant(p.name, QRect(p.x, p.y, p.width, p.height));
        }
    }
    // An engine link without captureIsInset counts as having no capture inset and gets the default
    // one.
    if (m_engine.captureIsInset && m_engine.captureIsInset())
        placeCaptureInset();
    else
        placeDefaultInset();
}

// Changes the kept inset and the engine's together: m_inset stays in reference units, the engine
// gets output pixels. Without a setPipInfo callback only m_inset changes.
void WidgetVideo::commitInset(const QRect& inset)
{
    m_inset = inset;
    if (m_engine.setPipInfo) {
        const QRect out = m_geometry.toOutput(inset);
        m_engine.setPipInfo(PipInfo {out.x(), out.y(), out.width(), out.height()});
    }
}

void WidgetVideo::placeDefaultInset()
{
    // Before an output size is known toOutput yields zeros, and the engine would be given an empty
    // inset. setVideoSize places the inset once there is a size.
    if (!insetActive() || !m_geometry.hasOutputSize())
        return;
    commitInset(m_geometry.defaultInset());
}

void WidgetVideo::placeCaptureInset()
{
    if (!insetActive() || !m_geometry.hasOutputSize())
        return;
    commitInset(m_geometry.captureInset(m_captureWidth, m_captureHeight));
}

// Stores the rectangle, in reference units, without telling the engine; commitInset does both.
void WidgetVideo::setInset(int x, int y, int width, int height)
{
    m_inset = QRect(x, y, width, height);
}

// Nothing is moved or reloaded here. Stickers and inset follow at the next setVideoSize, the
// default picture at the next resize.
void WidgetVideo::setVertical(bool vertical)
{
    m_geometry.setVertical(vertical);
}

// A false is ignored, so it cannot cancel a change that is still waiting; setVideoSize alone
// clears the flag.
void WidgetVideo::setLayoutChanged(bool changed)
{
    if (changed)
        m_layoutChanged = true;
}

void WidgetVideo::setCaptureSize(int width, int height)
{
    // A zero side leaves the earlier size in force. -1 x -1 passes, as captureInset turns it into
    // a square.
    if (width == 0 || height == 0)
        return;
    m_captureWidth = width;
    m_captureHeight = height;
}

void WidgetVideo::showTip(const QString& text, const QString& detail)
{
    // As wide as the design's 600 pixels where the picture allows.
    m_tipLabel->resize(qMin(600, width() - 20), m_tipLabel->height());
    // Eliding in the middle keeps both ends of a long detail readable. In a widget 400 pixels wide
    // the label gets 380 and the detail 360, which leaves 10 on each side.
    const QString shortened
        = QFontMetrics(m_tipLabel->font()).elidedText(detail, Qt::ElideMiddle, m_tipLabel->width() - 20);
    m_tipLabel->setText(detail.isEmpty() ? text : text + QLatin1Char('\n') + shortened);
    m_tipLabel->move((width() - m_tipLabel->width()) / 2, height() / 4);
    m_tipLabel->raise();
    m_tipLabel->show();
    // Starting a running timer begins its 4000 ms anew, so a second tip is not hidden by the first
    // one's timeout.
    m_tipTimer->start();
}

void WidgetVideo::emitPendant(const QString& name, const QRect& reference)
{
    const QRect out = m_geometry.toOutput(reference);
    emit eMovePendant(PendantMoveInfo {name, out.x(), out.y(), out.width(), out.height()});
}

// Searches from the end, so of two entries with the same name the later one is found. loadPendants
// can append such duplicates, addPendant cannot.
int WidgetVideo::pendantIndex(const QString& name) const
{
    for (int i = m_pendants.size() - 1; i >= 0; --i)
        if (m_pendants[i].name == name)
            return i;
    return -1;
}

// Where stickers overlap, the one added last wins; press, wheel and cursor all ask here and so
// agree on the same sticker. The point is compared with reference rectangles unchanged, which fits
// while one widget pixel is one reference unit.
int WidgetVideo::topmostPendantAt(const QPoint& p) const
{
    for (int i = m_pendants.size() - 1; i >= 0; --i) {
        const PendantMoveInfo& s = m_pendants[i];
        if (QRect(s.x, s.y, s.width, s.height).contains(p))
            return i;
    }
    return -1;
}

void WidgetVideo::addPendant(const PendantMoveInfo& info)
{
    // A sticker already listed keeps its present place and size.
    if (pendantIndex(info.name) >= 0)
        return;
    appendPendant(info);
}

// Keeps the pixel rectangle beside the converted one. A sticker added before the output size is
// known is thus placed properly later, when setVideoSize converts it again.
void WidgetVideo::appendPendant(const PendantMoveInfo& inOutputPixels)
{
    const QRect pixels(inOutputPixels.x, inOutputPixels.y, inOutputPixels.width, inOutputPixels.height);
    m_pixelSized.insert(inOutputPixels.name, pixels);
    const QRect r = m_geometry.newSticker(pixels);
    m_pendants.append(PendantMoveInfo {inOutputPixels.name, r.x(), r.y(), r.width(), r.height()});
}

void WidgetVideo::removePendant(const QString& name)
{
    for (int i = 0; i < m_pendants.size(); ++i) {
        if (m_pendants[i].name == name) {
            m_pendants.remove(i);
            m_pixelSized.remove(name);
            return;
        }
    }
}

void WidgetVideo::loadPendants(const std::list<UsedFilterEntry>& applied)
{
    // An empty list leaves the present stickers alone; any other replaces them, even one that
    // holds no checked sticker.
    if (!applied.empty()) {
        m_pendants.clear();
        m_pixelSized.clear();
    }
    constexpr int kSticker = 7;
    for (const UsedFilterEntry& entry : applied) {
        if (entry.EffectType != kSticker || !entry.EffectChecked)
            continue;
        const QImage picture(entry.path);
        // The saved size is only the fallback for a picture that cannot be read. A readable 300 x
        // 200 picture gives the pixel rectangle 0, 0, 300, 200.
        const QSize size = picture.isNull() ? QSize(entry.width, entry.height) : picture.size();
        // The picture's size is in output pixels, as for a sticker the user
        // adds: the restored one comes back at the size it had then.
        appendPendant(PendantMoveInfo {entry.path, 0, 0, size.width(), size.height()});
    }
}

QImage WidgetVideo::currentPicture() const
{
    if (m_frame.isNull())
        return m_defaultPicture.copy();
    return m_frame.mirrored(false, true);
}

// Scales the picture held now, so shrinking and then enlarging it loses detail. A resize of the
// widget loads it afresh.
void WidgetVideo::scaleDefaultPicture(const QSize& size)
{
    m_defaultPicture = m_defaultPicture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// ---- Mouse ----

void WidgetVideo::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    emit eMusicTrackHide();
    if (m_poppedOut)
        return;
    const QPoint p = event->position().toPoint();
    const QRect onScreen = m_geometry.insetOnScreen(m_inset);
    // The inset is tested before the stickers and takes the press where they overlap. Its stored y
    // counts from the bottom, hence the on-screen rectangle for the test.
    if (insetActive() && onScreen.contains(p)) {
        m_pressOffset = m_geometry.insetPressOffset(m_inset, p);
        m_insetDrag = true;
        m_dragState = PreviewGeometry::cornerAt(onScreen, p);
        // Has to start out equal to m_inset: the release of a corner stores m_draggedInset, and a
        // press without a move would otherwise bring back an older rectangle.
        m_draggedInset = m_inset;
        return;
    }
    const int index = topmostPendantAt(p);
    if (index < 0)
        return;
    const PendantMoveInfo& s = m_pendants[index];
    m_stickerDrag = true;
    // A press at 130, 90 on a sticker at 100, 50 gives the offset 30, 40. A sticker's y counts
    // from the top like the pointer's, so no conversion is needed.
    m_pressOffset = QPoint(p.x() - s.x, p.y() - s.y);
    // The drag remembers the name and not the index, which shifts when another sticker is removed
    // meanwhile.
    m_pressedName = s.name;
    m_pressedSticker = QRect(s.x, s.y, s.width, s.height);
    // The aspect is fixed at the press, 2.0 for 200 x 100, so rounding during the drag cannot
    // distort it. A height of zero gives 0 instead of a division by zero.
    m_pressedAspect = s.height != 0 ? double(s.width) / s.height : 0;
    m_dragState = PreviewGeometry::cornerAt(m_pressedSticker, p);
}

void WidgetVideo::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (m_poppedOut)
        return;
    // A move has committed its steps already; only a corner drag still has its result waiting in
    // m_draggedInset. It is dropped if the inset is no longer active.
    if (m_dragState != PreviewGeometry::Move && insetActive() && m_insetDrag)
        m_inset = m_draggedInset;
    m_insetDrag = false;
    m_stickerDrag = false;
    m_dragState = PreviewGeometry::Move;
    m_pressedName.clear();
    m_pressedAspect = 0;
    m_pressOffset = QPoint();
    m_resizeOffset = 0;
}

void WidgetVideo::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (m_poppedOut)
        return;
    const QPoint p = event->position().toPoint();
    if (insetActive() && m_insetDrag) {
        if (m_dragState == PreviewGeometry::Move) {
            commitInset(m_geometry.moveInset(m_inset, m_pressOffset, p));
        } else {
            // m_inset still holds the pressed rectangle, and each step is computed from it, so
            // rounding does not add up from event to event. The engine gets the interim rectangle
            // all the same.
            m_draggedInset = m_geometry.resizeInset(m_dragState, m_inset, m_pressOffset, p);
            if (m_engine.setPipInfo) {
                const QRect out = m_geometry.toOutput(m_draggedInset);
                m_engine.setPipInfo(PipInfo {out.x(), out.y(), out.width(), out.height()});
            }
        }
        update();
        return;
    }
    if (m_pressedName.isEmpty())
        return;
    const int index = pendantIndex(m_pressedName);
    // The sticker may have been removed since the press; the rest of the drag then does nothing.
    if (index < 0)
        return;
    PendantMoveInfo& s = m_pendants[index];
    QRect moved;
    if (m_dragState == PreviewGeometry::Move) {
        moved = m_geometry.moveSticker(QRect(s.x, s.y, s.width, s.height), m_pressOffset, p);
    } else {
        m_resizeOffset = (p.y() - m_pressOffset.y()) - m_pressedSticker.y();
        moved = m_geometry.resizeSticker(m_dragState, m_pressedSticker, m_pressedAspect, m_pressOffset, p);
    }
    s.x = moved.x();
    s.y = moved.y();
    s.width = moved.width();
    s.height = moved.height();
    // From here on the reference rectangle counts: a new output size no longer restores the pixel
    // size. The wheel does the same.
    m_pixelSized.remove(s.name);
    emitPendant(s.name, moved);
    update();
}

void WidgetVideo::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The full-screen view opens (and closes) on a double click of the picture.
    QWidget::mouseDoubleClickEvent(event);
    emit eMouseDoubleClick();
}

void WidgetVideo::wheelEvent(QWheelEvent* event)
{
    // A full notch reports 120, and (120 / 8) / 15 is 1. A finer turn of 60 gives 7 / 15, which
    // truncates to 0 steps.
    const int n = PreviewGeometry::wheelSteps(event->angleDelta().y());
    const QPoint p = event->position().toPoint();
    // Accepted even when the pointer is over neither inset nor sticker, so the turn does not pass
    // on to a parent widget.
    event->accept();
    if (insetActive() && m_geometry.insetOnScreen(m_inset).contains(p)) {
        if (const auto candidate = m_geometry.wheelInset(m_inset, n)) {
            commitInset(*candidate);
            // Kept in step, so that a corner held during the turn does not restore the size before
            // it when released.
            m_draggedInset = *candidate;
            update();
        }
        // Returns even when the size was refused, so a turn over the inset does not resize a
        // sticker beneath it.
        return;
    }
    const int index = topmostPendantAt(p);
    if (index < 0)
        return;
    PendantMoveInfo& s = m_pendants[index];
    if (const auto candidate = m_geometry.wheelSticker(QRect(s.x, s.y, s.width, s.height), n)) {
        s.x = candidate->x();
        s.y = candidate->y();
        s.width = candidate->width();
        s.height = candidate->height();
        m_pixelSized.remove(s.name);
        emitPendant(s.name, *candidate);
        update();
    }
}

void WidgetVideo::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    const bool playerExists = m_engine.playerExists && m_engine.playerExists();
    if (playerExists && m_engine.playerRunning && m_engine.playerRunning()) {
        emit eBottomWidgetState(true);
    } else {
        emit eBottomWidgetState(false);
        const bool camera = m_engine.cameraRunning && m_engine.cameraRunning();
        emit eShowRotateButton(camera ? true : m_engine.pipModeNow() != 0);
    }
    // Has to come last, as it overrides the false that the branch above may just have sent.
    if (m_cutout)
        emit eBottomWidgetState(true);
}

void WidgetVideo::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_cutout)
        emit eBottomWidgetState(false);
    if (m_engine.playerRunning && m_engine.playerRunning())
        emit eBottomWidgetState(false);
    // Sent whatever is running, because the source may have changed since the pointer entered.
    emit eShowRotateButton(false);
}

// ---- Painting ----

Qt::CursorShape WidgetVideo::cornerCursor(PreviewGeometry::Corner corner)
{
    switch (corner) {
    // SizeFDiagCursor lies along the falling diagonal, which joins these two corners; the other
    // two lie on the rising one.
    case PreviewGeometry::TopLeft:
    case PreviewGeometry::BottomRight:
        return Qt::SizeFDiagCursor;
    case PreviewGeometry::TopRight:
    case PreviewGeometry::BottomLeft:
        return Qt::SizeBDiagCursor;
    case PreviewGeometry::Move:
        break;
    }
    return Qt::SizeAllCursor;
}

void WidgetVideo::paintFrameOutline(QPainter& painter, const QRect& r)
{
    // drawRect with a one-pixel pen covers one pixel more than the size it is given, hence each -
    // 1. For a rectangle at x 100, 200 wide, x2 is 299 and the right-hand squares span 288 to 299,
    // the 12 pixels cornerAt tests.
    const int s = PreviewGeometry::kCornerSquare;
    const int x2 = r.x() + r.width() - 1;
    const int y2 = r.y() + r.height() - 1;
    painter.drawRect(r.x(), r.y(), r.width() - 1, r.height() - 1);
    painter.drawRect(r.x(), r.y(), s - 1, s - 1);
    painter.drawRect(x2 - s + 1, r.y(), s - 1, s - 1);
    painter.drawRect(r.x(), y2 - s + 1, s - 1, s - 1);
    painter.drawRect(x2 - s + 1, y2 - s + 1, s - 1, s - 1);
}

void WidgetVideo::paintLive(QPainter& painter)
{
    // The frame is first laid on a canvas of the reference size: a 320 x 240 frame with a 640 x
    // 480 reference fills its top-left quarter, and a larger frame is cut at the right and bottom.
    const QSize reference(m_referenceWidth > 0 ? m_referenceWidth : m_frame.width(),
        m_referenceHeight > 0 ? m_referenceHeight : m_frame.height());
    QImage image(reference, QImage::Format_RGB32);
    if (m_frame.size() == reference) {
        image = m_frame.convertToFormat(QImage::Format_RGB32);
    } else {
        // What a smaller frame leaves uncovered stays black.
        image.fill(Qt::black);
        // The painter ends with this block, before image is replaced by its scaled copy.
        QPainter copy(&image);
        copy.drawImage(0, 0, m_frame);
    }
    // The shape is kept and the result starts at the top left: 640 x 480 in a 960 x 600 widget
    // becomes 800 x 600, with 160 black columns on the right.
    if (image.size() != size())
        image = image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(0, 0, image);
}

void WidgetVideo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_frame.isNull()) {
        painter.drawImage(
            width() / 2 - m_defaultPicture.width() / 2, height() / 2 - m_defaultPicture.height() / 2, m_defaultPicture);
        return;
    }
    if (m_engine.mode() != 1) {
        paintLive(painter);
        return;
    }
    painter.save();
    // Turns the y axis over to show the bottom-up frame upright. Widget rows now have negative y:
    // in a widget 480 high, an area 360 high that should begin at 60 is drawn at -420.
    painter.scale(1, -1);
    if (m_frame.size() == size()) {
        painter.drawImage(0, -height(), m_frame);
    } else {
        // A frame made for another size (the full-screen view gets the main
        // preview's) fills the widget, keeping its shape, centred.
        const QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
        const QRect shown(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(shown.x(), -shown.y() - shown.height(), shown.width(), shown.height()), m_frame);
    }
    // The outlines below count y from the top, so the flip must be undone before them.
    painter.restore();

    // Read at each paint and not from mouse events, so outline and cursor follow the pointer with
    // every new frame.
    const QPoint p = mapFromGlobal(QCursor::pos());
    painter.setPen(QPen(QBrush(Qt::red), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    bool overInset = false;
    if (insetActive()) {
        const QRect shown = m_geometry.insetOnScreen(m_dragState != PreviewGeometry::Move ? m_draggedInset : m_inset);
        if (shown.contains(p)) {
            paintFrameOutline(painter, shown);
            setCursor(cornerCursor(PreviewGeometry::cornerAt(shown, p)));
            overInset = true;
        } else {
            setCursor(Qt::ArrowCursor);
        }
    }
    const bool dragging = m_dragState != PreviewGeometry::Move;
    // Stickers are outlined while a corner is held, or on hovering with no sticker held and the
    // pointer off the inset. A sticker moved by its body gets no outline.
    if (!m_engine.anySourceRunning() || !(dragging || (!m_stickerDrag && !overInset)))
        return;
    for (int i = m_pendants.size() - 1; i >= 0; --i) {
        const PendantMoveInfo& s = m_pendants[i];
        const QRect r(s.x, s.y, s.width, s.height);
        // A held corner outlines all the stickers; hovering outlines those under the pointer,
        // though the cursor below follows only the topmost.
        if (dragging) {
            paintFrameOutline(painter, r);
            setCursor(cornerCursor(m_dragState));
        } else if (r.contains(p)) {
            paintFrameOutline(painter, r);
        }
    }
    if (!dragging) {
        const int top = topmostPendantAt(p);
        if (top < 0) {
            setCursor(Qt::ArrowCursor);
        } else {
            const PendantMoveInfo& s = m_pendants[top];
            setCursor(cornerCursor(PreviewGeometry::cornerAt(QRect(s.x, s.y, s.width, s.height), p)));
        }
    }
}

void WidgetVideo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    loadDefaultPicture();
    // Only centres the tip again; its width is fitted to the widget at the next showTip.
    m_tipLabel->move((width() - m_tipLabel->width()) / 2, height() / 4);
}
