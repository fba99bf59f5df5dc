/*
 * Answers layout questions from fixed tables and the caller's arguments; it keeps no current
 * layout, mode or rotation, so the caller holds these and applies the results.
 */
#include "ui/mainscreen/core/ScreenLayout.h"

const ScreenLayout::Geometry& ScreenLayout::geometry(bool vertical)
{
    // Built once, at the first call, so the returned reference stays good while the program runs.
    static const Geometry verticalLayout{
        QStringLiteral(":/Resources/mainui_image/video_default_ver.png"),
        QPoint(456, 50),
        {QPoint(0, 110), QPoint(0, 180), QPoint(0, 250), QPoint(0, 320), QPoint(0, 390), QPoint(0, 460)},
        90,
        QRect(90, 0, 360, 640),
        QPoint(89, 315),
        QPoint(260, 10),
        154,
        QRect(240, 0, 120, 212),
        QSize(360, 640),
    };
    static const Geometry horizontalLayout{
        QStringLiteral(":/Resources/mainui_image/video_default.png"),
        QPoint(646, 50),
        {QPoint(535, 495), QPoint(35, 495), QPoint(135, 495), QPoint(235, 495), QPoint(335, 495),
            QPoint(435, 495)},
        70,
        QRect(0, 0, 640, 480),
        QPoint(229, 220),
        QPoint(540, 10),
        120,
        QRect(460, 0, 180, 135),
        QSize(640, 480),
    };
    return vertical ? verticalLayout : horizontalLayout;
}

std::optional<int> ScreenLayout::exchangedPipMode(int m, bool vertical)
{
    // Only a mode that does not fit the layout is exchanged: 2 becomes 3 when vertical, while 3
    // already fits there and gives nothing.
    if (vertical && m == 2)
        return 3;
    if (!vertical && m == 3)
        return 2;
    return std::nullopt;
}

ScreenLayout::PipChoice ScreenLayout::pipModeChoice(bool checked, bool vertical)
{
    if (!checked)
        return {1, QStringLiteral(":/Resources/mainui_image/exchange_ms.png")};
    if (vertical)
        return {3, QStringLiteral(":/Resources/mainui_image/exchange_tb.png")};
    return {2, QStringLiteral(":/Resources/mainui_image/exchange_lr.png")};
}

QString ScreenLayout::exchangePicture(int mode)
{
    // Runs before the layout exchange turns side by side into one above the
    // other (or back), so the picture is the one of the coming layout.
    switch (mode) {
    case 1:
        return QStringLiteral(":/Resources/mainui_image/exchange_ms.png");
    // Crosswise to pipModeChoice(), which pairs mode 2 with exchange_lr.png.
    case 2:
        return QStringLiteral(":/Resources/mainui_image/exchange_tb.png");
    case 3:
        return QStringLiteral(":/Resources/mainui_image/exchange_lr.png");
    default:
        return {};
    }
}

ScreenLayout::Rotation ScreenLayout::nextRotation(int state)
{
    // Presses from state 0 send -90, 90 and 0; a state out of range also returns to 0.
    switch (state) {
    case 0:
        return {1, -90};
    case 1:
        return {2, 90};
    default:
        return {0, 0};
    }
}

ScreenLayout::PopoutSize ScreenLayout::popoutSize(bool popped, bool horizontal)
{
    // The popped-out window is three quarters of the preview, 640 x 480 becoming 480 x 360, and
    // its close button starts 30 pixels from the right edge: 480 - 30 = 450, 270 - 30 = 240.
    if (!popped)
        return {std::nullopt, std::nullopt, horizontal ? QSize(640, 480) : QSize(360, 640)};
    if (horizontal)
        return {QSize(480, 360), QPoint(450, 0), QSize(480, 360)};
    return {QSize(270, 480), QPoint(240, 0), QSize(270, 480)};
}

QPoint ScreenLayout::popoutOffset(bool horizontal)
{
    return horizontal ? QPoint(86, 156) : QPoint(141, 86);
}
