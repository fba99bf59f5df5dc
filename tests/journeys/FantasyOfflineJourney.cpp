// The Fantasy tab as shipped: no effect catalogue (it never arrives here).
// A user who keyed the webcam's blue in an earlier session adds a picture of
// their own as the background, clicks it and sees it behind the camera
// picture; after a restart, or after the program was killed, it is still in
// the grid and still does its work.
#include "tests/journeys/PanelPlaces.h"

#include "tests/support/TempXdgEnv.h"
#include "ui/effects/store/EffectFilePaths.h"
#include "ui/effects/store/UsedBackgroundFile.h"
#include "ui/effects/store/effects_config.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>

using namespace panels;

namespace {

class FantasyOffline : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No catalogue server answers: the shipped state.
        QSettings settings(QString::fromStdString(program.configDir() + "/settingConfig.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("service_address/effect_server"), QStringLiteral("http://127.0.0.1:9"));
        settings.sync();
        // The earlier session: the matte on, keyed on the webcam's blue.
        MatEffectSettings keyed;
        keyed.isMat = true;
        keyed.matcolor = QColor(40, 40, 220);
        keyed.similarityvalue = 300;
        QDir().mkpath(QFileInfo(EffectFilePaths::localDataFile("usedBackground.xml")).path());
        ASSERT_TRUE(UsedBackgroundFile::write(EffectFilePaths::localDataFile("usedBackground.xml"), keyed));
        // The user's own picture, a green meadow.
        meadow = program.profile().root() + "/pictures/meadow.png";
        QDir().mkpath(QString::fromStdString(program.profile().root() + "/pictures"));
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(qRgb(30, 200, 40));
        ASSERT_TRUE(picture.save(QString::fromStdString(meadow)));
    }

    bool shows(QPoint inScreen, int r, int g, int b) const
    {
        return nearColour(program.display().pixel(program.onScreen(inScreen)), r, g, b, 50);
    }
    bool waitShows(QPoint inScreen, int r, int g, int b) const
    {
        return JourneyDisplay::waitUntil([&] { return shows(inScreen, r, g, b); }, 30s);
    }
    void openCamera() const
    {
        program.clickScreen(kOpenCamera);
        EXPECT_TRUE(waitShows(kPreviewUpper, 220, 40, 40)) << program.output();
    }
    // Add, its file dialog, the picture's path typed as a user types it.
    void addMeadow() const
    {
        ASSERT_TRUE(openTab(program, FantasyTab)) << program.output();
        program.clickScreen(kAddBackground);
        const JourneyDisplay::Window dialog = program.display().waitFor(
            [](const JourneyDisplay::Window& w) { return w.title == QStringLiteral("Add effects"); }, 30s);
        ASSERT_NE(dialog.id, 0u) << program.output();
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return program.display().hasKeyboardFocus(dialog.id); }, 30s));
        program.display().type(meadow);
        program.display().key("Return");
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !program.display().shown(dialog.id); }, 30s));
        EXPECT_TRUE(waitShows(backgroundCell(0, 0), 30, 200, 40)) << "the meadow is in the grid";
    }
    // Ends the program with the signal, starts it again and looks at the
    // Fantasy tab: the meadow is in its grid. Offline, a failed catalogue
    // download scrolls the grid to the words that say why, if the page is
    // shown when the failure comes (a cell of the user's own then stands
    // half above the view); on a loaded machine that may be after the tab
    // was opened. A user scrolls back up to their own backgrounds.
    void restartAfter(int signalNumber)
    {
        program.signal(signalNumber);
        program.waitForExit();
        const std::size_t failedBefore = downloadFailures();
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        ASSERT_TRUE(openTab(program, FantasyTab)) << program.output();
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return downloadFailures() > failedBefore; }, 30s))
            << "no catalogue download was tried after the start\n" << program.log();
        program.display().wheel(program.onScreen(backgroundCell(0, 0)), 3);
        EXPECT_TRUE(waitShows(backgroundCell(0, 0), 30, 200, 40)) << "still in the grid after signal " << signalNumber;
    }
    // The program's own mark of each failed catalogue download.
    std::size_t downloadFailures() const
    {
        return std::size_t(JourneyProgram::occurrences(program.log(), kDownloadFailed));
    }
    static constexpr const char* kDownloadFailed = "the effect package was not downloaded";
    static QStringList savedOwnNames()
    {
        EffectCatalogue saved;
        effects_config().readMattingEffectXml(saved);
        QStringList names;
        for (const EffectCatalogueEntry& entry : saved[4])
            names << entry.name;
        return names;
    }

    JourneyProgram program;
    std::string meadow;
};

} // namespace

