// Every journey runs on a desktop of its own (tests/journeys/journey-display):
// the program's windows, the keys it grabs and what the screen shows belong
// to that journey alone, while the suite runs tests side by side.
#include "tests/journeys/support/JourneyDisplay.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/TempXdgEnv.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

// Each of the program's log files in this test's profile.
template <class Visit> void forEachLog(Visit visit)
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (!state || !*state)
        return;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(state) + "/vantiro/log", error))
        if (entry.is_regular_file(error))
            visit(entry.path());
}

// What the program's message boxes ("Tip") said in this test, from its log:
// their words are drawn, not readable from the desktop, and a box up at a
// failure is often its cause.
std::string tipsShown()
{
    std::string said;
    forEachLog([&](const std::filesystem::path& path) {
        std::istringstream log(readWholeFile(path.string()));
        for (std::string line; std::getline(log, line);)
            if (line.find("tip shown: ") != std::string::npos)
                said += "  " + line + "\n";
    });
    return said;
}

// The last lines of the program's log: what it did just before a failure,
// in the test's own output, where a run kept nothing else (CI's).
std::string logTail(std::size_t lines)
{
    std::string tail;
    forEachLog([&](const std::filesystem::path& path) {
        const std::string log = readWholeFile(path.string());
        std::size_t from = log.size();
        if (from > 0 && log[from - 1] == '\n')
            --from;
        for (std::size_t n = 0; n < lines && from > 0; ++n) {
            const std::size_t newline = log.rfind('\n', from - 1);
            from = newline == std::string::npos ? 0 : newline;
        }
        if (from < log.size() && log[from] == '\n')
            ++from;
        std::istringstream last(log.substr(from));
        for (std::string line; std::getline(last, line);)
            if (!line.empty())
                tail += "  " + line + "\n";
    });
    return tail;
}

// The program's whole log beside a failure's picture: what it did until then.
void keepLogs(const std::string& name)
{
    forEachLog([&](const std::filesystem::path& path) {
        writeWholeFile(name + "-" + path.filename().string(), readWholeFile(path.string()));
    });
}

// A failure a person must explain later, often from a loaded machine's run:
// which windows were up at that moment goes into the test's output, and the
// screen's picture beside the journey's own pictures when
// $VANTIRO_JOURNEY_SHOTS is set.
class ScreenAtFailure : public testing::EmptyTestEventListener {
    // gtest holds its own lock while it reports a result, so the test's name
    // is taken when it starts.
    void OnTestStart(const testing::TestInfo& test) override
    {
        test_ = QString::fromUtf8(test.test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test.name());
        failures_ = 0;
    }

    void OnTestPartResult(const testing::TestPartResult& result) override
    {
        if (!result.failed())
            return;
        const JourneyDisplay display;
        std::string windows;
        for (const JourneyDisplay::Window& w : display.windows()) {
            char line[160];
            std::snprintf(line, sizeof line, "  %lu %d,%d %dx%d%s", w.id, w.rect.x(), w.rect.y(), w.rect.width(),
                w.rect.height(), w.overrideRedirect ? " pop-up" : "");
            windows += line + (" \"" + w.title.toStdString() + "\" " + w.className.toStdString() + "\n");
        }
        const std::string tips = tipsShown();
        if (!tips.empty())
            windows += "What the program's tips said until then:\n" + tips;
        std::printf("The windows on the screen then:\n%s", windows.c_str());
        if (failures_ == 0) {
            const std::string tail = logTail(12);
            if (!tail.empty())
                std::printf("The program's log ended so:\n%s", tail.c_str());
        }
        ++failures_;
        const char* folder = std::getenv("VANTIRO_JOURNEY_SHOTS");
        if (!folder || !*folder)
            return;
        const QString name
            = QStringLiteral("%1/failed-%2-%3").arg(QString::fromLocal8Bit(folder), test_).arg(failures_);
        QDir().mkpath(QString::fromLocal8Bit(folder));
        display.grab(QRect(QPoint(0, 0), display.screenSize())).save(name + QStringLiteral(".png"));
        writeWholeFile((name + QStringLiteral(".txt")).toStdString(), windows);
        keepLogs(name.toStdString());
        std::printf("The screen then: %s.png\n", name.toLocal8Bit().constData());
        std::fflush(stdout);
    }

    QString test_;
    int failures_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    runOnOwnDisplay(argc, argv, VANTIRO_JOURNEY_DISPLAY_SCRIPT);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ScreenAtFailure);
    return RUN_ALL_TESTS();
}
