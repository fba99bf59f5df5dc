/*
 * Passes each picture from the Flash host to the receiver, or drops it without one.
 */
#include "src/overlays/FlashMgr.h"

FlashMgr::FlashMgr(FlashControlMaker maker, Receiver receiver)
    : OVFlashMgr(std::move(maker))
    , receiver_(std::move(receiver))
{
}

void FlashMgr::onPicture(const std::uint8_t* bits, std::int32_t width, std::int32_t height)
{
    if (receiver_)
        receiver_(bits, width, height);
}
