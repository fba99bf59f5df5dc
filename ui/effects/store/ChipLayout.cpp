#include "ui/effects/store/ChipLayout.h"

std::vector<QPoint> ChipLayout::positions(const std::vector<int>& widths)
{
    std::vector<QPoint> out;
    out.reserve(widths.size());
    QPoint at(kLeft, 0);
    int n = 0;
    for (const int width : widths) {
        out.push_back(at);
        // Counted before the test, so the third chip already prepares the next row: n = 3 gives
        // (25, 40).
        ++n;
        if (n % kPerRow == 0)
            at = QPoint(kLeft, n / kPerRow * kRowHeight);
        else
            at.rx() += width + kGap;
    }
    return out;
}
