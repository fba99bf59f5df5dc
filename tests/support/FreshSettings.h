#pragma once

#include "app/settings/SettingConfig.h"

// The settings store as a new process holds it, bound to the calling test's
// profile. The store is one per process: without this, a test would start
// with what the tests before it left in memory (a chosen microphone, a
// volume) and with their hot keys.
inline void freshSettings()
{
    SettingConfig& store = SettingConfig::instance();
    static_cast<SettingValues&>(store) = SettingValues();
    store.init();
    store.reloadHotkeys();
}
