#pragma once

#include "platform/pipewire/VideoBufferLayout.h"
#include "platform/pipewire/VideoFormatOffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A camera in the user's PipeWire graph: a "Video/Source" node that offers a
// fixed list of sizes in I420 and BGRx at a fixed rate, drives itself with
// its own timer while a consumer is linked, and asks its handler for every
// picture. All handler calls come on the node's own thread ("pw-camera");
// a consumer that has no free buffer loses that picture, nothing waits.
// When the server goes away (restarted, killed), the node connects again
// every half second and is offered again, under a new id, once it is back.
class PipeWireVideoSource {
public:
    using Format = VideoBufferLayout::Format;
    using Size = VideoFormatOffer::Size;
    struct Options {
        std::string nodeName; // stable, without spaces
        std::string description; // what camera pickers show
        std::vector<Size> sizes; // the first is the one offered first
        int framesPerSecond = 30;
        // A file whose changes the handler hears of (its folder must exist);
        // empty for none.
        std::string watchedFile;
    };

    class Handler {
    public:
        virtual ~Handler() = default;
        // A consumer settled on a size and format, or a consumer came back
        // to the one the node kept.
        virtual void formatChosen(const VideoBufferLayout& layout) = 0;
        // One picture into `data`, which holds layout.size bytes.
        virtual void fillPicture(std::uint8_t* data, const VideoBufferLayout& layout) = 0;
        // A program started reading the node (its program file name).
        virtual void consumerJoined(const std::string& program) = 0;
        // The last consumer stopped reading the node.
        virtual void consumersLeft() { }
        // The watched file was written, replaced or removed.
        virtual void watchedFileChanged() { }
        // A consumer's link settled on a format the node did not offer; the
        // node gives that link no pictures.
        virtual void formatRefused() { }
        // The server went away; the node is offered again once it is back.
        virtual void serverLost(const std::string& reason) { (void)reason; }
        // After serverLost: the node is in the graph again, under this id.
        virtual void offeredAgain(std::uint32_t nodeId) { (void)nodeId; }
    };

    ~PipeWireVideoSource();
    PipeWireVideoSource(const PipeWireVideoSource&) = delete;
    PipeWireVideoSource& operator=(const PipeWireVideoSource&) = delete;

    // Connects to the user's PipeWire and makes the node; null when there is
    // no server or the node cannot be made, with the reason in *error.
    static std::unique_ptr<PipeWireVideoSource> start(const Options& options, Handler& handler, std::string* error);

    // The node's id in the graph (any thread); SPA_ID_INVALID while the
    // server is away.
    std::uint32_t nodeId() const;
    // What camera pickers show from now on; any thread, the handler's too.
    void setDescription(const std::string& description);

private:
    struct Loop;
    explicit PipeWireVideoSource(std::unique_ptr<Loop> loop);

    std::unique_ptr<Loop> loop_;
};
