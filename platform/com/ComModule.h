#pragma once

#include "platform/com/HResult.h"

// Counts what keeps an in-process server busy: its live objects and the
// locks its class factories hold. `DllCanUnloadNow` answers from it.
class ComModule {
public:
    static void objectCreated();
    static void objectDestroyed();
    static void lockServer(bool lock);
    // S_OK when nothing is alive or locked, else S_FALSE.
    static HRESULT canUnloadNow();
};
