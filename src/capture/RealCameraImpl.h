#pragma once

#include "src/capture/CSampleGrabberCB.h"
#include "src/capture/RealCamera.h"

class IGraphBuilder;
class ISampleGrabber;
class IBaseFilter;

// The webcam source's state and its capture graph. Runs on the caller's
// (GUI) thread; the graph's streaming thread only enters the frame sink.
class RealCamera::Impl {
public:
    Impl();
    ~Impl();

    void buildGraph(HWND window, const RECT& rect, const std::wstring& deviceName);
    void stop();
    bool running() const { return graph_ && running_; }
    // Drains the graph's events; true once one of them ended the stream.
    bool streamEnded();
    IBaseFilter* findCap(); // with a reference, or null

    // Formats (reading from a device's capture pin, applying the choice).
    void readFormats(IBaseFilter* device, std::vector<DeviceFormat>& target);
    void applyFormat(IBaseFilter* device, int index);

    boost::weak_ptr<SourceDataCallBack> callback_;
    int formatIndex_ = -1;
    int defaultWidth_ = 640;
    int defaultHeight_ = 480;
    int autoIndex_ = -1;
    IGraphBuilder* graph_ = nullptr;
    ISampleGrabber* grabber_ = nullptr;
    CSampleGrabberCB sink_;
    std::wstring device_;
    bool running_ = false;
    bool ended_ = false; // the running graph's stream ended by itself
    HWND window_ = nullptr;
    RECT rect_ {0, 0, 0, 0};
    unsigned int width_ = 0;
    unsigned int height_ = 0;
    unsigned int bytesPerPixel_ = 0;
    std::vector<DeviceFormat> formats_;
    GUID subtype_ = GUID_NULL;
    // The Smart Tee kept beside the graph for the builder to use.
    IBaseFilter* cachedTee_ = nullptr;
};
