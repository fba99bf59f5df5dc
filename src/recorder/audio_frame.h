/*
 * Declares the sound frame of the push, a thin handle on a shared block that holds its buffer,
 * kind and time.
 */
#pragma once

#include "src/recorder/av_frame.h"

class CComBuf;

// One raw AAC frame.
class audio_frame final : public av_frame {
public:
    audio_frame(const std::uint16_t kind, const std::int64_t timestamp, const boost::shared_ptr<CComBuf>& buffer);

    bool hasAudio() const override { return true; }
    std::int64_t timestamp() const override;
    void setTimestamp(std::int64_t timestamp);
    void* data() const;
    int size() const;
    std::uint16_t kind() const;

private:
    struct impl {
        boost::shared_ptr<CComBuf> buffer;
        std::uint16_t kind = 0;
        std::int64_t timestamp = 0;
        // Read from the buffer once, when the frame is made, so a later change of the buffer's
        // size does not show here.
        int size = 0;
    };
    boost::shared_ptr<impl> d;
};
