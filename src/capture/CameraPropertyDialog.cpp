/*
 * Builds a form from what the camera answers: the constructor asks for the picture and the lens
 * interface and tries a row for each known property, counting those the device supports. Slider
 * and switch signals then write straight to the device, with no apply or cancel step. Each row
 * holds its own reference to the interface it writes to, so the destructor has to remove the rows
 * before it gives up the camera.
 */
#include "src/capture/CameraPropertyDialog.h"

#include "platform/dshow/IAMCameraInterfaces.h"
#include "platform/dshow/IBaseFilter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The position in the array is the property number passed to the device, so the order must follow
// the VideoProcAmp numbering. The macro only marks the texts for translation; addRow translates
// them.
const char* const kPictureNames[10] = {QT_TRANSLATE_NOOP("CameraPropertyDialog", "Brightness"),
    QT_TRANSLATE_NOOP("CameraPropertyDialog", "Contrast"), QT_TRANSLATE_NOOP("CameraPropertyDialog", "Hue"),
    QT_TRANSLATE_NOOP("CameraPropertyDialog", "Saturation"), QT_TRANSLATE_NOOP("CameraPropertyDialog", "Sharpness"),
    QT_TRANSLATE_NOOP("CameraPropertyDialog", "Gamma"), QT_TRANSLATE_NOOP("CameraPropertyDialog", "Colour enable"),
    QT_TRANSLATE_NOOP("CameraPropertyDialog", "White balance"),
    QT_TRANSLATE_NOOP("CameraPropertyDialog", "Backlight compensation"),
    QT_TRANSLATE_NOOP("CameraPropertyDialog", "Gain")};
// Ordered by the CameraControl property numbers in the same way.
const char* const kLensNames[7] = {QT_TRANSLATE_NOOP("CameraPropertyDialog", "Pan"),
    QT_TRANSLATE_NOOP("CameraPropertyDialog", "Tilt"), QT_TRANSLATE_NOOP("CameraPropertyDialog", "Roll"),
    QT_TRANSLATE_NOOP("CameraPropertyDialog", "Zoom"), QT_TRANSLATE_NOOP("CameraPropertyDialog", "Exposure"),
    QT_TRANSLATE_NOOP("CameraPropertyDialog", "Iris"), QT_TRANSLATE_NOOP("CameraPropertyDialog", "Focus")};

// One control's row: a slider over the device's range and, where the device
// can regulate the value itself, an automatic switch.
template <typename Controls> bool addRow(QFormLayout* form, Controls* controls, long property, const char* name)
{
    long mn, mx, step, def, caps, value, flags;
    // A property that can't be queried gets no row. Nothing has been allocated yet, so there is
    // nothing to undo.
    if (FAILED(controls->GetRange(property, &mn, &mx, &step, &def, &caps))
        || FAILED(controls->Get(property, &value, &flags)))
        return false;
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(name);
    // The range must come before the value, since a slider clamps its value to the current range.
    // Both are set before the signals are connected, so building the row writes nothing to the
    // device.
    slider->setRange(static_cast<int>(mn), static_cast<int>(mx));
    // A step of zero or less becomes 1 to keep the slider movable by keyboard.
    slider->setSingleStep(static_cast<int>(step > 0 ? step : 1));
    slider->setValue(static_cast<int>(value));
    layout->addWidget(slider, 1);
    QCheckBox* automatic = nullptr;
    // Bit 1 is the automatic flag, in the capabilities as in the current flags; 2 in the Set calls
    // below means manual.
    if (caps & 1) {
        automatic = new QCheckBox(CameraPropertyDialog::tr("Auto"));
        automatic->setChecked(flags & 1);
        slider->setEnabled(!(flags & 1));
        layout->addWidget(automatic);
    }
    // One reference per row, because the constructor releases its own after the loop while the
    // lambdas go on using the pointer. It ends with the slider.
    controls->AddRef();
    QObject::connect(slider, &QSlider::destroyed, [controls] { controls->Release(); });
    QObject::connect(slider, &QSlider::valueChanged, [controls, property](int v) { controls->Set(property, v, 2); });
    if (automatic)
        QObject::connect(automatic, &QCheckBox::toggled, [controls, property, slider](bool on) {
            // Switching to manual writes the value the slider shows, so the device takes over what
            // the user sees.
            slider->setEnabled(!on);
            controls->Set(property, slider->value(), on ? 1 : 2);
        });
    form->addRow(CameraPropertyDialog::tr(name), row);
    return true;
}

} // namespace

CameraPropertyDialog::CameraPropertyDialog(IBaseFilter* camera, QWidget* owner)
    : QDialog(owner)
    , camera_(camera)
{
    // Keeps the camera filter for the dialog's lifetime; camera must not be null.
    camera_->AddRef();
    setWindowTitle(tr("Camera properties"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    void* p = nullptr;
    if (SUCCEEDED(camera->QueryInterface(IID_IAMVideoProcAmp, &p))) {
        auto* amp = static_cast<IAMVideoProcAmp*>(p);
        for (long i = 0; i < 10; ++i)
            controls_ += addRow(form, amp, i, kPictureNames[i]);
        amp->Release();
    }
    p = nullptr;
    if (SUCCEEDED(camera->QueryInterface(IID_IAMCameraControl, &p))) {
        auto* lens = static_cast<IAMCameraControl*>(p);
        for (long i = 0; i < 7; ++i)
            controls_ += addRow(form, lens, i, kLensNames[i]);
        lens->Release();
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

CameraPropertyDialog::~CameraPropertyDialog()
{
    // The rows hold references to the controls until they go.
    delete layout();
    // Done here because the base class would delete the child widgets only after this body, when
    // the camera is already released. Direct children suffice: each deletes its own sliders, and a
    // recursive list would hold pointers already deleted.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    camera_->Release();
}

void CameraPropertyDialog::showFor(IBaseFilter* camera, HWND owner)
{
    CameraPropertyDialog dialog(camera, static_cast<QWidget*>(owner));
    // The rows are built before this test, since only trying them shows whether the device has
    // controls.
    if (dialog.controlCount() == 0)
        return;
    dialog.exec();
}
