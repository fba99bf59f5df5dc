#pragma once

#include "platform/v4l2/CameraControlMap.h"
#include "platform/dshow/CSource.h"
#include "platform/dshow/CSourceStream.h"
#include "platform/v4l2/FrameConverter.h"
#include "platform/dshow/IAMCameraInterfaces.h"
#include "platform/dshow/IAMStreamConfig.h"
#include "platform/dshow/CCapturePinPropertySet.h"
#include "platform/v4l2/V4l2Camera.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace ov::v4l2 {

// {6F4B8E1C-2D7A-4C39-9E51-3A0B7C2D9F41}: the class of our V4L2 capture filter.
inline constexpr CLSID CLSID_V4l2CaptureFilter {
    0x6F4B8E1C, 0x2D7A, 0x4C39, {0x9E, 0x51, 0x3A, 0x0B, 0x7C, 0x2D, 0x9F, 0x41}};

class V4l2CaptureFilter;

// The capture pin: offers the device's YUY2 and MJPG formats through
// IAMStreamConfig and, at the chosen size, 32-bit RGB decoded on the way
// (bottom row first), so a grabber asking for RGB32 connects directly.
class V4l2CapturePin final : public CSourceStream, public IAMStreamConfig, public CCapturePinPropertySet {
public:
    V4l2CapturePin(HRESULT* phr, V4l2CaptureFilter* filter);
    ~V4l2CapturePin() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT SetMediaType(const CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    HRESULT FillBuffer(IMediaSample* sample) override;
    HRESULT OnThreadCreate() override;
    HRESULT OnThreadDestroy() override;
    HRESULT DoBufferProcessingLoop() override;

    HRESULT SetFormat(AM_MEDIA_TYPE* type) override;
    HRESULT GetFormat(AM_MEDIA_TYPE** type) override;
    HRESULT GetNumberOfCapabilities(int* count, int* size) override;
    HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override;

private:
    struct Frame {
        std::vector<std::uint8_t> bytes;
        std::int64_t time = 0;
        bool ready = false;
    };
    void nativeType(const V4l2Capability& capability, CMediaType* type) const;
    void rgbType(const V4l2Capability& capability, CMediaType* type) const;
    int findCapability(const GUID& subtype, int width, int height) const;
    bool waitForFrame(Frame& out);
    HRESULT fill(IMediaSample* sample, const Frame& frame);

    V4l2CaptureFilter* filter_;
    std::vector<V4l2Capability> capabilities_;
    int current_ = 0; // capability the device streams
    bool deliverRgb_ = false;
    FrameConverter converter_;
    std::mutex frameMutex_;
    std::condition_variable frameArrived_;
    Frame pending_;
    bool deviceLost_ = false;
};

// A video capture source over one V4L2 device, with its picture and lens
// controls. Named after the device's card in the enumeration.
class V4l2CaptureFilter final : public CSource, public IAMVideoProcAmp {
public:
    // phr receives the open error (as an HRESULT) when the device cannot be opened.
    V4l2CaptureFilter(std::shared_ptr<V4l2Io> io, const std::string& path, HRESULT* phr);
    ~V4l2CaptureFilter() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT GetRange(
        long property, long* minimum, long* maximum, long* step, long* defaultValue, long* capsFlags) override;
    HRESULT Set(long property, long value, long flags) override;
    HRESULT Get(long property, long* value, long* flags) override;

    V4l2Camera& camera() { return camera_; }

    // Lens controls answer through this second face (both interfaces name
    // their methods alike).
    class LensControls final : public IAMCameraControl {
    public:
        explicit LensControls(V4l2CaptureFilter* owner)
            : owner_(owner)
        {
        }
        HRESULT QueryInterface(REFIID riid, void** ppv) override { return owner_->QueryInterface(riid, ppv); }
        ULONG AddRef() override { return owner_->AddRef(); }
        ULONG Release() override { return owner_->Release(); }
        HRESULT GetRange(
            long property, long* minimum, long* maximum, long* step, long* defaultValue, long* capsFlags) override;
        HRESULT Set(long property, long value, long flags) override;
        HRESULT Get(long property, long* value, long* flags) override;

    private:
        V4l2CaptureFilter* owner_;
    };

private:
    friend class V4l2CapturePin;
    HRESULT range(
        ControlSet set, long property, long* minimum, long* maximum, long* step, long* defaultValue, long* capsFlags);
    HRESULT setControl(ControlSet set, long property, long value, long flags);
    HRESULT getControl(ControlSet set, long property, long* value, long* flags);

    V4l2Camera camera_;
    std::mutex controlMutex_;
    LensControls lens_;
    V4l2CapturePin* pin_ = nullptr;
};

// errno → HRESULT as the graph reports it.
HRESULT hresultFromErrno(int error);

} // namespace ov::v4l2
