// The client's side of the shared frame area when another process wrote any
// bytes into its header, its words and its client list: taking the frame,
// filling samples of several sizes and formats from it, and the client list.
#include "filter/FrameDelivery.h"
#include "filter/SharedAreaAccess.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr std::size_t kWordsOffset = offsetof(SharedFrameArea, frameValid);
constexpr std::size_t kWordsBytes = offsetof(SharedFrameArea, clientNames) - kWordsOffset;

SharedFrameArea& area()
{
    static auto* a = static_cast<SharedFrameArea*>(std::calloc(1, sizeof(SharedFrameArea)));
    return *a;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < sizeof(FrameHeader) + kWordsBytes + 4)
        return 0;
    SharedFrameArea& a = area();
    std::memcpy(&a.header, data, sizeof(FrameHeader));
    std::memcpy(reinterpret_cast<std::uint8_t*>(&a) + kWordsOffset, data + sizeof(FrameHeader), kWordsBytes);
    const std::uint8_t* rest = data + sizeof(FrameHeader) + kWordsBytes;
    std::size_t restSize = size - sizeof(FrameHeader) - kWordsBytes;
    const int width = 1 + rest[0] % 97 * 8;
    const int height = 1 + rest[1] % 61 * 8;
    const auto format = static_cast<FrameFitter::Format>(rest[2] % 4);
    const bool freshStamp = rest[3] & 1;
    rest += 4;
    restSize -= 4;
    std::memset(a.clientNames, 0, sizeof a.clientNames);
    std::memcpy(a.clientNames, rest, std::min(restSize, sizeof a.clientNames));

    const FilterClock& clock = FilterClock::system();
    if (freshStamp) {
        // Most stamps are far from now; these reach the fresh path as well.
        std::int64_t offset = 0;
        std::memcpy(&offset, a.header.reserved, sizeof offset);
        const std::int64_t stamp = clock.monotonicNs() - (offset & 0x7FFFFFFF);
        std::memcpy(a.header.reserved, &stamp, sizeof stamp);
    }

    static std::mutex frameLock, flagLock;
    static SharedAreaAccess access(a, frameLock, flagLock, clock);
    static FrameDelivery delivery(&access); // keeps its splash pictures between inputs
    SharedAreaAccess::Frame frame {};
    if (access.takeFreshFrame(&frame)) {
        if (frame.payloadBytes > SharedFrameArea::kPixelRoom)
            std::abort();
        access.unchangedSince(frame);
    }
    std::vector<std::uint8_t> sample(FrameFitter::outputBytes(FrameFitter::Format::Rgb32, width, height) + 16);
    {
        std::lock_guard<std::mutex> lock(frameLock);
        delivery.fill(sample.data(), sample.size(), width, height, format);
    }
    std::vector<char16_t> names(SharedFrameArea::kMaxClients * SharedFrameArea::kNameUnits);
    std::int32_t count = 0;
    access.getUsedApplist(names.data(), &count);
    if (count < 0 || count > SharedFrameArea::kMaxClients)
        std::abort();
    access.setClientFormat(width, height, u"client.exe");
    return 0;
}
