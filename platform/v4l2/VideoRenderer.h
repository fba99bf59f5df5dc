#pragma once

#include "platform/dshow/CBaseFilter.h"
#include "platform/dshow/CBaseInputPin.h"
#include "platform/dshow/IVideoWindow.h"

#include <QImage>
#include <QPointer>

#include <atomic>
#include <memory>
#include <mutex>

class QWidget;

namespace ov::v4l2 {

class VideoRenderer;

class VideoRendererPin final : public CBaseInputPin {
public:
    VideoRendererPin(VideoRenderer* filter, CCritSec* lock, HRESULT* phr);
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT Receive(IMediaSample* sample) override;

private:
    VideoRenderer* owner_;
};

// The video renderer: shows 32- or 24-bit RGB pictures in a Qt widget named
// "VideoRender", which becomes a child of the owner window. Pictures arrive
// on the streaming thread and are painted on the GUI thread.
class VideoRenderer final : public CBaseFilter, public IVideoWindow {
public:
    static HRESULT create(IUnknown* outer, REFIID iid, void** ppv);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;

    HRESULT put_Owner(HWND owner) override;
    HRESULT get_Owner(HWND* owner) override;
    HRESULT put_Left(long left) override;
    HRESULT put_Top(long top) override;
    HRESULT put_Width(long width) override;
    HRESULT put_Height(long height) override;
    HRESULT put_Visible(long visible) override;
    HRESULT get_Visible(long* visible) override;
    HRESULT put_WindowStyle(long style) override;

    std::uint64_t framesRendered() const { return frames_; }

private:
    friend class VideoRendererPin;
    VideoRenderer();
    ~VideoRenderer() override;
    void show(QImage picture);
    QWidget* window();

    CCritSec lock_;
    std::unique_ptr<VideoRendererPin> pin_;
    HWND owner_ = nullptr;
    QPointer<QWidget> window_;
    bool visible_ = false;
    std::atomic<std::uint64_t> frames_ {0};
};

} // namespace ov::v4l2
