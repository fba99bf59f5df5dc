/*
 * Runs a check box and a radio button through one shared table of states, since both cut a
 * six-frame picture in the same order. The check box is also compared pixel by pixel, the radio
 * button by the offset of its frame. Without a picture the two differ: the check box paints no
 * indicator, while the radio button leaves it to the style.
 */
#include "tests/widgets/KitTestSupport.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVRadioButton.h"

#include <gtest/gtest.h>

namespace {

const QString kCheck = QStringLiteral(":/Resources/submainui_image/checkBox.png");
const QString kRadio = QStringLiteral(":/Resources/setting_image/radiobutton.png");

struct Case {
    bool enabled, checked, hover;
    // While enabled, checked counts 2 and hover 1, so both together give 3. Disabled starts at 4
    // and adds 1 when checked.
    int frame;
};
// normal, hover, checked, checked hover, disabled, disabled checked; hovering
// a disabled box changes nothing
const Case kCases[] = {{true, false, false, 0}, {true, false, true, 1}, {true, true, false, 2}, {true, true, true, 3},
    {false, false, false, 4}, {false, true, false, 5}, {false, true, true, 5}};

} // namespace

TEST(OVCheckBox, ShowsTheFrameOfEachOfSixStates)
{
    ensureKitApp();
    for (const Case& c : kCases) {
        OVCheckBox box;
        box.setPicture(kCheck);
        box.resize(60, 22);
        box.setChecked(c.checked);
        box.setEnabled(c.enabled);
        box.setAttribute(Qt::WA_UnderMouse, c.hover);
        EXPECT_EQ(box.frameIndex(), c.frame);
        const QRect where = box.indicatorFrameRect(16);
        // sameRegion() also fails on a size mismatch, so this pins the rectangle to the size of
        // one frame.
        EXPECT_TRUE(sameRegion(grabImage(&box), where, pictureFrame(kCheck, 6, c.frame))) << "frame " << c.frame;
    }
}

TEST(OVCheckBox, WithoutPictureDrawsOnlyTheCaption)
{
    ensureKitApp();
    OVCheckBox box;
    box.resize(60, 22);
    // No caption is set, so the grab must be fully transparent.
    const QImage shot = grabImage(&box);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ASSERT_EQ(qAlpha(shot.pixel(x, y)), 0);
}

TEST(OVRadioButton, CutsSixFramesAndFallsBackToTheStyle)
{
    ensureKitApp();
    for (const Case& c : kCases) {
        OVRadioButton radio;
        radio.setPicture(kRadio);
        radio.setEnabled(c.enabled);
        radio.setChecked(c.checked);
        radio.setAttribute(Qt::WA_UnderMouse, c.hover);
        // The argument is the width of the whole strip: 120 over six frames is 20 each, so frame 5
        // starts at 100.
        EXPECT_EQ(radio.frameLeft(120), c.frame * 20);
    }
    OVRadioButton plain;
    plain.resize(40, 20);
    QImage shot = grabImage(&plain);
    int painted = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            painted += qAlpha(shot.pixel(x, y)) > 0;
    EXPECT_GT(painted, 20); // the style's own indicator
}
