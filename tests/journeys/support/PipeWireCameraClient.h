#pragma once

#include "tests/support/PrivatePipeWire.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The camera as a PipeWire program finds and reads it: the "Video/Source"
// node in pw-dump's listing, with the formats it offers, and its pictures
// through GStreamer's pipewiresrc, a PipeWire program nobody here wrote.
class PipeWireCameraClient {
public:
    struct Offer {
        std::string format; // "I420" or "BGRx"
        int width = 0;
        int height = 0;
    };

    // The node with the given description, if the graph lists it.
    static std::optional<PipeWireCameraClient> find(const PrivatePipeWire& graph, const std::string& description);

    std::uint32_t node() const { return node_; }
    const std::vector<Offer>& offers() const { return offers_; }

    // Reads `count` pictures in the offered format and size and gives the
    // last, upright; a null picture when fewer came (gst-launch's output is
    // then in *log). `folder` holds the pictures read.
    QImage picture(const Offer& offer, const std::string& folder, int count = 5, std::string* log = nullptr) const;

private:
    std::uint32_t node_ = 0;
    std::vector<Offer> offers_;
};
