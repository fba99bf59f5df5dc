#pragma once

#include <QString>

// Where the panels' language-dependent pictures come from: the English
// folder unless the interface is Chinese.
class MediaPictures {
public:
    static QString byLanguage(const char* name);
    static QString sub(const char* name);
};
