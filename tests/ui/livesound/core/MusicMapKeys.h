#pragma once

#include "app/settings/MusicItem.h"

#include <QLatin1String>

// The key of the first sound of that name in a group of a list; -99 when
// the group holds no such sound.
inline int keyOf(const MusicMap& map, MusicType type, const char* name)
{
    for (const MusicItem& m : map.value(type))
        if (m.name == QLatin1String(name))
            return m.keyValue;
    return -99;
}
