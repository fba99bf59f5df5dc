#pragma once

// Where the tab panel's controls are in the main camera screen's own
// coordinates (the panel sits at (646, 50); its pages start 46 pixels
// lower, below the tab row), and small helpers the panel journeys share.
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/support/NumberedMedia.h"

#include <QImage>
#include <QXmlStreamReader>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace panels {

using namespace std::chrono_literals;

enum Tab { CameraTab, CaptureTab, FantasyTab, TextTab, MediaTab, LiveTab };

// The tab row's labels, measured on the English screen.
inline QPoint tab(Tab which)
{
    constexpr std::array<int, 6> centres {692, 775, 856, 926, 990, 1055};
    return QPoint(centres[which], 70);
}

constexpr QPoint kPage(646, 96);

// The preview and its open-camera button.
constexpr QPoint kPreview(6, 96);
constexpr QPoint kOpenCamera = kPreview + QPoint(229 + 91, 220 + 20);
// Points in the preview's upper and lower halves (the fake camera is red
// above, blue below).
constexpr QPoint kPreviewUpper = kPreview + QPoint(320, 150);
constexpr QPoint kPreviewLower = kPreview + QPoint(320, 330);
// The screen-capture button, first of the bottom row.
constexpr QRect kCaptureButton(52, 604, 44, 44);

// Fantasy: the Add button and the picture of the grid's cell (row, column).
constexpr QPoint kAddBackground = kPage + QPoint(55, 298);
inline QPoint backgroundCell(int row, int column)
{
    return kPage + QPoint(16 + 105 * column + 48, 330 + 95 * row + 38);
}

// Capture: the big button of a kind (0 display, 1 window, 2 area) and Start.
inline QPoint captureKind(int kind)
{
    return kPage + QPoint(130, 30 + 130 * kind + 42);
}
constexpr QRect kStartButton(kPage.x() + 175, kPage.y() + 440, 110, 40);

// The Text tab's caption box.
constexpr QRect kCaptionText(kPage.x() + 25, kPage.y() + 82, 410, 70);

// The main screen's picture of an area, in its own coordinates.
inline QImage grabScreen(const JourneyProgram& program, QRect area)
{
    return program.display().grab(area.translated(program.onScreen(QPoint(0, 0))));
}

// The Text tab is shown once its caption box is: the box's frame, a line of
// one colour darker than the page down its left side, with the box's white
// inside next to it. (Any change of the page is not enough: a program that
// has just started may still be painting the first tab's page there.)
inline bool captionBoxShown(const JourneyProgram& program)
{
    const QImage box = grabScreen(program, kCaptionText);
    if (box.width() < 3)
        return false;
    const QRgb frame = box.pixel(1, 8);
    if (qGray(frame) > 220)
        return false;
    for (int y = 8; y < 50; y += 2)
        if (box.pixel(1, y) != frame || qGray(box.pixel(2, y)) < 250)
            return false;
    return true;
}

inline bool openTextTab(const JourneyProgram& program)
{
    program.clickScreen(tab(TextTab));
    return JourneyDisplay::waitUntil([&] { return captionBoxShown(program); }, 30s);
}

// A text field takes the keys typed only once the program has given it the
// keyboard and made its window the active one; keys typed before are lost.
// Then, and only then, its cursor blinks: a watch of the field that is true
// once its picture has changed twice over (the first change may be the
// click's own repaint).
class BlinkingCursor {
public:
    BlinkingCursor(const JourneyProgram& program, QRect field)
        : program_(program)
        , field_(field)
        , last_(grabScreen(program, field))
    {
    }
    bool operator()()
    {
        const QImage now = grabScreen(program_, field_);
        if (now != last_) {
            ++changes_;
            last_ = now;
        }
        return changes_ >= 2;
    }

private:
    const JourneyProgram& program_;
    QRect field_;
    QImage last_;
    int changes_ = 0;
};

inline bool waitForBlinkingCursor(const JourneyProgram& program, QRect field)
{
    BlinkingCursor blinking(program, field);
    return JourneyDisplay::waitUntil([&] { return blinking(); }, 30s);
}

// Clicks a tab and waits until its page is shown (its blue Add or Start
// button is there), so that the next click lands on that page.
inline bool openTab(const JourneyProgram& program, Tab which)
{
    program.clickScreen(tab(which));
    const QPoint marker = which == FantasyTab ? kAddBackground + QPoint(-24, -6) : kStartButton.center() + QPoint(-40, 0);
    return JourneyDisplay::waitUntil(
        [&] { return nearColour(program.display().pixel(program.onScreen(marker)), 20, 130, 230, 60); }, 30s);
}

// How many pixels of two pictures of one size differ in being near white
// (a caption's ink on a coloured button), and how many are near white in
// the first.
struct InkDifference {
    int inked = 0;
    int differing = 0;
};
inline InkDifference inkDifference(const QImage& a, const QImage& b)
{
    InkDifference out;
    const auto white = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; };
    for (int y = 0; y < a.height() && y < b.height(); ++y)
        for (int x = 0; x < a.width() && x < b.width(); ++x) {
            const bool inA = white(a.pixel(x, y));
            out.inked += inA;
            out.differing += inA != white(b.pixel(x, y));
        }
    return out;
}

// The program's output holds no warning of a style sheet it could not read
// ("Could not parse stylesheet", "QCssParser::parseColorValue: ...").
inline bool styleSheetsRead(const std::string& output)
{
    return output.find("Could not parse") == std::string::npos && output.find("QCssParser") == std::string::npos;
}

