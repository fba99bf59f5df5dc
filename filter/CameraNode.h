#pragma once

#include "filter/FrameDelivery.h"
#include "platform/pipewire/PipeWireVideoSource.h"
#include "filter/SharedAreaAccess.h"
#include "platform/shm/SharedSection.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The virtual camera in the user's PipeWire graph, for the programs that
// find cameras there. It reads the shared frame area as a client pin does:
// its own mapping and locks, the same freshness rule and splash pictures,
// the pin's fitting and conversion, the chosen size written back as a
// client's request and each consuming program named in the client list.
// When its last consumer leaves, the size the program asked for before comes
// back; when the camera is renamed, the node is made again under the new
// name, so that every camera list shows it. When the PipeWire server
// restarts, the node is offered again once it is back (the log says both).
// Pictures go out as the pin hands them on (FramePace): each new engine
// picture as soon as it is written, at the consumer's rate, and the picture
// there is again only when no new one comes in time. A thread of the node's
// own ("camera-pace") sleeps on the area's writes and says when; pictures are
// made on the node's PipeWire thread. The engine never waits for either.
class CameraNode : private PipeWireVideoSource::Handler {
public:
    // Stable across runs and free of spaces; the description carries the
    // camera name.
    static constexpr const char* kNodeName = "vantiro-camera";

    ~CameraNode() override;
    CameraNode(const CameraNode&) = delete;
    CameraNode& operator=(const CameraNode&) = delete;

    // Makes the node under the camera name of "filtername.ini". Without a
    // PipeWire server (or when the node cannot be made) logs one line and
    // returns null; nothing else depends on the node.
    static std::unique_ptr<CameraNode> start();

    std::uint32_t nodeId() const;
    const std::string& description() const { return description_; }

    // The pin's 15 sizes, its default (640 × 480) first.
    static std::vector<PipeWireVideoSource::Size> offeredSizes();

    // Copies a picture from the pin's layout (RGB32 rows bottom-up, or I420
    // packed) into the node's buffer layout.
    static void copyToLayout(const std::uint8_t* picture, const VideoBufferLayout& layout, std::uint8_t* out);

private:
    CameraNode();

    void formatChosen(const VideoBufferLayout& layout) override;
    void fillPicture(std::uint8_t* data, const VideoBufferLayout& layout, const std::uint8_t* last) override;
    void consumerJoined(const std::string& program) override;
    void consumersLeft() override;
    void streamingChanged(bool streaming) override;
    void watchedFileChanged() override;
    void formatRefused() override;
    void serverLost(const std::string& reason) override;
    void offeredAgain(std::uint32_t nodeId) override;
    void request(const VideoBufferLayout& layout, const std::string& program);
    // The newest engine frame of the buffer's size straight into it, or the
    // last such picture (`last`) while a write leaves the frame torn; false
    // when there is neither (the picture is then made the pin's way).
    bool copyFreshFrame(std::uint8_t* data, const VideoBufferLayout& layout, const std::uint8_t* last);
    // The buffer's I420 lies as the pin's does: planes packed, rows tight.
    static bool packedI420(const VideoBufferLayout& layout);
    // The pacing thread: waits for a consumer to stream, then paces it.
    void pace();
    void paceStream(std::uint64_t session);
    bool paceGoesOn(std::uint64_t session);

    std::string description_;
    std::mutex frameLock_;
    std::mutex flagLock_;
    std::unique_ptr<SharedSection> section_;
    std::unique_ptr<SharedAreaAccess> area_;
    // Pictures made straight into the node's buffers: the last one stays in
    // its buffer and stands in from there, without a copy of each.
    std::unique_ptr<FrameDelivery> direct_;
    // Pictures made the pin's way first, into picture_.
    std::unique_ptr<FrameDelivery> delivery_;
    std::vector<std::uint8_t> picture_; // the pin's layout, before the node's; empty until needed
    VideoBufferLayout layout_; // the consumer's format; node thread only
    std::vector<std::string> waiting_; // programs that joined before a format
    // While a consumer reads: the size the area asked for before the node's
    // request, and the size the node asked for. Node thread only.
    bool holdsSize_ = false;
    std::int32_t ownWidth_ = 0, ownHeight_ = 0;
    std::int32_t askedWidth_ = 0, askedHeight_ = 0;
    int framesPerSecond_ = 30;
    // The area's write count before the last picture's fill: a count past it
    // is a new picture (a write under way is waited for by the fill).
    std::atomic<std::uint64_t> delivered_ {0};
    bool cutTold_ = false; // pacing thread
    std::mutex paceMutex_;
    std::condition_variable paceChanged_;
    bool streaming_ = false;
    bool stopping_ = false;
    std::uint64_t session_ = 0; // counts the stretches of streaming
    // Last: stopped first, so no picture is asked for while the rest goes;
    // the pacing thread before the node it asks.
    std::unique_ptr<PipeWireVideoSource> source_;
    std::thread pacer_;
};
