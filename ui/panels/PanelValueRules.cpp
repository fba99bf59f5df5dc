/*
 * Brings stored numbers into range: bad kinds and modes take a default, speeds the nearer limit
 * (20 gives 16).
 */
#include "ui/panels/PanelValueRules.h"

#include <algorithm>

int PanelValueRules::captureKind(int stored)
{
    return stored >= 0 && stored <= 2 ? stored : 2;
}

int PanelValueRules::captionMode(int stored)
{
    return stored >= 0 && stored <= 2 ? stored : 1;
}

int PanelValueRules::captionSpeed(int stored)
{
    return std::clamp(stored, 0, 16);
}
