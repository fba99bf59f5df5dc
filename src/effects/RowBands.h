#pragma once

#include <functional>

// Splits a loop over rows into bands and runs them on all cores, returning
// when every band is done. Each band is rows [first, end).
class RowBands {
public:
    using Body = std::function<void(int first, int end)>;

    // Bands of at most `grain` rows each.
    static void run(int rows, int grain, const Body& body);
    // The number of threads the bands are spread over.
    static int threads();
};
