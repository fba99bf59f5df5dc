// Effects as a user meets them on the camera's effect page: a filter that
// comes off again, colours saved last time that are there at once, and an
// own effect that survives the program being killed; Quality, which needs
// the camera on; Pendant › Add on a desktop without a Videos folder. What
// counts is the picture a chat program receives from the virtual camera and
// what the user finds on the page and in its dialogs.
#include "tests/journeys/support/JourneyProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

using namespace std::chrono_literals;

// Places in the main screen (its own coordinates). The preview with its big
// open-camera button; the right-hand panel's first page, the effect page,
// starts below the panel's own tab row.
constexpr QPoint kPreview(6, 96);
constexpr QPoint kOpenCameraButton = kPreview + QPoint(229 + 91, 220 + 20);
constexpr QPoint kEffectPage(646, 96);
// The effect page's tabs in English, and what lies on its pages: the first
// cell of a grid, a local grid's add button, and the close mark of the first
// chip in the applied-effect panel below the grids.
constexpr QPoint kFilterTab = kEffectPage + QPoint(168, 22);
constexpr QPoint kScenesTab = kEffectPage + QPoint(225, 22);
constexpr QPoint kPendantTab = kEffectPage + QPoint(339, 22);
constexpr QPoint kFirstCell = kEffectPage + QPoint(16 + 52, 96 + 47);
constexpr QPoint kAddButton = kEffectPage + QPoint(25 + 30, 46 + 12 + 13);
// A point of the add button's blue face beside its caption.
constexpr QPoint kAddButtonFace = kEffectPage + QPoint(25 + 5, 46 + 12 + 5);
constexpr QPoint kFirstChipClose = kEffectPage + QPoint(25 + 88 + 8, 392 + 38 + 5 + 8);
// The Graphics tab's Quality button, beside the camera's format.
constexpr QPoint kQualityButton = kEffectPage + QPoint(365 + 35, 46 + 65 + 13);

// The fake webcam's picture: red above, blue below.
bool upright(const QImage& frame)
{
    return nearColour(frame.pixel(640, 180), 220, 40, 40) && nearColour(frame.pixel(640, 540), 40, 40, 220);
}

bool grey(QRgb c)
{
    return std::abs(qRed(c) - qGreen(c)) < 16 && std::abs(qGreen(c) - qBlue(c)) < 16
        && std::abs(qRed(c) - qBlue(c)) < 16;
}

// Both halves without colour, and not the black of no picture.
bool greyed(const QImage& frame)
{
    const QRgb top = frame.pixel(640, 180), bottom = frame.pixel(640, 540);
    return grey(top) && grey(bottom) && qGray(top) > 40 && qGray(bottom) > 40;
}

bool green(const QImage& frame)
{
    return nearColour(frame.pixel(640, 180), 20, 200, 60, 60) && nearColour(frame.pixel(640, 540), 20, 200, 60, 60);
}

// The picture a chat program receives at 1280 x 720.
QImage clientFrame(const JourneyProgram& program)
{
    static int look = 0;
    const std::string out = program.profile().root() + "/client" + std::to_string(++look);
    std::string log;
    if (program.runTool("vcam-probe", {"--size", "1280x720", "--format", "RGB32", "--frames", "10", "--out", out},
            &log)
        != 0)
        return QImage();
    return QImage(QString::fromStdString(out + "/frame-0009.png"));
}

// Waits until a chat program receives a picture that passes the test.
bool clientSees(const JourneyProgram& program, const std::function<bool(const QImage&)>& test)
{
    return JourneyDisplay::waitUntil(
        [&] {
            const QImage frame = clientFrame(program);
            return frame.size() == QSize(1280, 720) && test(frame);
        },
        90s);
}

