/*
 * Renders OVButton in its various looks and compares the pixels with frames cut from resource
 * pictures. Most drawing cases follow one path: set the button type and picture, put the button in
 * a state with apply(), grab it, then compare through sameRegion(). The button type selects how
 * the picture is cut, and the gradient case checks colours at chosen points instead. The last two
 * cases cover automatic size and fading, where signals and the running animation matter more than
 * pixels.
 */
#include "tests/widgets/KitTestSupport.h"
#include "widgets/OVButton.h"

#include <QGraphicsOpacityEffect>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kClose = QStringLiteral(":/Resources/mainui_image/window_close.png");
const QString kVoice = QStringLiteral(":/Resources/mainui_image/voice_btn.png");
const QString kSlices = QStringLiteral(":/Resources/submainui_image/btnStrip.png");
const QString kFive = QStringLiteral(":/Resources/submainui_image/cursor_1.png");

enum class Look { Normal, Hover, Pressed, Checked, CheckedHover, CheckedPressed, Disabled, DisabledChecked };

// Sets the state through flags instead of mouse events, so the result does not depend on the real
// pointer. Each flag is written on each call, which lets one button go from look to look without
// leftovers.
void apply(OVButton& b, Look look)
{
    // Must come before setChecked(), which Qt ignores on a button that is not checkable.
    b.setCheckable(true);
    b.setChecked(look == Look::Checked || look == Look::CheckedHover || look == Look::CheckedPressed
        || look == Look::DisabledChecked);
    b.setDown(look == Look::Pressed || look == Look::CheckedPressed);
    // This is the attribute behind underMouse(), so the button looks hovered with no pointer over
    // it.
    b.setAttribute(Qt::WA_UnderMouse, look == Look::Hover || look == Look::CheckedHover);
    b.setEnabled(look != Look::Disabled && look != Look::DisabledChecked);
}

// Creates the application before each test body, as the buttons cannot be built without it.
class OVButtonTest : public ::testing::Test {
protected:
    void SetUp() override { ensureKitApp(); }
};

} // namespace

TEST_F(OVButtonTest, PictureButtonShowsTheFrameOfEachState)
{
    // three frames: normal, hover, pressed; checked falls back to pressed,
    // disabled to normal
    const struct {
        Look look;
        int frame;
    } cases[] = {{Look::Normal, 0}, {Look::Hover, 1}, {Look::Pressed, 2}, {Look::Checked, 2}, {Look::Disabled, 0}};
    for (const auto& c : cases) {
        OVButton b;
        b.setButtonType(1);
        b.setPicture(kClose);
        // The size of one frame, so the comparison covers the whole button.
        b.setFixedSize(30, 32);
        apply(b, c.look);
        EXPECT_TRUE(sameRegion(grabImage(&b), QRect(0, 0, 30, 32), pictureFrame(kClose, 3, c.frame)))
            << "frame " << c.frame;
    }
}

TEST_F(OVButtonTest, StripPictureGivesFiveStatesAndKeepsPathOnBadLoad)
{
    const struct {
        Look look;
        int frame;
    } cases[] = {{Look::Normal, 0}, {Look::Hover, 1}, {Look::Pressed, 2}, {Look::Checked, 3}, {Look::Disabled, 4}};
    for (const auto& c : cases) {
        OVButton b;
        b.setButtonType(1);
        b.setStripPicture(kFive);
        // A path that does not load must leave both the earlier path and its picture in place; the
        // frames compared below still come from kFive.
        b.setStripPicture(QStringLiteral(":/no/such/picture.png"));
        EXPECT_EQ(b.stripPicture(), kFive);
        b.setFixedSize(20, 20);
        apply(b, c.look);
        EXPECT_TRUE(sameRegion(grabImage(&b), QRect(0, 0, 20, 20), pictureFrame(kFive, 5, c.frame)))
            << "frame " << c.frame;
    }
}

TEST_F(OVButtonTest, IconButtonPicksOneOfEightFrames)
{
    // The two pressed looks sit in each other's half of the strip: pressed while unchecked is
    // frame 6, among the checked ones, and pressed while checked is frame 2.
    const struct {
        Look look;
        int frame;
    } cases[] = {{Look::Normal, 0}, {Look::Hover, 1}, {Look::CheckedPressed, 2}, {Look::Disabled, 3},
        {Look::Checked, 4}, {Look::CheckedHover, 5}, {Look::Pressed, 6}, {Look::DisabledChecked, 7}};
    for (const auto& c : cases) {
        OVButton b;
        b.setButtonType(6);
        b.setIconPixmap(kVoice);
        b.setFixedSize(40, 24);
        apply(b, c.look);
        EXPECT_EQ(b.iconFrameIndex(), c.frame);
        // top edge, centred horizontally
        EXPECT_TRUE(sameRegion(grabImage(&b), QRect(8, 0, 24, 24), pictureFrame(kVoice, 8, c.frame)))
            << "frame " << c.frame;
    }
}

TEST_F(OVButtonTest, IconButtonWithoutPictureDrawsNothing)
{
    OVButton b;
    b.setButtonType(6);
    // Text is set to show that it is not drawn in place of the absent picture.
    b.setText(QStringLiteral("text"));
    b.setFixedSize(40, 24);
    const QImage shot = grabImage(&b);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ASSERT_EQ(qAlpha(shot.pixel(x, y)), 0);
}