// Quits as a user does: the program's icon in the tray, its menu (Setting,
// Voice, About, Exit, one under the other) and Exit. The caller waits for
// the program's end.
inline void exitFromTray(const JourneyProgram& program)
{
    const JourneyDisplay& display = program.display();
    const JourneyDisplay::Window icon = display.waitFor(
        [](const JourneyDisplay::Window& w) { return w.className == QLatin1String("OvelaCamera") && w.rect.width() < 64; },
        20s);
    if (!icon.id)
        return;
    display.rightClick(icon.rect.center());
    const JourneyDisplay::Window menu = display.waitFor(
        [](const JourneyDisplay::Window& w) { return w.overrideRedirect && w.rect.height() > 60 && w.rect.width() < 300; },
        20s);
    if (menu.id)
        display.click(QPoint(menu.rect.center().x(), menu.rect.bottom() - menu.rect.height() / 8));
}

// The notice a snapshot raises (where the photo went, or that it could not
// be saved) stands over the upper part of the preview for a while: true
// once it shows.
inline bool waitForPreviewNotice(const JourneyProgram& program)
{
    const QRect notice(program.onScreen(kPreview + QPoint(20, 120)), QSize(600, 60));
    return JourneyDisplay::waitUntil(
        [&] {
            const QImage shot = program.display().grab(notice);
            int white = 0;
            for (int x = 0; x < shot.width(); ++x)
                white += qGray(shot.pixel(x, 20)) > 200 || qGray(shot.pixel(x, 40)) > 200;
            return white > 10;
        },
        20s);
}

// The recordings (MP4 and FLV) in a folder, by name.
inline std::vector<std::filesystem::path> recordingsIn(const std::string& folder)
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file() && (entry.path().extension() == ".mp4" || entry.path().extension() == ".flv"))
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// The caption the program keeps on disk.
inline std::string storedCaption(const JourneyProgram& program)
{
    QXmlStreamReader reader(
        QByteArray::fromStdString(readWholeFile(program.configDir() + "/LocalData/textEffect.xml")));
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("content"))
            return reader.readElementText().toStdString();
    return {};
}

// The Live tab (its name is shorter in Chinese) and the Live page's start
// button, which stops a push that runs.
constexpr QPoint kLiveTab(1054, 67);
constexpr QPoint kChineseLiveTab(993, 67);
constexpr QPoint kStartPushButton(646 + 175 + 55, 50 + 46 + 380 + 20);

// Opens the Live tab; true once its blue start button shows.
inline bool showLivePage(const JourneyProgram& program, QPoint tab = kLiveTab)
{
    program.clickScreen(tab);
    const QPoint start = program.onScreen(kStartPushButton);
    return JourneyDisplay::waitUntil(
        [&] {
            const QRgb colour = program.display().pixel(start);
            return qBlue(colour) > 150 && qRed(colour) < 100;
        },
        30s);
}

// The main screen's title-bar gear, which opens the settings menu.
constexpr QPoint kGear(1030, 20);

// Opens the settings dialog (512 x 401) from the gear menu, by its first
// entry (the settings) or its second (the sound); the dialog once it is
// drawn where it stays, or no window.
inline JourneyDisplay::Window openSettingsDialog(const JourneyProgram& program, int entry = 0)
{
    const JourneyDisplay& display = program.display();
    program.clickScreen(kGear);
    const JourneyDisplay::Window menu
        = display.waitFor([](const JourneyDisplay::Window& w) { return w.overrideRedirect && w.rect.height() > 40; }, 30s);
    if (menu.id == 0)
        return {};
    // Its entries, one below the other.
    const int entryHeight = (menu.rect.height() - 8) / 3;
    display.click(QPoint(menu.rect.center().x(), menu.rect.top() + 4 + entryHeight * entry + entryHeight / 2));
    JourneyDisplay::Window dialog = display.waitFor(
        [](const JourneyDisplay::Window& w) { return w.rect.size() == QSize(512, 401) && !w.overrideRedirect; }, 30s);
    // Drawn where it stays: its blue title strip is on the screen there.
    const auto drawn = [&] {
        dialog.rect = display.geometry(dialog.id);
        const QRgb strip = display.pixel(dialog.rect.topLeft() + QPoint(200, 10));
        return !dialog.rect.isEmpty() && qBlue(strip) > 200 && qRed(strip) < 120;
    };
    if (dialog.id == 0 || !JourneyDisplay::waitUntil(drawn, 30s))
        return {};
    return dialog;
}

// Whether the server's copy of a push comes to hold more than its header.
inline bool serverCopyGrows(const std::string& copy)
{
    return JourneyDisplay::waitUntil(
        [&] {
            std::error_code error;
            return std::filesystem::file_size(copy, error) > 4096 && !error;
        },
        120s);
}

// Decodes every picture and sound block of a recording as a player does: the
// end of the last picture, and what the decoder complained about.
struct Played {
    double end = -1;
    std::string complaints;
};
inline Played play(const std::filesystem::path& file)
{
    Played played;
    ChildProcess::run(
        "/usr/bin/ffprobe", {"-v", "error", "-show_frames", "-o", "/dev/null", file.string()}, &played.complaints);
    const DecodedMedia media = decodeMedia(file.string());
    if (!media.pictures.empty())
        played.end = media.pictures.back().time;
    return played;
}

} // namespace panels
