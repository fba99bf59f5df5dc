#pragma once

#include <QString>

// The "width:<n>;height:<n>" form of the second start argument. Only the
// start-up log line uses the two numbers.
struct StartupArguments {
    int width = 0;
    int height = 0;

    // Leaves both values as they are when the text holds no "width:"; the
    // height is looked for only after the width.
    void parse(const QString& text);
};