TEST_F(OVButtonTest, SlicedButtonDrawsCapsAndTilesTheMiddle)
{
    // state s uses frames 3s, 3s+1, 3s+2: 0 normal, 1 hover, 2 checked, 3 pressed, 4 disabled
    const struct {
        Look look;
        int state;
    } cases[] = {{Look::Normal, 0}, {Look::Hover, 1}, {Look::Checked, 2}, {Look::Pressed, 3}, {Look::Disabled, 4}};
    for (const auto& c : cases) {
        OVButton b;
        b.setButtonType(2);
        b.setStripPicture(kSlices);
        b.setFixedSize(40, 30);
        apply(b, c.look);
        const QImage shot = grabImage(&b);
        // Each frame is 8 wide, so 40 pixels hold a left cap at 0, middle tiles from 8 up to 32
        // and a right cap at 32. Hover, state 1, takes frames 3, 4 and 5. Comparing the middle at
        // both 8 and 16 shows that it repeats and is not stretched.
        EXPECT_TRUE(sameRegion(shot, QRect(0, 0, 8, 30), pictureFrame(kSlices, 15, 3 * c.state))) << c.state;
        EXPECT_TRUE(sameRegion(shot, QRect(8, 0, 8, 30), pictureFrame(kSlices, 15, 3 * c.state + 1))) << c.state;
        EXPECT_TRUE(sameRegion(shot, QRect(16, 0, 8, 30), pictureFrame(kSlices, 15, 3 * c.state + 1))) << c.state;
        EXPECT_TRUE(sameRegion(shot, QRect(32, 0, 8, 30), pictureFrame(kSlices, 15, 3 * c.state + 2))) << c.state;
    }
}

TEST_F(OVButtonTest, GradientButtonsFollowStateAndGreyOutDisabledText)
{
    // the body's top row under the rounded corner, just inside the outline
    const auto topColour = [](OVButton& b) { return QColor(grabImage(&b).pixel(b.width() / 2, 3)); };
    const auto bottomColour = [](OVButton& b) { return QColor(grabImage(&b).pixel(b.width() / 2, b.height() - 4)); };
    OVButton blue;
    blue.setFixedSize(80, 28);
    apply(blue, Look::Checked);
    EXPECT_GT(topColour(blue).blue(), 244);
    EXPECT_LT(bottomColour(blue).red(), 192);
    apply(blue, Look::Pressed);
    EXPECT_LT(topColour(blue).red(), 190); // reversed: the darker blue at the top

    OVButton green;
    green.setButtonType(0);
    green.setFixedSize(80, 28);
    apply(green, Look::Normal); // flags not all clear: the green look
    EXPECT_GT(topColour(green).green(), topColour(green).red());

    // hover: white to grey with the light-blue outline
    OVButton hover;
    hover.setFixedSize(80, 28);
    apply(hover, Look::Hover);
    // Row 1 lies on the outline. Light blue has far more blue than red, while the plain button's
    // rim below is close to grey, with a difference under 20.
    const QColor rim(grabImage(&hover).pixel(40, 1));
    EXPECT_GT(rim.blue() - rim.red(), 80);
    OVButton plain;
    plain.setFixedSize(80, 28);
    const QColor plainRim(grabImage(&plain).pixel(40, 1));
    EXPECT_LT(std::abs(plainRim.blue() - plainRim.red()), 20);

    // disabled text drawn in grey by the button itself
    OVButton off;
    off.setText(QStringLiteral("MMMM"));
    off.setFixedSize(80, 28);
    off.setEnabled(false);
    const QImage shot = grabImage(&off);
    bool grey = false;
    // One pixel of the exact grey is enough: glyph edges blend with the background, and only the
    // inside of a stroke keeps the pure colour. The scan stays in the middle, away from the
    // outline.
    for (int y = 8; y < 20 && !grey; ++y)
        for (int x = 20; x < 60 && !grey; ++x)
            grey = QColor(shot.pixel(x, y)) == QColor(128, 128, 128);
    EXPECT_TRUE(grey);
}

TEST_F(OVButtonTest, AutoSizeFollowsCheckedPicture)
{
    OVButton b;
    b.setButtonType(1);
    b.setCheckable(true);
    b.setStatePicture(OVButton::Normal, kClose, QRect(0, 0, 30, 32));
    b.setStatePicture(OVButton::Checked, kClose, QRect(0, 0, 20, 10));
    QSignalSpy resized(&b, &OVButton::buttonResized);
    b.setAutoSize(true); // unchecked: the checked picture's size
    EXPECT_EQ(b.size(), QSize(20, 10));
    // Checking moves the button to the Normal picture's 30 by 32. Together with the resize made at
    // once by setAutoSize(), that gives the two signals counted below.
    b.setChecked(true);
    EXPECT_EQ(b.size(), QSize(30, 32));
    EXPECT_EQ(resized.count(), 2);
}

TEST_F(OVButtonTest, FadeHidesOnlyAfterTheAnimation)
{
    QWidget host;
    auto* b = new OVButton(&host);
    b->setFadeEnabled(true);
    // isVisible() needs visible ancestors too, so without this the checks below could not tell a
    // fading button from a hidden one.
    host.show();
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(b->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // Lets the fade-in finish, so that hiding starts from a nearly opaque button. The limit is
    // only a ceiling for slow machines.
    QTRY_VERIFY_WITH_TIMEOUT(effect->opacity() > 0.99, 30000);
    b->setVisible(false);
    EXPECT_TRUE(b->isVisible()); // still fading out
    QTRY_VERIFY_WITH_TIMEOUT(!b->isVisible(), 30000);
    b->setVisible(true);
    EXPECT_TRUE(b->isVisible());
    // Removes the effect from the button, and Qt deletes a replaced effect, so the effect pointer
    // must not be used after this. With no fade left, hiding below takes hold immediately.
    b->setFadeEnabled(false);
    EXPECT_EQ(b->graphicsEffect(), nullptr);
    b->setVisible(false);
    EXPECT_FALSE(b->isVisible());
}