TEST_F(FantasyOffline, AnAddedBackgroundIsThereAndAppliedAfterARestart)
{
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    openCamera();
    addMeadow();
    // Nothing covers the grid: the click reaches the cell, and the meadow
    // stands where the webcam was blue.
    program.clickScreen(backgroundCell(0, 0));
    EXPECT_TRUE(waitShows(kPreviewLower, 30, 200, 40)) << program.output();
    EXPECT_TRUE(shows(kPreviewUpper, 220, 40, 40));
    program.keepScreenshot("fantasy-offline-applied");

    restartAfter(SIGTERM);
    openCamera();
    EXPECT_TRUE(waitShows(kPreviewLower, 30, 200, 40)) << "still applied";
    EXPECT_TRUE(styleSheetsRead(program.output())) << program.output();
}

TEST_F(FantasyOffline, ABackgroundAddedBeforeAKillIsInItsGridAndUsable)
{
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    addMeadow();
    // It is in the user's list as soon as it is in the grid.
    EXPECT_TRUE(JourneyDisplay::waitUntil([] { return savedOwnNames() == QStringList {QStringLiteral("meadow")}; }, 1s));
    restartAfter(SIGKILL);
    openCamera();
    program.clickScreen(backgroundCell(0, 0));
    EXPECT_TRUE(waitShows(kPreviewLower, 30, 200, 40)) << "and usable";
}

namespace {

// Under the grid's no-network picture and its Refresh button: the words
// that say why the catalogue's backgrounds are missing (two lines once a
// retry failed too).
constexpr QRect kFailureWords(kPage.x() + 16, kPage.y() + 330 + 95, 420, 38);
constexpr QPoint kRefresh = kPage + QPoint(16 + 210 + 75 + 30, 330 + 35 + 12);

// Lines of the page's grey words in the area, counted as bands of rows
// that hold ink; 0 until the page's light ground is drawn there.
int linesOfWords(const JourneyProgram& program, QRect area)
{
    const QImage shot = grabScreen(program, area);
    int light = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            light += qGray(shot.pixel(x, y)) > 220;
    if (light < shot.width() * shot.height() / 2)
        return 0;
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < shot.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < shot.width() && !ink; ++x)
            ink = qGray(shot.pixel(x, y)) < 150;
        lines += ink && !inLine;
        inLine = ink;
    }
    return lines;
}

} // namespace

// Offline (no effect server answers), the Fantasy tab says under its
// no-network picture, in the user's language, why the catalogue's
// backgrounds are missing. Refresh is seen to try: failing again, the words
// say when it tried, and the log has the try and why it failed.
TEST(FantasyOfflineRefresh, SaysWhyTheBackgroundsAreMissingAndWhenItTriedAgain)
{
    const struct {
        const char* language;
        QPoint fantasyTab;
    } cases[] = {{"English", tab(FantasyTab)}, {"Chinese", QPoint(815, 70)}};
    for (const auto& c : cases) {
        const std::string language = c.language;
        SCOPED_TRACE(language);
        JourneyProgram::Options options;
        options.language = language;
        JourneyProgram program(options);
        {
            QSettings settings(
                QString::fromStdString(program.configDir() + "/settingConfig.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("service_address/effect_server"), QStringLiteral("http://127.0.0.1:9"));
        }
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        program.clickScreen(c.fantasyTab);
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return linesOfWords(program, kFailureWords) == 1; }, 30s))
            << program.log();
        program.keepScreenshot("fantasy-offline-" + language, program.waitForScreen().rect);

        program.clickScreen(kRefresh);
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return linesOfWords(program, kFailureWords) == 2; }, 30s))
            << program.log();
        program.keepScreenshot("fantasy-offline-tried-again-" + language, program.waitForScreen().rect);
        const std::string log = program.log();
        EXPECT_NE(log.find("Fantasy tab: Refresh asks the effect server again"), std::string::npos) << log;
        EXPECT_NE(log.find("the effect package was not downloaded from http://127.0.0.1:9"), std::string::npos) << log;
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(), 0) << program.output();
    }
}
