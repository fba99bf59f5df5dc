/*
 * These tests cover two slider classes, the value tip shown beside one of them, and a label that
 * paints a time. Most of them set a range of 0 to 100 and a fixed size, so that the value expected
 * from a click can be worked out from the pixel. The painting tests grab the widget as an image
 * and compare it with single frames cut from the picture resources. Geometry is read back from the
 * widget after range, size, value and pictures are set, since it depends on all of them.
 */
#include "widgets/ChannelMicroValueTip.h"
#include "tests/widgets/KitTestSupport.h"
#include "widgets/OVSlider.h"
#include "widgets/OvTimerLabel.h"
#include "widgets/OvVolumeSlider.h"

#include <QTest>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Paths only; the pixmaps are loaded inside the tests, after the application exists. In the tests
// this picture is split into 12 frames and the volume handle into 2.
const QString kStrip = QStringLiteral(":/Resources/submainui_image/slider_hor.png");
const QString kGroove = QStringLiteral(":/Resources/mainui_image/volume_groove.png");
const QString kHandle = QStringLiteral(":/Resources/mainui_image/volume_handle.png");

// Whether the frame was painted at `at`: every opaque pixel of it shows.
bool drawnOnTop(const QImage& shot, const QPoint& at, const QImage& frame)
{
    int opaque = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb f = frame.pixel(x, y);
            // Half transparent pixels blend with whatever lies below, so their final colour cannot
            // be predicted from the frame.
            if (qAlpha(f) != 255)
                continue;
            const QPoint p = at + QPoint(x, y);
            // A frame that is partly cut off counts as not drawn.
            if (!shot.rect().contains(p))
                return false;
            const QRgb s = shot.pixel(p);
            // Each channel may be off by 3, so a frame value of 200 accepts 197 to 203.
            if (std::abs(qRed(s) - qRed(f)) > 3 || std::abs(qGreen(s) - qGreen(f)) > 3
                || std::abs(qBlue(s) - qBlue(f)) > 3)
                return false;
            ++opaque;
        }
    }
    // A null or fully transparent frame would otherwise count as found without one pixel having
    // been compared.
    return opaque > 0;
}

} // namespace

TEST(OVSlider, ClickJumpsToThePositionWithOrWithoutAPicture)
{
    ensureKitApp();
    for (bool picture : {false, true}) {
        OVSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.resize(200, 20);
        if (picture)
            slider.setSliderPicture(kStrip, 3);
        // The kind passed with the picture becomes the drawing kind; without a picture it is 2.
        EXPECT_EQ(slider.drawingKind(), picture ? 3 : 2);
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(100, 10));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(100, 10));
        // The value is the click's share of the full width, 100 of 200 pixels, with no allowance
        // for the handle's width. The second click, at 50, gives 25.
        EXPECT_EQ(slider.value(), 50) << picture;
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(50, 10));
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(50, 10));
        EXPECT_EQ(slider.value(), 25) << picture;
    }
}

TEST(OVSlider, VerticalClickIsReadFromTheBottom)
{
    ensureKitApp();
    OVSlider slider(Qt::Vertical);
    slider.setRange(0, 100);
    slider.resize(20, 80);
    const struct {
        QPoint at;
        int value;
    } cases[] = {{{10, 20}, 75}, {{2, 20}, 75}, {{10, 79}, 1}, {{10, 0}, 100}};
    // The value is the distance from the bottom over the height: y 20 gives 60 of 80, so 75, and y
    // 79 gives 1 of 80, which is 1.25 and is cut to 1. The case at x 2 shows that the position
    // across the slider does not count.
    for (const auto& c : cases) {
        QTest::mousePress(&slider, Qt::LeftButton, {}, c.at);
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(slider.value(), c.value) << c.at.x() << "," << c.at.y();
    }
}

