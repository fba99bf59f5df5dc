#pragma once

#include <QString>

// The caption box's length rule: at most 80 characters (UTF-16 units, as
// the string type counts them). Longer text is cut to its first 80, and the
// cursor stays where it was, or goes to the end when that lies beyond.
class CaptionTextRules {
public:
    static constexpr int kMaxLength = 80;

    struct Cut {
        QString text;
        int cursor = 0;
    };

    // "12/80".
    static QString counter(int length);
    static bool tooLong(const QString& text) { return text.size() > kMaxLength; }
    static Cut cut(const QString& text, int cursor);
};
