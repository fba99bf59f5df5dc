#pragma once

#include <string>

// The camera's name as the filter registers it: group "filtername", key
// "name" of "filtername.ini" in the configuration folder; at most 63 UTF-16
// units. When nothing (or an empty value) is there, "Vantiro" is used and,
// when asked, written into the file.
class CameraName {
public:
    static constexpr int kBufferUnits = 64;

    static std::string iniPath();
    static std::u16string read(bool writeDefault);
};