bool openCamera(JourneyProgram& program)
{
    program.clickScreen(kOpenCameraButton);
    const JourneyDisplay& display = program.display();
    const QPoint upper = program.onScreen(kPreview + QPoint(320, 150));
    const QPoint lower = program.onScreen(kPreview + QPoint(320, 330));
    return JourneyDisplay::waitUntil(
        [&] { return nearColour(display.pixel(upper), 220, 40, 40) && nearColour(display.pixel(lower), 40, 40, 220); },
        30s);
}

// The effect page shows a tab once the blue line below the tabs' names is
// under its name (the line slides there from the tab shown before).
bool tabShown(const JourneyProgram& program, QPoint tab)
{
    for (int below = 19; below <= 24; ++below)
        if (nearColour(program.display().pixel(program.onScreen(tab + QPoint(0, below))), 14, 128, 222, 40))
            return true;
    return false;
}

// Shows a page of the user's own effects (Scenes, Lighting, Pendant) as a
// user does: the tab, then its add button once it is there to click.
bool showLocalPage(const JourneyProgram& program, QPoint tab)
{
    program.clickScreen(tab);
    const QPoint face = program.onScreen(kAddButtonFace);
    return JourneyDisplay::waitUntil([&] { return nearColour(program.display().pixel(face), 15, 137, 238); }, 30s);
}

// The add button, its file dialog, the picture's path typed as a user types
// it once the dialog has the keyboard.
bool addPicture(const JourneyProgram& program, const std::string& path)
{
    program.clickScreen(kAddButton);
    const JourneyDisplay& display = program.display();
    const JourneyDisplay::Window dialog = display.waitFor(
        [](const JourneyDisplay::Window& w) { return w.title == QStringLiteral("Add effects"); }, 30s);
    if (dialog.id == 0 || !JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(dialog.id); }, 30s))
        return false;
    display.type(path);
    display.key("Return");
    return JourneyDisplay::waitUntil([&] { return !display.shown(dialog.id); }, 30s);
}

// A 640 x 360 sticker at the top-left corner of the picture, over the
// webcam's red and blue halves: inside it green, right of it and below it
// the webcam.
std::string describe(const QImage& frame)
{
    std::string out;
    for (const QPoint p : {QPoint(40, 40), QPoint(600, 330), QPoint(700, 180), QPoint(300, 420), QPoint(1000, 600)}) {
        const QRgb c = frame.isNull() ? 0 : frame.pixel(p);
        out += "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")=" + std::to_string(qRed(c)) + ","
            + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c)) + " ";
    }
    return out;
}

bool stickerTopLeft(const QImage& frame)
{
    const auto isGreen = [&](int x, int y) { return nearColour(frame.pixel(x, y), 20, 200, 60, 60); };
    return isGreen(40, 40) && isGreen(600, 330) && nearColour(frame.pixel(700, 180), 220, 40, 40)
        && nearColour(frame.pixel(300, 420), 40, 40, 220) && nearColour(frame.pixel(1000, 600), 40, 40, 220);
}

QString fileText(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writePicture(const std::string& path, QSize size, QColor colour)
{
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(QString::fromStdString(path));
}

// An effect catalogue as its package installs it, offering one colour
// filter that takes all colour out of the picture.
void installGreyFilter(const JourneyProgram& program)
{
    const std::string folder = program.configDir() + "/VideoEffect/EffectSystem";
    QDir().mkpath(QString::fromStdString(folder + "/filter/grey"));
    writeWholeFile(folder + "/version.ini", "[config]\nver=1\n");
    writePicture(folder + "/filter/grey.png", QSize(84, 72), QColor(128, 128, 128));
    writeWholeFile(folder + "/sysEffect.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GroupEffects>\n<effects videoType=\"filter\">\n"
        "<Effect><name>灰色</name><englishname>Grey</englishname><path>grey.flt</path>"
        "<EffectId>65</EffectId><SaturationValue>-100</SaturationValue></Effect>\n</effects>\n</GroupEffects>\n");
}

} // namespace

