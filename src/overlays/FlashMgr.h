#pragma once

#include "platform/flash/OVFlashMgr.h"

#include <functional>

// The host as the pipeline uses it: every picture goes to the receiver.
class FlashMgr : public OVFlashMgr {
public:
    using Receiver = std::function<void(const std::uint8_t* bits, std::int32_t width, std::int32_t height)>;

    FlashMgr(FlashControlMaker maker, Receiver receiver);

protected:
    void onPicture(const std::uint8_t* bits, std::int32_t width, std::int32_t height) override;

private:
    Receiver receiver_;
};
