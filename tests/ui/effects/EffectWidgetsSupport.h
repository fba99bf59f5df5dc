#pragma once

// The effect widget tests run in the shared widget test application.
#include "tests/support/WidgetTestApp.h"
// Texts in failure messages as text, not as their bytes (its PrintTo).
#include "tests/support/ScreenTexts.h"