// The user applies a grey filter from the Filter tab and takes it off again
// with its chip's close mark: the chat program sees the grey picture, then
// the webcam's own colours again.
TEST(Effects, AGreyFilterComesOffAgain)
{
    JourneyProgram program;
    installGreyFilter(program);
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openCamera(program)) << program.output();
    ASSERT_TRUE(clientSees(program, upright));

    program.clickScreen(kFilterTab);
    // The cell's own grey picture: the light ground that the tab shown
    // before has there holds no colour either.
    const QPoint cell = program.onScreen(kFirstCell);
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return nearColour(program.display().pixel(cell), 128, 128, 128, 30); }, 30s))
        << "the filter's cell shows on the Filter tab";
    program.clickScreen(kFirstCell);
    EXPECT_TRUE(clientSees(program, greyed)) << program.output();
    program.keepScreenshot("grey-filter-applied");
    const std::string used = program.configDir() + "/LocalData/usedEffect.xml";
    EXPECT_TRUE(fileText(used).contains(QStringLiteral("<name>Grey</name>"))) << "kept as it was applied";

    program.clickScreen(kFirstChipClose);
    EXPECT_TRUE(clientSees(program, upright)) << "the webcam's colours come back";
    program.keepScreenshot("grey-filter-removed");
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return !fileText(used).contains(QStringLiteral("Grey")); }, 10s));
    EXPECT_TRUE(program.running());
}

// Colours the user turned down last time are in the picture as soon as the
// camera is open, without opening the colour dialog.
TEST(Effects, SavedColoursAreInThePictureFromTheStart)
{
    JourneyProgram program;
    QDir().mkpath(QString::fromStdString(program.configDir() + "/LocalData"));
    writeWholeFile(program.configDir() + "/LocalData/usedEffect.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<effects>\n"
        "<smart_beauty><SlimType>1</SlimType><VantiroSlimValue>0</VantiroSlimValue><ClassSlimValue>0</ClassSlimValue>"
        "<UsedSlim>0</UsedSlim><DermaValue>0</DermaValue><usedDerma>0</usedDerma><LightnessValue>0</LightnessValue>"
        "<isUseLightness>0</isUseLightness><DistinctValue>0</DistinctValue><isUseDistinct>0</isUseDistinct>"
        "</smart_beauty>\n"
        "<video_setting_effect><HueValue>0</HueValue><SaturationValue>-100</SaturationValue><CyanValue>0</CyanValue>"
        "<MagentaValue>0</MagentaValue><YellowValue>0</YellowValue><ContrastValue>0</ContrastValue>"
        "<UsedConfig></UsedConfig></video_setting_effect>\n"
        "<distance_adjust><Distance>0</Distance><XPos>20</XPos><YPos>30</YPos></distance_adjust>\n"
        "<face_adjust/>\n</effects>\n");
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.clickScreen(kOpenCameraButton);
    EXPECT_TRUE(clientSees(program, greyed)) << program.output();
    program.keepScreenshot("saved-colours-at-start");
}

