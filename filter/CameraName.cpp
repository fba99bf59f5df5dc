/*
 * Looks up the camera's name in an ini file under the application data folder, with a built-in
 * name to fall back on.
 */
#include "filter/CameraName.h"

#include "platform/basekit/AppPaths.h"
#include "platform/win32/ProfileFile.h"
#include "platform/basekit/TextCodec.h"

namespace {
constexpr char16_t kDefaultName[] = u"Vantiro";
}

std::string CameraName::iniPath()
{
    return ov::common::tools::get_app_data_directory_utf8("vantiro\\config\\filtername.ini");
}

std::u16string CameraName::read(bool writeDefault)
{
    const std::u16string path = ov::common::tools::utf8_to_utf16(iniPath());
    char16_t buffer[kBufferUnits] = {};
    GetPrivateProfileStringW(u"filtername", u"name", u"", buffer, kBufferUnits, path.c_str());
    if (buffer[0] != u'\0')
        return buffer;
    // The result of the write is ignored, so the default name is returned even if storing it
    // fails.
    if (writeDefault)
        WritePrivateProfileStringW(u"filtername", u"name", kDefaultName, path.c_str());
    return kDefaultName;
}
