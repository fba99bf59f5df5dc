#pragma once

#include <cstddef>
#include <cstdint>

// The memory block that the engine and every client of the virtual camera
// share. Its layout is fixed byte for byte: processes built at different
// times meet in it, so nothing here may move.

// Header of the newest frame, at the start of the area and at the start of
// the engine's output buffer.
struct FrameHeader {
    // Bytes 0 to 27 travel with the frame but carry nothing for readers of
    // the frame itself; the writer stamps its monotonic write time into the
    // first eight (see `monotonicWriteNs`).
    std::uint8_t reserved[28];
    std::int32_t payloadBytes; // width × height × 4
    std::int32_t width;
    std::int32_t height;
    std::int64_t sampleTime; // 100-ns units, copied from the source frame
};
static_assert(sizeof(FrameHeader) == 48);
static_assert(offsetof(FrameHeader, payloadBytes) == 28);
static_assert(offsetof(FrameHeader, sampleTime) == 40);

struct SharedFrameArea {
    static constexpr std::int32_t kMaxWidth = 1920;
    static constexpr std::int32_t kMaxHeight = 1080;
    static constexpr std::size_t kPixelRoom = std::size_t(kMaxWidth) * kMaxHeight * 4;
    static constexpr std::size_t kHeaderBytes = sizeof(FrameHeader);
    // What one write can carry: the header followed by the pixel room.
    static constexpr std::size_t kRecordBytes = kHeaderBytes + kPixelRoom;
    static constexpr int kNameEntries = 260;
    static constexpr int kNameUnits = 100; // 99 UTF-16 units and the NUL
    static constexpr int kMaxClients = 99;
    static constexpr std::int32_t kLoadWidth = 640;
    static constexpr std::int32_t kLoadHeight = 480;

    FrameHeader header;
    std::uint8_t pixels[kPixelRoom]; // B, G, R, A; rows bottom-up, no padding
    std::int32_t frameValid;
    std::int32_t payloadBytes;
    std::int32_t writeTimeMs; // local time within the hour, in milliseconds
    std::int32_t flagA;
    std::int32_t flagB;
    std::int32_t flagsIdle;
    std::int32_t flagValue;
    std::int32_t requestedWidth;
    std::int32_t requestedHeight;
    std::int32_t clientCount;
    char16_t clientNames[kNameEntries][kNameUnits];
};
static_assert(offsetof(SharedFrameArea, pixels) == 0x30);
static_assert(offsetof(SharedFrameArea, frameValid) == 0x7E9030);
static_assert(offsetof(SharedFrameArea, payloadBytes) == 0x7E9034);
static_assert(offsetof(SharedFrameArea, writeTimeMs) == 0x7E9038);
static_assert(offsetof(SharedFrameArea, flagA) == 0x7E903C);
static_assert(offsetof(SharedFrameArea, flagB) == 0x7E9040);
static_assert(offsetof(SharedFrameArea, flagsIdle) == 0x7E9044);
static_assert(offsetof(SharedFrameArea, flagValue) == 0x7E9048);
static_assert(offsetof(SharedFrameArea, requestedWidth) == 0x7E904C);
static_assert(offsetof(SharedFrameArea, requestedHeight) == 0x7E9050);
static_assert(offsetof(SharedFrameArea, clientCount) == 0x7E9054);
static_assert(offsetof(SharedFrameArea, clientNames) == 0x7E9058);
static_assert(sizeof(SharedFrameArea) == 8346488);
