#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// Where everything of the main screen sits in its two layouts, and the
// picture-in-picture and rotation steps that depend on the layout. The
// horizontal layout has the 640 x 480 preview above a row of big buttons;
// the vertical one the 360 x 640 preview right of a column of them.
class ScreenLayout {
public:
    // The six big buttons, in the order of `Geometry::buttons`.
    enum Button { ChangeMode, ScreenCap, CameraCutScreen, Camera, ScreenRecord, LiveEffects, ButtonCount };

    struct Geometry {
        QString defaultPicture;
        QPoint tabPanel;           // in the window
        QPoint buttons[ButtonCount]; // in the content container
        int buttonWidth;
        QRect video;               // in the content container
        QPoint openCamera;         // in the preview
        QPoint recordTime;         // in the preview
        int pipToolWidth;
        QRect inset;               // picture-in-picture inset of mode 1: x, y from the bottom, width, height
        QSize outputSize;          // pipeline output when the user switched
    };
    static const Geometry& geometry(bool vertical);

    // Picture-in-picture mode the layout exchange sets for mode `m` (read
    // before the exchange): side by side becomes one above the other in the
    // vertical layout and back; none for other modes.
    static std::optional<int> exchangedPipMode(int m, bool vertical);

    // The mode and exchange picture chosen by the mode button:
    // checked: 3 vertical / 2 horizontal, unchecked: 1 (inset).
    struct PipChoice {
        int mode;
        QString exchangePicture;
    };
    static PipChoice pipModeChoice(bool checked, bool vertical);

    // The exchange button's picture for a mode; empty for modes with none.
    static QString exchangePicture(int mode);

    // One press of the rotation button: the next state (0 -> 1 -> 2 -> 0)
    // and the absolute angle to send.
    struct Rotation {
        int state;
        int degrees;
    };
    static Rotation nextRotation(int state);

    // The pop-out window's size, its close button's place and the
    // pipeline's preview size; the window and button are left alone
    // (empty) when the pop-out is closed.
    struct PopoutSize {
        std::optional<QSize> window;
        std::optional<QPoint> closeButton;
        QSize uiResolution;
    };
    static PopoutSize popoutSize(bool popped, bool horizontal);

    // The pop-out's offset from the main window's position, centring it
    // over the preview.
    static QPoint popoutOffset(bool horizontal);
};
