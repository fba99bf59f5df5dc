#pragma once

#include <QString>

// A camera's name as a list shows it: on one line. The name comes from the
// device and may hold line breaks or other control characters; each break
// (a CR LF pair counting as one) and each control character reads as a space.
class CameraNameText {
public:
    static QString oneLine(const QString& name);
};