// Offline, as the program ships: the user adds a picture of their own as a
// scene, applies it, and the program is killed. At the next start the scene
// is in its grid and applied, its chip takes it off, and its name is kept.
TEST(Effects, AnOwnEffectSurvivesTheProgramBeingKilled)
{
    JourneyProgram program;
    const std::string picture = program.profile().root() + "/pictures/window.png";
    writePicture(picture, QSize(1280, 720), QColor(20, 200, 60));
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openCamera(program)) << program.output();

    ASSERT_TRUE(showLocalPage(program, kScenesTab)) << program.output();
    ASSERT_TRUE(addPicture(program, picture)) << "the file dialog takes the picture: " << program.output();
    const JourneyDisplay& display = program.display();
    const QPoint cell = program.onScreen(kFirstCell);
    const auto cellShown = [&] { return nearColour(display.pixel(cell), 20, 200, 60, 60); };
    ASSERT_TRUE(JourneyDisplay::waitUntil(cellShown, 30s)) << "the picture's cell is in the grid";
    program.clickScreen(kFirstCell);
    ASSERT_TRUE(clientSees(program, green)) << program.output();

    // Both lists are on file as soon as they changed; then the program dies.
    const std::string local = program.configDir() + "/VideoEffect/EffectLocal/localEffect.xml";
    const std::string used = program.configDir() + "/LocalData/usedEffect.xml";
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            return fileText(local).contains(QStringLiteral("<name>window</name>"))
                && fileText(used).contains(QStringLiteral("window.png"));
        },
        10s));
    program.signal(SIGKILL);
    program.waitForExit();

    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.clickScreen(kOpenCameraButton);
    EXPECT_TRUE(clientSees(program, green)) << "the scene is applied again";
    program.clickScreen(kScenesTab);
    EXPECT_TRUE(JourneyDisplay::waitUntil(cellShown, 30s)) << "its cell is in the grid";
    program.keepScreenshot("own-effect-after-kill");
    program.clickScreen(kFirstChipClose);
    EXPECT_TRUE(clientSees(program, upright)) << "its chip takes it off";
    program.clickScreen(kFirstCell);
    EXPECT_TRUE(clientSees(program, green)) << "its cell applies it again";

    // The list written again in English (a second picture added) keeps the
    // first one's name.
    const std::string second = program.profile().root() + "/pictures/door.png";
    writePicture(second, QSize(640, 360), QColor(200, 40, 200));
    ASSERT_TRUE(addPicture(program, second)) << program.output();
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            return fileText(local).contains(QStringLiteral("<name>door</name>"))
                && fileText(local).contains(QStringLiteral("<name>window</name>"));
        },
        30s))
        << fileText(local).toStdString();
}

// The user adds a picture of their own as a sticker: it sits in the top-left
// corner at its own size. After the program is killed and started again the
// sticker is back, at that same place and size, not stretched over the
// whole picture.
TEST(Effects, AnOwnStickerComesBackAtItsPlaceAndSize)
{
    JourneyProgram program;
    const std::string picture = program.profile().root() + "/pictures/badge.png";
    writePicture(picture, QSize(640, 360), QColor(20, 200, 60));
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openCamera(program)) << program.output();

    ASSERT_TRUE(showLocalPage(program, kPendantTab)) << program.output();
    ASSERT_TRUE(addPicture(program, picture)) << "the file dialog takes the picture: " << program.output();
    const JourneyDisplay& display = program.display();
    const QPoint cell = program.onScreen(kFirstCell);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return nearColour(display.pixel(cell), 20, 200, 60, 60); }, 30s))
        << "the picture's cell is in the sticker grid";
    program.clickScreen(kFirstCell);
    const bool added = clientSees(program, stickerTopLeft);
    program.keepScreenshot("own-sticker-added");
    ASSERT_TRUE(added) << describe(clientFrame(program)) << program.output();

    const std::string local = program.configDir() + "/VideoEffect/EffectLocal/localEffect.xml";
    const std::string used = program.configDir() + "/LocalData/usedEffect.xml";
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            return fileText(local).contains(QStringLiteral("badge"))
                && fileText(used).contains(QStringLiteral("badge.png"));
        },
        10s));
    program.signal(SIGKILL);
    program.waitForExit();

    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.clickScreen(kOpenCameraButton);
    EXPECT_TRUE(clientSees(program, stickerTopLeft))
        << "the sticker is back at its place and size: " << describe(clientFrame(program));
    program.keepScreenshot("own-sticker-after-kill");
}

