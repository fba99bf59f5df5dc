/*
 * Works out, from its arguments alone, an overlay's free id, its clock kind by path, and its first
 * row in a bottom-up frame.
 */
#include "src/overlays/OverlayPlacement.h"

#include <algorithm>

std::int32_t OverlayPlacement::nextId(const std::set<std::int32_t>& used)
{
    std::int32_t id = 0;
    // The set iterates in ascending order, so the first gap ends the search: {0, 1, 3} gives 2.
    // Negative ids are skipped.
    for (std::int32_t taken : used) {
        if (taken < id)
            continue;
        if (taken != id)
            break;
        ++id;
    }
    return id;
}

OverlayPlacement::ClockKind OverlayPlacement::clockKindFor(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.contains(QLatin1String("/time.wow")))
        return DateTimeClock;
    if (p.contains(QLatin1String("/shijian.wow")))
        return OneLineClock;
    return NoClock;
}

std::int32_t OverlayPlacement::bottomUpRow(std::int32_t frameHeight, std::int32_t y, std::int32_t pictureHeight)
{
    // A picture 200 high at y = 100 in a frame of 720 starts at row 420.
    const std::int64_t row = std::int64_t(frameHeight) - y - pictureHeight;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(row, 0, INT32_MAX));
}
