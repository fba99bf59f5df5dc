#pragma once

// The effect widget tests run in the shared widget test application.
#include "tests/support/WidgetTestApp.h"
