#pragma once

#include <QString>

#include <cstdint>
#include <set>

// Placement rules of the overlay list: ids, clock kinds and the conversion of
// top-down positions to the rows of bottom-up frames.
class OverlayPlacement {
public:
    enum ClockKind : std::int32_t { NoClock = 0, DateTimeClock = 1, OneLineClock = 2 };

    // The smallest id from 0 upwards not in use (ids of removed entries come back).
    static std::int32_t nextId(const std::set<std::int32_t>& used);
    // Clock backgrounds are recognised by their file name.
    static ClockKind clockKindFor(const QString& path);
    // First row in a bottom-up frame of height H of a picture of height h
    // whose top is y rows below the top edge; 0 when that would be negative.
    static std::int32_t bottomUpRow(std::int32_t frameHeight, std::int32_t y, std::int32_t pictureHeight);
};
