#pragma once

#include "platform/win32/WinTypes.h"

// A window handle as the engine's interfaces pass it: an opaque pointer (the
// application passes its QWidget*); null means no window.
using HWND = void*;
