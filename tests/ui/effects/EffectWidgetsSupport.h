#pragma once

// The effect widget tests run in the shared widget test application.
#include "tests/support/WidgetTestApp.h"

#include <QString>

#include <ostream>

// Texts in failure messages as text, not as their bytes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
