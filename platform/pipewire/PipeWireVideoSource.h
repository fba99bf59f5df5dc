#pragma once

#include "platform/pipewire/VideoBufferLayout.h"
#include "platform/pipewire/VideoFormatOffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A camera in the user's PipeWire graph: a "Video/Source" node that offers a
// fixed list of sizes in I420 and BGRx at a fixed rate and drives its
// consumers itself. It keeps no clock of its own: while a consumer streams,
// the handler says when each picture goes out (sendPicture), so that a
// picture can go out the moment it exists, and the node asks the handler for
// it. All handler calls come on the node's own thread ("pw-camera"); a
// consumer that has no free buffer loses that picture, nothing waits.
// When the server goes away (restarted, killed), the node connects again
// every half second and is offered again, under a new id, once it is back.
// A new description makes the node again, under a new id: the graph's
// registry, where programs list cameras, keeps a node's first properties.
class PipeWireVideoSource {
public:
    using Format = VideoBufferLayout::Format;
    using Size = VideoFormatOffer::Size;
    struct Options {
        std::string nodeName; // stable, without spaces
        std::string description; // what camera pickers show
        std::vector<Size> sizes; // the first is the one offered first
        // The one rate offered, and so the rate every consumer settles on.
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
        // One picture into `data`, which holds layout.size bytes. `last`:
        // the last picture the node handed on in this format, as the
        // handler left it (it may be `data` itself, when the consumers gave
        // that buffer back first); null when there is none.
        virtual void fillPicture(std::uint8_t* data, const VideoBufferLayout& layout, const std::uint8_t* last) = 0;
        // A program started reading the node (its program file name).
        virtual void consumerJoined(const std::string& program) = 0;
        // The last consumer stopped reading the node.
        virtual void consumersLeft() { }
        // Consumers stream (true: pictures are wanted, at the offered rate,
        // each when sendPicture asks for it) or stopped streaming (false).
        virtual void streamingChanged(bool streaming) { (void)streaming; }
        // The watched file was written, replaced or removed.
        virtual void watchedFileChanged() { }
        // A consumer's link settled on a format the node did not offer; the
        // node gives that link no pictures.
        virtual void formatRefused() { }
        // The server went away; the node is offered again once it is back.
        virtual void serverLost(const std::string& reason) { (void)reason; }
        // After serverLost or a new description: the node is in the graph
        // again, under this id.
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
    // A description other than the node's makes the node again under it:
    // its consumers lose it as they would an unplugged camera.
    void setDescription(const std::string& description);
    // One picture to the streaming consumers now: the node's thread asks the
    // handler for it and hands it on. Returns once it went out, or false
    // when none could (no consumer streams, none has a free buffer, the node
    // is going). Any thread but the node's own; one caller at a time.
    bool sendPicture();

private:
    struct Loop;
    explicit PipeWireVideoSource(std::unique_ptr<Loop> loop);

    std::unique_ptr<Loop> loop_;
};
