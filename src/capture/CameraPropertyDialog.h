#pragma once

#include "platform/win32/WinWindow.h"

#include <QCoreApplication>
#include <QDialog>

class IBaseFilter;

// The camera's property pages: one slider per picture and lens control the
// device offers (with an "Auto" box where the device can regulate it), each
// change written to the device at once.
class CameraPropertyDialog : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(CameraPropertyDialog)

public:
    CameraPropertyDialog(IBaseFilter* camera, QWidget* owner);
    ~CameraPropertyDialog() override;

    int controlCount() const { return controls_; }

    // Shows the dialog modally over `owner`; nothing when the device has no
    // controls at all.
    static void showFor(IBaseFilter* camera, HWND owner);

private:
    int controls_ = 0;
    IBaseFilter* camera_;
};
