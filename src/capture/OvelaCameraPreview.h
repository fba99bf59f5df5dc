#pragma once

#include "src/base/HalvaneExport.h"
#include "platform/win32/WinWindow.h"

#include <boost/shared_ptr.hpp>

// Opens the system's own virtual camera as a client would, and shows its
// picture in a window or records it to a Windows Media file. Copies share
// one implementation.
class HALVANE_API OvelaCameraPreview {
public:
    OvelaCameraPreview();
    OvelaCameraPreview(const OvelaCameraPreview& other);
    OvelaCameraPreview& operator=(const OvelaCameraPreview& other);
    ~OvelaCameraPreview();

    void setOutSize(int width, int height);
    long startPreview(HWND window, const RECT rect);
    void stopPreview();
    void setFrameRate(int fps);
    void setSize(int size);
    long startRecordPreview(const wchar_t* filePath);
    void stopRecord();

    class Impl;

private:
    boost::shared_ptr<Impl> impl_;
};