// Offline, with no effect catalogue: the catalogue's tabs say in words, under
// the no-network picture and above the retry button, why they are empty.
TEST(Effects, OfflineTheCatalogueTabsSayWhyTheyAreEmpty)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const QRect words(program.onScreen(kEffectPage + QPoint(51, 244)), QSize(360, 34));
    const auto wordsShown = [&] {
        const QImage area = program.display().grab(words);
        // Grey writing on the page's light ground.
        int ink = 0, ground = 0;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) {
                const int grey = qGray(area.pixel(x, y));
                ink += grey > 60 && grey < 170;
                ground += grey > 220;
            }
        return ink > 40 && ground > area.width() * area.height() / 2;
    };
    for (const QPoint tab : {kFilterTab, kScenesTab, kPendantTab}) {
        program.clickScreen(tab);
        // The words of the tab before stand in the same place: they are
        // judged once the tab clicked is the one shown.
        EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return tabShown(program, tab); }, 30s)) << "tab at " << tab.x();
        EXPECT_TRUE(JourneyDisplay::waitUntil(wordsShown, 60s)) << "tab at " << tab.x();
    }
    program.keepScreenshot("effects-offline-pendant");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
}

// Quality opens the webcam's own settings, which it has only while it runs:
// with the camera off a tip says what Quality needs; once the camera is on,
// the camera's settings window opens.
TEST(Effects, QualitySaysItNeedsTheCameraOnThenOpensTheCamerasSettings)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();
    program.clickScreen(kQualityButton);
    const JourneyDisplay::Window tip = program.waitForTip();
    ASSERT_NE(tip.id, 0u) << "Quality with the camera off says nothing: " << program.output();
    program.keepScreenshot("quality-camera-off", tip.rect);
    EXPECT_NE(program.log().find("Quality needs the camera on."), std::string::npos) << program.log();
    // Its OK button.
    display.click(tip.rect.topLeft() + QPoint(116 + 30, 130 + 13));
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !display.shown(tip.id); }, 30s));

    ASSERT_TRUE(openCamera(program)) << program.output();
    program.clickScreen(kQualityButton);
    const JourneyDisplay::Window settings = display.waitFor(
        [](const JourneyDisplay::Window& w) { return w.title == QStringLiteral("Camera properties"); }, 30s);
    EXPECT_NE(settings.id, 0u) << "the camera's settings do not open: " << program.output();
    program.keepScreenshot("quality-camera-on");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
}

// Pendant › Add on a desktop without a Videos folder (where the dialog would
// first look): the file dialog opens in a folder that is there, with nothing
// typed in its name box, and the picture the user picks there is added.
TEST(Effects, PendantAddOpensWithNothingTypedWhereNoVideosFolderIs)
{
    JourneyProgram program;
    const std::string home = program.profile().root() + "/home";
    ASSERT_FALSE(QFileInfo::exists(QString::fromStdString(home + "/Videos")));
    writePicture(home + "/badge.png", QSize(640, 360), QColor(20, 200, 60));
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(showLocalPage(program, kPendantTab)) << program.output();
    program.clickScreen(kAddButton);
    const JourneyDisplay& display = program.display();
    const JourneyDisplay::Window dialog = display.waitFor(
        [](const JourneyDisplay::Window& w) { return w.title == QStringLiteral("Add effects"); }, 30s);
    ASSERT_NE(dialog.id, 0u) << program.output();
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(dialog.id); }, 30s));
    // The name box, the dialog's second row from its foot, from past its
    // text cursor to its right end: white, with nothing written or marked
    // in it.
    const QRect box = display.geometry(dialog.id);
    const QRect inside(box.left() + 100, box.bottom() - 63, box.width() - 210, 12);
    const auto nothingTyped = [&] {
        const QImage area = display.grab(inside);
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                if (qGray(area.pixel(x, y)) < 200)
                    return false;
        return true;
    };
    // (A name typed there stays; a dialog still being drawn on a busy
    // machine only looks written for a moment.)
    EXPECT_TRUE(JourneyDisplay::waitUntil(nothingTyped, 10s)) << "a name stands in the dialog's name box";
    program.keepScreenshot("pendant-add-dialog", box);
    // The folder it lists holds the picture: its name is enough.
    display.type("badge.png");
    display.key("Return");
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !display.shown(dialog.id); }, 30s));
    const QPoint cell = program.onScreen(kFirstCell);
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return nearColour(display.pixel(cell), 20, 200, 60, 60); }, 30s))
        << "the picture's cell is in the sticker grid";
}
