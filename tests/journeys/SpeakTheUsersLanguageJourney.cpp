// A new user starts the program on a desktop set to English or to Chinese and
// meets it in that language: the settings dialog, the menus and the panels
// speak it, and it is kept for the next start. A language chosen earlier in
// the settings dialog wins over the desktop's.
#include "tests/journeys/support/JourneyProgram.h"

#include <QImage>
#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

using namespace std::chrono_literals;

// The settings gear of the main screen's title bar (close, minimise and the
// gear are 30 pixels wide each, from the right edge).
constexpr QPoint kSettingGear(JourneyProgram::kScreenWidth - 75, 16);
// The tab row of the panel at the right of the main screen.
constexpr QRect kTabRow(646 + 5, 50, 450, 46);
// The live-effect button below the preview (the preview's place plus the
// button's place in it, 70 x 70).
constexpr QPoint kLiveEffectsButton(6 + 435 + 35, 96 + 495 + 35);
constexpr QRect kPanel(646, 50, JourneyProgram::kScreenWidth - 646 - 6, JourneyProgram::kScreenHeight - 50 - 6);

// The desktop's language for the programs started from now on; the previous
// one comes back at the end of the scope.
class DesktopLanguage {
public:
    explicit DesktopLanguage(const char* lang)
    {
        for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            unsetenv(name);
        }
        setenv("LANG", lang, 1);
    }
    ~DesktopLanguage()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

QVariant storedLanguage(const JourneyProgram& program)
{
    QSettings file(QString::fromStdString(program.configDir() + "/settingConfig.ini"), QSettings::IniFormat);
    return file.value(QStringLiteral("language/type"));
}

// Opens the settings dialog the way a user does, through the gear's menu,
// and returns its window: the one titled `title`, or an empty one.
JourneyDisplay::Window openSettings(const JourneyProgram& program, const QString& title)
{
    const JourneyDisplay& display = program.display();
    program.clickScreen(kSettingGear);
    const JourneyDisplay::Window menu = display.waitFor(
        [](const JourneyDisplay::Window& w) { return w.overrideRedirect && w.rect.height() > 40; }, 20s);
    if (!menu.id)
        return {};
    display.click(menu.rect.topLeft() + QPoint(menu.rect.width() / 2, 18)); // its first item
    return display.waitFor([&](const JourneyDisplay::Window& w) { return w.title == title; }, 30s);
}

// The centres of the tab captions in the tab row, found where the light
// caption pixels lie on the dark bar.
std::vector<QPoint> tabCentres(const JourneyProgram& program)
{
    const QRect row(program.onScreen(kTabRow.topLeft()), kTabRow.size());
    const QImage picture = program.display().grab(row);
    std::vector<QPoint> centres;
    int start = -1;
    int lastLit = -100;
    for (int x = 0; x <= picture.width(); ++x) {
        bool lit = false;
        for (int y = 8; x < picture.width() && y < picture.height() - 8 && !lit; ++y)
            lit = qGray(picture.pixel(x, y)) > 170;
        if (lit) {
            if (x - lastLit > 12) {
                if (start >= 0)
                    centres.push_back(row.topLeft() + QPoint((start + lastLit) / 2, row.height() / 2));
                start = x;
            }
            lastLit = x;
        }
    }
    if (start >= 0)
        centres.push_back(row.topLeft() + QPoint((start + lastLit) / 2, row.height() / 2));
    return centres;
}

struct LanguageCase {
    const char* lang;
    const char* name; // for the screenshots
    int stored; // 0 Chinese, 1 English
    const char* settingsTitle;
};

} // namespace

TEST(SpeakTheUsersLanguage, AFreshProfileStartsInTheDesktopsLanguageAndKeepsIt)
{
    for (const LanguageCase c :
        {LanguageCase {"en_US.UTF-8", "english", 1, "Setting"}, LanguageCase {"zh_CN.UTF-8", "chinese", 0, "设置"}}) {
        SCOPED_TRACE(c.lang);
        const DesktopLanguage desktop(c.lang);
        JourneyProgram::Options options;
        options.language.clear(); // a fresh profile: nothing chosen yet
        JourneyProgram program(options);
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        const JourneyDisplay& display = program.display();
        const QRect screen = program.waitForScreen().rect;
        EXPECT_EQ(storedLanguage(program), QVariant(QString::number(c.stored)));

        // The pointer away from the screen, where no hover tip covers it.
        display.move(QPoint(1, 1));
        // Every tab of the panel is there to be clicked, its caption whole,
        // once the screen has drawn itself.
        std::vector<QPoint> tabs;
        EXPECT_TRUE(JourneyDisplay::waitUntil(
            [&] {
                tabs = tabCentres(program);
                return tabs.size() == 6u;
            },
            30s))
            << tabs.size() << " tabs seen";
        program.keepScreenshot(std::string("main-screen-") + c.name, screen);
        const char* tabNames[] = {"camera", "capture", "fantasy", "text", "media", "live"};
        const QRect panel(program.onScreen(kPanel.topLeft()), kPanel.size());
        // The page below the tab row.
        const QRect page = panel.adjusted(0, kTabRow.height(), 0, 0);
        for (std::size_t i = 0; i < tabs.size() && i < 6; ++i) {
            const QImage before = display.grab(page);
            display.click(tabs[i]);
            // Each tab but the first (shown at start) changes the page.
            if (i > 0) {
                EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return display.grab(page) != before; }, 20s))
                    << "tab " << tabNames[i];
            }
            // The tab row's marker has slid under the chosen tab: two looks in a row see the same.
            QImage last;
            JourneyDisplay::waitUntil(
                [&] {
                    const QImage now = display.grab(panel);
                    const bool settled = now == last;
                    last = now;
                    return settled;
                },
                10s);
            program.keepScreenshot(std::string("tab-") + tabNames[i] + "-" + c.name, panel);
        }

        const JourneyDisplay::Window settings = openSettings(program, QString::fromUtf8(c.settingsTitle));
        ASSERT_NE(settings.id, 0u) << "no settings dialog titled " << c.settingsTitle;
        program.keepScreenshot(std::string("settings-") + c.name, settings.rect);
    }
}

TEST(SpeakTheUsersLanguage, AChoiceMadeInTheSettingsWinsOverTheDesktop)
{
    struct Case {
        const char* lang;
        const char* chosen; // as the settings dialog stored it
        int stored;
        const char* liveTitle;
        const char* name; // for the screenshots
    };
    for (const Case c : {Case {"zh_CN.UTF-8", "English", 1, "Live effect", "english"},
             Case {"en_US.UTF-8", "Chinese", 0, "直播特效", "chinese"}}) {
        SCOPED_TRACE(c.lang);
        const DesktopLanguage desktop(c.lang);
        JourneyProgram::Options options;
        options.language = c.chosen;
        JourneyProgram program(options);
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        // The live-effect window, opened with its button below the preview.
        program.clickScreen(kLiveEffectsButton);
        const JourneyDisplay::Window live = program.display().waitFor(
            [&](const JourneyDisplay::Window& w) { return w.title == QString::fromUtf8(c.liveTitle); }, 30s);
        ASSERT_NE(live.id, 0u) << "no live-effect window titled " << c.liveTitle;
        program.keepScreenshot(std::string("live-effect-") + c.name, live.rect);
        EXPECT_EQ(storedLanguage(program), QVariant(QString::number(c.stored)));
    }
}
