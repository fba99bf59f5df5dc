/*
 * Drives the updater's window in the test process and checks what it paints, signals and says.
 * Each test makes a QApplication of its own before any widget. Where language matters, a settings
 * file in a temporary environment names it, installCatalogues() loads the texts, and only then is
 * the window made and asked for its wording. The pixel checks read fixed places of a 600 x 400
 * window, so they depend on its layout.
 */
#include "launcher/updater/ImageEx.h"
#include "launcher/updater/ProgressBar.h"
#include "launcher/updater/UpdateConfigText.h"
#include "launcher/updater/UpdaterGuiRun.h"
#include "launcher/updater/UpdaterWindow.h"
#include "tests/support/TempXdgEnv.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

// QApplication takes argc by reference and goes on using argv, so both must outlive it; at
// namespace scope they outlast each test's application.
int argc = 1;
char name[] = "updater_window_tests";
char* argv[] = {name, nullptr};

TEST(UpdaterWindowTest, PaintsItsTextsAndTheBarAndClosesOnRequest)
{
    QApplication app(argc, argv);
    UpdaterWindow window;
    const std::string answer = "[config]\r\nshowversion=2.1.0.7\r\n[comment]\r\nb\r\n1. 新增特效 new effects\r\n"
                               "2. 启动更快 a faster start\r\ne\r\n";
    window.setVersionLine(QString::fromStdString(UpdateConfigText::value(answer, "config", "showversion", "", 31)));
    window.setNotes(QString::fromStdString(
        UpdateConfigText::notes(UpdateConfigText::value(answer, "comment", "", "", 1048575))));
    window.setStatus(QString::fromUtf8("正在下载..."));
    // 3 of 6 thousand million bytes is 50 percent. Cut to 32 bits the total would be 1705032704,
    // less than what is downloaded, and the position would not be 50.
    window.setDownloaded(3000000000ULL, 6000000000ULL); // sizes past 4 GiB
    EXPECT_EQ(window.progressBar()->state().position(), 50);
    // 7 of 6 would be 116 percent; the position stops at 100.
    window.setDownloaded(7000000000ULL, 6000000000ULL);
    EXPECT_EQ(window.progressBar()->state().position(), 100);
    window.setDownloaded(3000000000ULL, 6000000000ULL);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));

    const QImage shot = window.grab().toImage();
    // The pixel places below hold only at this size; a device pixel ratio of 2 would give 1200 x
    // 800 and end the test here.
    ASSERT_EQ(shot.size(), QSize(600, 400));
    const char* out = std::getenv("VANTIRO_UPDATER_SHOT");
    if (out)
        shot.save(out);
    // The bar: blue fill on its left half, white track on its right half.
    EXPECT_EQ(QColor(shot.pixel(100, 374)).blue(), 251);
    // The bar spans x 20 to 580, so half full it ends near x 300, between the probes at 100 and
    // 500. The red limit tells the fill from the pale background, whose red is 246.
    EXPECT_LT(QColor(shot.pixel(100, 374)).red(), 120);
    EXPECT_EQ(QColor(shot.pixel(500, 374)), QColor(Qt::white));
    // Text was painted in the version line and the status line.
    auto inked = [&](QRect r, QColor background) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (QColor(shot.pixel(x, y)) != background)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(QRect(120, 203, 100, 18), QColor(246, 249, 252)));
    EXPECT_TRUE(inked(QRect(20, 355, 100, 18), QColor(246, 249, 252)));
    EXPECT_TRUE(inked(QRect(30, 226, 300, 40), QColor(246, 249, 252)));

    QSignalSpy closing(&window, &UpdaterWindow::closeRequested);
    // first() needs a push button to exist and takes it for the close button; another one found
    // ahead of it would be clicked instead.
    auto* close = window.findChildren<QPushButton*>().first();
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closing.count(), 1);
}

