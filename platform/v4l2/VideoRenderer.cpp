/*
 * Takes RGB pictures from a filter graph and paints them in a Qt widget. The pin checks the
 * format, turns a sample into a QImage that owns its pixels and passes it to the renderer's
 * show(), which counts it and posts it to the widget's thread. The widget keeps the newest picture
 * for repainting. It is made when a window call first comes on the GUI thread; until then pictures
 * are counted and dropped.
 */
#include "platform/v4l2/VideoRenderer.h"

#include "platform/dshow/ICaptureGraphBuilder2.h"

#include <QApplication>
#include <QPainter>
#include <QThread>
#include <QWidget>

#include <cstring>

namespace ov::v4l2 {

namespace {

// Paints the newest picture scaled to its size.
class PictureWidget final : public QWidget {
public:
    explicit PictureWidget(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName("VideoRender");
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setPicture(QImage picture)
    {
        picture_ = std::move(picture);
        update();
    }
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (picture_.isNull())
            painter.fillRect(rect(), Qt::black);
        else
            painter.drawImage(rect(), picture_);
    }

private:
    QImage picture_;
};

const VIDEOINFOHEADER* videoInfo(const AM_MEDIA_TYPE& type)
{
    // The size test comes before the cast, since a format block shorter than the header would be
    // read past its end.
    if (type.majortype != MEDIATYPE_Video || type.formattype != FORMAT_VideoInfo || !type.pbFormat
        || type.cbFormat < sizeof(VIDEOINFOHEADER))
        return nullptr;
    return reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
}

bool onGuiThread()
{
    return qApp && QThread::currentThread() == qApp->thread();
}

} // namespace

VideoRendererPin::VideoRendererPin(VideoRenderer* filter, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin("video renderer input", filter, lock, phr, u"Input")
    , owner_(filter)
{
}

HRESULT VideoRendererPin::CheckMediaType(const CMediaType* type)
{
    const VIDEOINFOHEADER* vih = videoInfo(*type);
    // A negative height marks a top-down picture and passes; only zero is refused.
    if (!vih || vih->bmiHeader.biWidth <= 0 || vih->bmiHeader.biHeight == 0)
        return E_INVALIDARG;
    return type->subtype == MEDIASUBTYPE_RGB32 || type->subtype == MEDIASUBTYPE_RGB24 ? S_OK : E_INVALIDARG;
}

HRESULT VideoRendererPin::Receive(IMediaSample* sample)
{
    const HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK)
        return hr;
    const VIDEOINFOHEADER* vih = videoInfo(m_mt);
    BYTE* p = nullptr;
    // A sample without usable memory is skipped with S_OK, so one bad picture does not stop the
    // stream.
    if (!vih || FAILED(sample->GetPointer(&p)) || !p)
        return S_OK;
    const int w = vih->bmiHeader.biWidth;
    const int h = std::abs(vih->bmiHeader.biHeight);
    const bool rgb32 = m_mt.subtype == MEDIASUBTYPE_RGB32;
    // Rows are padded to four bytes: a 24-bit picture 3 pixels wide has 72 bits, and (72 + 31) /
    // 32 * 4 gives 12 bytes a row for 9 bytes of pixels.
    const int stride = ((w * (rgb32 ? 32 : 24) + 31) / 32) * 4;
    if (sample->GetActualDataLength() < stride * h)
        return S_OK;
    // This image only borrows the sample's memory, so the flip or copy below must make its own
    // pixels before Receive returns and the buffer can be reused.
    QImage view(p, w, h, stride, rgb32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
    // Positive heights are bottom-up DIB rows.
    QImage picture = vih->bmiHeader.biHeight > 0 ? view.mirrored(false, true) : view.copy();
    if (!rgb32)
        picture = picture.rgbSwapped();
    owner_->show(std::move(picture));
    return S_OK;
}

VideoRenderer::VideoRenderer()
    : CBaseFilter("Video Renderer", nullptr, &lock_, CLSID_VideoRenderer)
{
    HRESULT hr = S_OK;
    pin_ = std::make_unique<VideoRendererPin>(this, &lock_, &hr);
}

VideoRenderer::~VideoRenderer()
{
    // The last release may come from another thread, so deletion is left to the widget's own event
    // loop. The QPointer is already null if the owner window destroyed the widget.
    if (window_)
        window_->deleteLater();
}

HRESULT VideoRenderer::create(IUnknown* outer, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* renderer = new VideoRenderer();
    // Holds the object during the query: on success the caller's reference remains, on failure the
    // release below destroys it.
    renderer->NonDelegatingAddRef();
    const HRESULT hr = renderer->NonDelegatingQueryInterface(iid, ppv);
    renderer->NonDelegatingRelease();
    return hr;
}

HRESULT VideoRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IVideoWindow)
        return GetInterface(static_cast<IVideoWindow*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* VideoRenderer::GetPin(int n)
{
    return n == 0 ? pin_.get() : nullptr;
}

void VideoRenderer::show(QImage picture)
{
    ++frames_;
    QPointer<QWidget> target = window_;
    if (!target)
        return;
    QMetaObject::invokeMethod(
        target.data(),
        [target, picture = std::move(picture)]() mutable {
            // The widget may have been destroyed while the call was queued.
            if (target)
                static_cast<PictureWidget*>(target.data())->setPicture(std::move(picture));
        },
        Qt::QueuedConnection);
}

// The window exists only on the GUI thread of a Qt application.
QWidget* VideoRenderer::window()
{
    if (!window_ && onGuiThread())
        window_ = new PictureWidget(static_cast<QWidget*>(owner_));
    return window_;
}

HRESULT VideoRenderer::put_Owner(HWND owner)
{
    owner_ = owner;
    if (QWidget* w = window()) {
        // setParent() hides a widget, so the last state given to put_Visible is put back after it.
        const bool wasVisible = visible_;
        w->setParent(static_cast<QWidget*>(owner));
        w->setVisible(wasVisible);
    }
    return S_OK;
}

HRESULT VideoRenderer::get_Owner(HWND* owner)
{
    if (!owner)
        return E_POINTER;
    *owner = owner_;
    return S_OK;
}

HRESULT VideoRenderer::put_Left(long left)
{
    if (QWidget* w = window())
        w->move(static_cast<int>(left), w->y());
    return S_OK;
}

HRESULT VideoRenderer::put_Top(long top)
{
    if (QWidget* w = window())
        w->move(w->x(), static_cast<int>(top));
    return S_OK;
}

HRESULT VideoRenderer::put_Width(long width)
{
    if (QWidget* w = window())
        w->resize(static_cast<int>(width), w->height());
    return S_OK;
}

HRESULT VideoRenderer::put_Height(long height)
{
    if (QWidget* w = window())
        w->resize(w->width(), static_cast<int>(height));
    return S_OK;
}

HRESULT VideoRenderer::put_Visible(long visible)
{
    // Kept even when there is no window yet, so put_Owner can apply it later.
    visible_ = visible != 0;
    if (QWidget* w = window())
        w->setVisible(visible_);
    return S_OK;
}

// Answers -1 for visible, the automation form of true, while put_Visible takes any nonzero value.
HRESULT VideoRenderer::get_Visible(long* visible)
{
    if (!visible)
        return E_POINTER;
    *visible = visible_ ? -1 : 0;
    return S_OK;
}

HRESULT VideoRenderer::put_WindowStyle(long)
{
    return S_OK; // a child widget is always a clipped child window
}

} // namespace ov::v4l2
