/*
 * Holds an encoded picture's bytes with its time, size and flag, and answers av_frame's virtual
 * calls for them.
 */
#pragma once

#include "src/recorder/av_frame.h"

#include <vector>

// One encoded picture (Annex B bytes) for the live push.
class video_frame final : public av_frame {
public:
    video_frame();

    bool hasVideo() const override { return true; }
    std::int64_t timestamp() const override;
    void setTimestamp(std::int64_t timestamp);
    void setData(const void* source, int length);
    const std::uint8_t* data() const;
    int size() const;
    void setFrameFlag(int flag);
    int frameFlag() const;
    void setWidth(int width);
    int width() const;
    void setHeight(int height);
    int height() const;

private:
    struct impl {
        std::vector<std::uint8_t> data;
        std::int64_t timestamp = 0;
        int height = 0;
        int width = 0;
        std::uint8_t frameFlag = 0;
    };
    // Copying a frame copies this pointer, so the copies share one block: setData on one changes
    // what the other returns.
    boost::shared_ptr<impl> d;
};