// The updater speaks the program's language from catalogues of its own: its
// title, its statuses and the failure box, also when no version folder (and
// so no catalogue of the program) is there to read.
TEST(UpdaterWindowTest, SpeaksTheLanguageTheProgramStored)
{
    QApplication app(argc, argv);
    struct Case {
        const char* stored;
        const char* name;
        const char* title;
        const char* downloading;
        const char* failed;
    };
    for (const Case& c :
        {Case {"0", "chinese", "Vantiro升级", "正在下载...", "下载更新包失败!"},
            Case {"1", "english", "Vantiro update", "Downloading...", "The update package could not be downloaded!"}}) {
        TempXdgEnv env;
        writeWholeFile(
            env.vantiroConfigDir() + "/settingConfig.ini", std::string("[language]\ntype=") + c.stored + "\n");

        // The title is read below without any further call, so the catalogues must be in place
        // when the window is made.
        const auto catalogues = UpdaterGuiRun::installCatalogues();
        ASSERT_FALSE(catalogues.empty()) << c.name;
        UpdaterWindow window;
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.title)) << c.name;
        // The key is the Chinese text itself, so the English case passes only if a catalogue has
        // an entry for it.
        EXPECT_EQ(QCoreApplication::translate("UpdaterWindow", "正在下载..."), QString::fromUtf8(c.downloading))
            << c.name;
        EXPECT_EQ(UpdaterWindow::tr("下载更新包失败!"), QString::fromUtf8(c.failed)) << c.name;
        if (const char* shots = std::getenv("VANTIRO_SCREENSHOT_DIR")) {
            window.setVersionLine(QStringLiteral("2.1.0.7"));
            window.setNotes(QString::fromUtf8(
                c.stored[0] == '0' ? "1. 新增特效\n2. 启动更快" : "1. New effects\n2. A faster start"));
            window.setStatus(QCoreApplication::translate("UpdaterWindow", "正在下载..."));
            window.setDownloaded(30, 100);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
            window.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/updater-window-")
                + QLatin1String(c.name) + QStringLiteral(".png"));
        }
    }
}

TEST(UpdaterWindowTest, TheInstallationAnimationTakesTheBarsPlaceAndRuns)
{
    QApplication app(argc, argv);
    UpdaterWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    window.startInstallAnimation();
    ImageEx* animation = window.installAnimation();
    // isVisible() is false for a child of a hidden window too, so these two checks mean something
    // only once the window is shown.
    EXPECT_FALSE(window.progressBar()->isVisible());
    EXPECT_TRUE(animation->isVisible());
    EXPECT_EQ(animation->geometry(), QRect(20, 372, 560, 8));
    // Frames advance and wrap around after the last.
    const int first = animation->frame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return animation->frame() != first; }, 30000));
    int highest = animation->frame();
    // highest follows the frame up, and the first frame below it means the count has wrapped: from
    // frame 3 it climbs to kFrames - 1, then 0 is less and ends the wait.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            highest = std::max(highest, animation->frame());
            return animation->frame() < highest;
        },
        10000));
    EXPECT_EQ(highest, ImageEx::kFrames - 1);
}

// Each failure in the language the program speaks, each in words of its own
// (the user learns which thing failed), on one status line.
TEST(UpdaterWindowTest, EveryFailureSaysItsCauseInTheUsersLanguageOnTheStatusLine)
{
    QApplication app(argc, argv);
    // One character in U+4E00 to U+9FFF is enough; the digits and Latin letters of a version or a
    // name do not make a text Chinese.
    const auto chineseIn = [](const QString& text) {
        return std::any_of(
            text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
    };
    using Kind = UpdateFailure::Kind;
    // Kept by hand: a new Kind is not tested until it is added here.
    const Kind kinds[] = {Kind::ServerSilent, Kind::NoServer, Kind::UpToDate, Kind::Older, Kind::NotSigned,
        Kind::NameDiffers, Kind::VersionDiffers, Kind::SizeDiffers, Kind::Damaged, Kind::MirrorSilent, Kind::NoMirror,
        Kind::NotInstalled, Kind::NoPackage};
    for (const bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        TempXdgEnv env;
        writeWholeFile(env.vantiroConfigDir() + "/settingConfig.ini",
            std::string("[language]\ntype=") + (chinese ? "0" : "1") + "\n");
        const auto catalogues = UpdaterGuiRun::installCatalogues();
        UpdaterWindow window;
        QFont font = window.font();
        font.setPixelSize(12);
        const QFontMetrics metrics(font);
        std::set<QString> causes;
        for (const Kind kind : kinds) {
            // Versions as long as real ones get.
            const UpdateFailure failure {kind, "detail", "12.10.1003.2040", "12.10.1003.2041"};
            const QString status = UpdaterWindow::failureStatus(failure);
            SCOPED_TRACE(status.toStdString());
            ASSERT_FALSE(status.isEmpty());
            causes.insert(status);
            // The status line runs the width of the bar below it and is not wrapped.
            EXPECT_LE(metrics.horizontalAdvance(status), 560);
            // With starts the box must end in the sentence naming the second of the two versions;
            // without it that ending must be absent.
            for (const bool starts : {true, false}) {
                const QString box = UpdaterWindow::failureMessage(failure, starts);
                EXPECT_EQ(chineseIn(box), chinese) << box.toStdString();
                EXPECT_EQ(
                    box.endsWith(UpdaterWindow::tr("Vantiro %1 starts as before.").arg("12.10.1003.2041")), starts)
                    << box.toStdString();
            }
        }
        // A set drops equal texts: with 13 kinds, two that read alike would leave 12.
        EXPECT_EQ(causes.size(), std::size(kinds)) << "two failures read alike";
    }
}

} // namespace