TEST(OVSlider, DragKeepsTheDraggedValue)
{
    ensureKitApp();
    OVSlider slider(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.resize(200, 20);
    slider.setValue(0);
    // Sent straight to the slider: the test library would turn a quick
    // second press into a double click.
    const auto send = [&](QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
        // The last two mouse arguments differ on purpose: the button is the one that changed, the
        // held set is the state afterwards. A move therefore has no button but left held, and the
        // release has left with nothing held.
        QMouseEvent e(type, QPointF(at), slider.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&slider, &e);
    };
    // Starting on the handle makes this a drag rather than a click on the groove.
    const QPoint start = slider.handleRect().center();
    const QPoint end = start + QPoint(60, 0);
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    // The exact value depends on the handle's width, so the test only asks that it moved and that
    // the release does not recompute it from the pointer position.
    const int dragged = slider.value();
    EXPECT_GT(dragged, 0);
    send(QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(slider.value(), dragged);
}

TEST(OVSlider, StyleSheetSizesTheHandleFromThePicture)
{
    ensureKitApp();
    OVSlider slider(Qt::Horizontal);
    slider.setSliderPicture(kStrip, 3);
    const QPixmap strip(kStrip);
    EXPECT_TRUE(slider.styleSheet().startsWith(QStringLiteral(" QSlider::handle:horizontal {\t")));
    // Both sides of the picture are divided by 12 as integers, so any remainder is dropped.
    EXPECT_TRUE(slider.styleSheet().contains(
        QStringLiteral("width: %1px;height:%2px;").arg(strip.width() / 12).arg(strip.height() / 12)));
    // The tabs are part of the generated text; 210 of them pin its layout, so reformatting the
    // style sheet breaks this check.
    EXPECT_EQ(slider.styleSheet().count(QLatin1Char('\t')), 15 * 14);
}

TEST(OVSlider, ValueTipFollowsTheValueBesideTheSlider)
{
    ensureKitApp();
    QWidget parent;
    parent.resize(300, 100);
    auto* slider = new OVSlider(Qt::Horizontal, &parent);
    slider->setGeometry(10, 30, 150, 20);
    slider->setRange(0, 100);
    slider->setValue(7);
    slider->showValueTip();
    ChannelMicroValueTip* tip = slider->valueTip();
    // An assertion that ends the test, because the lines below use the pointer.
    ASSERT_NE(tip, nullptr);
    // The tip is a sibling of the slider, so its position is in the same coordinates as the
    // slider's geometry.
    EXPECT_EQ(tip->parentWidget(), &parent);
    EXPECT_EQ(tip->text(), QStringLiteral("7"));
    // right() is the last column inside the slider, 10 + 150 - 1 = 159. Adding 1 gives the first
    // column outside and 2 more the gap, so the tip starts at 162.
    EXPECT_EQ(tip->x(), slider->geometry().right() + 1 + 2);
    // Centred on the slider's height and then one pixel lower: a tip 18 high gives 30 + 1 + 1 =
    // 32.
    EXPECT_EQ(tip->y(), 30 + (20 - tip->height()) / 2 + 1);
    slider->setValue(64);
    EXPECT_EQ(tip->text(), QStringLiteral("64"));
    slider->showValueTip();
    // A second call must reuse the tip instead of making another one.
    EXPECT_EQ(slider->valueTip(), tip);
}

TEST(OVSlider, PicturePaintingDrawsTheHandleFrameOfTheState)
{
    ensureKitApp();
    const QPixmap strip(kStrip);
    for (bool enabled : {true, false}) {
        OVSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.setValue(50);
        slider.resize(160, 24);
        slider.setSliderPicture(kStrip, 3);
        slider.setEnabled(enabled);
        EXPECT_EQ(slider.handleFrame(), enabled ? OVSlider::HandleNormal : OVSlider::HandleDisabled);
        const QImage shot = grabImage(&slider);
        const QRect h = slider.handleRect();
        // The frame starts at the handle's left edge and is centred vertically on it. The two
        // halves are rounded down separately, so folding them into one division could shift the
        // result by a pixel.
        const QPoint at(h.left(), h.top() + h.height() / 2 - strip.height() / 2);
        EXPECT_TRUE(drawnOnTop(shot, at, pictureFrame(kStrip, 12, slider.handleFrame()))) << enabled;
        const int other = enabled ? OVSlider::HandleDisabled : OVSlider::HandleNormal;
        // The frame of the other state must not match, which proves that the two frames can be
        // told apart here.
        EXPECT_FALSE(drawnOnTop(shot, at, pictureFrame(kStrip, 12, other))) << enabled;
    }
}

TEST(OVSlider, GrooveDrawnInOnePieceWhenTwoPartIsOff)
{
    ensureKitApp();
    // With the two-part groove, the track left and right of the handle
    // differ; with it off, both sides look the same whatever the value.
    const auto sides = [](bool twoPart, int value) {
        OVSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.resize(200, 24);
        slider.setSliderPicture(kStrip, 3);
        slider.setGrooveMode(twoPart);
        slider.setValue(value);
        const QImage shot = grabImage(&slider);
        const int y = slider.grooveRect().center().y();
        // The samples sit 40 pixels either side of the middle, so at value 50 the handle lies
        // between them.
        return qMakePair(shot.pixel(60, y), shot.pixel(140, y));
    };
    const auto split = sides(true, 50);
    EXPECT_NE(split.first, split.second);
    for (int value : {10, 50, 90}) {
        const auto whole = sides(false, value);
        EXPECT_EQ(whole.first, whole.second) << value;
    }
}

TEST(OvVolumeSlider, FreshSliderHasZeroHandleYetTakesClicks)
{
    ensureKitApp();
    OvVolumeSlider slider;
    // Set explicitly because a QSlider without an orientation argument is vertical.
    slider.setOrientation(Qt::Horizontal);
    // The member points to a pixmap that exists but is null, which gives the zero handle size in
    // the style sheet.
    EXPECT_TRUE(slider.m_groove->isNull());
    EXPECT_TRUE(slider.styleSheet().contains(QStringLiteral("width: 0px;height:0px;")));
    slider.setRange(0, 100);
    slider.resize(50, 10);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(0, 5));
    EXPECT_EQ(slider.value(), 0);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(0, 5));
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(49, 5));
    // The click is divided by the full width, so the last pixel of 50 gives 98 and not 100. It is
    // read before the release, as the value changes on the press.
    EXPECT_EQ(slider.value(), 100 * 49 / 50);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(49, 5));
    slider.setFocus();
    QTest::keyClick(&slider, Qt::Key_Left);
    // One key press moves by the default single step of 1, from 98 to 97.
    EXPECT_EQ(slider.value(), 100 * 49 / 50 - 1);
}

