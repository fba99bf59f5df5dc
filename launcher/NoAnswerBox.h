#pragma once

// What a start tells the user when the Vantiro that holds the instance
// neither answered nor ended in time: a box in the program's language,
// whose text also goes to standard error. Shown only where a display is;
// returns when the user closes it.
class NoAnswerBox {
public:
    static void show(int boundMs);
};