TEST(OvVolumeSlider, VerticalClickCountsFromTheBottom)
{
    ensureKitApp();
    OvVolumeSlider slider;
    slider.setOrientation(Qt::Vertical);
    slider.setRange(0, 100);
    slider.resize(10, 50);
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(5, 10));
    // y 10 leaves 40 of 50 pixels below it, so the value is 80.
    EXPECT_EQ(slider.value(), 100 * 40 / 50);
}

TEST(OvVolumeSlider, LevelFillsUpToTheHandleAndNeverWhenDisabled)
{
    ensureKitApp();
    OvVolumeSlider slider;
    slider.setOrientation(Qt::Horizontal);
    *slider.m_groove = QPixmap(kGroove);
    *slider.m_handle = QPixmap(kHandle);
    slider.setRange(0, 100);
    slider.setValue(60);
    slider.resize(120, 10);
    // Read only now, because pictures, value and size all move the handle.
    const int handleLeft = slider.handleRect().left();
    const struct {
        int level;
        // The level is scaled to the space left of the handle, not to the whole groove: with the
        // handle at 70, level 50 would fill 35 pixels and level 100 all 70.
        int width;
    } cases[] = {{0, 0}, {50, 50 * handleLeft / 100}, {100, handleLeft}};
    for (const auto& c : cases) {
        slider.m_level = c.level;
        EXPECT_EQ(slider.levelRect().width(), c.width) << c.level;
    }
    EXPECT_EQ(slider.handleFrame(), 0);
    slider.setEnabled(false);
    // The level is still 100 from the last case, so the empty rectangle comes from the disabled
    // state alone.
    EXPECT_TRUE(slider.levelRect().isNull());
    EXPECT_EQ(slider.handleFrame(), 1);
    // the disabled look: third groove frame and second handle frame
    const QImage shot = grabImage(&slider);
    const QRect h = slider.handleRect();
    // Here the frame is expected exactly at the handle's corner, without the vertical centring
    // used for OVSlider.
    EXPECT_TRUE(drawnOnTop(shot, h.topLeft(), pictureFrame(kHandle, 2, 1)));
    EXPECT_FALSE(drawnOnTop(shot, h.topLeft(), pictureFrame(kHandle, 2, 0)));
}

TEST(ChannelMicroValueTip, ShowsTheNumberItWasBuiltWith)
{
    ensureKitApp();
    for (int v : {0, -5, 42}) {
        ChannelMicroValueTip tip(nullptr, v);
        EXPECT_EQ(tip.text(), QString::number(v));
        // The size is fixed and does not follow the number of digits or the sign.
        EXPECT_EQ(tip.size(), QSize(30, 18));
    }
}

TEST(OvTimerLabel, InvalidTimeKeepsThePictureAndResizeAppliesNextTime)
{
    ensureKitApp();
    OvTimerLabel label;
    label.resize(100, 24);
    label.setTime(QTime(0, 1, 2));
    const QImage first = label.pixmap().toImage();
    // The scan below reads up to x 95 and y 23, so a smaller picture must stop the test here.
    ASSERT_EQ(first.size(), QSize(100, 24));
    // red digits right of the icon
    bool red = false;
    for (int x = 26; x < 96 && !red; ++x) {
        for (int y = 0; y < 24 && !red; ++y) {
            const QColor c = first.pixelColor(x, y);
            // Strong red with little green and near full opacity; one such pixel is enough and
            // ends both loops.
            red = c.alpha() > 200 && c.red() > 200 && c.green() < 60;
        }
    }
    EXPECT_TRUE(red);
    label.setTime(QTime());
    EXPECT_EQ(label.pixmap().toImage(), first);
    label.resize(140, 30);
    // Resizing alone does not repaint the picture; the next valid time draws it at the new size.
    EXPECT_EQ(label.pixmap().size(), QSize(100, 24));
    label.setTime(QTime(0, 1, 3));
    EXPECT_EQ(label.pixmap().size(), QSize(140, 30));
}
