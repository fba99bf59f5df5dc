// A user's program is killed (kill -9: a crash, the power button of a
// frozen desktop) again and again at moments nobody chose: while it starts,
// right after a click or a key, while it records. Each time it is started
// again on the same profile, and the user finds every file of the profile
// whole, the screen without a word about damaged files, what was done more
// than about a second before the kill still there, and in Media › Record
// only recordings that play. Nothing outside the profile changes.
//
// The moments come from a seed that a failure prints; VANTIRO_KILL_SEED=<n>
// replays them.
#include "tests/journeys/PanelPlaces.h"
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/support/NumberedMedia.h"
#include "tests/support/ToldLoss.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The record button below the preview.
constexpr QPoint kRecordButton = panels::kPreview + QPoint(335 + 35, 495 + 35);
// Camera › Graphics: the Vertical box of the flips' row.
constexpr QPoint kVerticalBox = panels::kPage + QPoint(0, 46) + QPoint(0, 111) + QPoint(400 + 10, 161 + 9);
// The Text tab's caption box.
using panels::kCaptionText;

// Points of a page and their colours that only that page shows there: the
// Text tab's white text and black background swatches and its ticked "Use
// background" box; Camera › Graphics's ticked Buffing and White boxes and
// its blue Beautify button.
struct Mark {
    QPoint at;
    int r, g, b;
};
const std::vector<Mark> kTextPage {{panels::kPage + QPoint(112, 275), 255, 255, 255},
    {panels::kPage + QPoint(248, 275), 0, 0, 0}, {panels::kPage + QPoint(298, 275), 40, 165, 252}};
const std::vector<Mark> kGraphicsPage {{panels::kPage + QPoint(408, 233), 40, 165, 252},
    {panels::kPage + QPoint(408, 263), 40, 165, 252}, {panels::kPage + QPoint(240, 365), 14, 130, 226}};
// Media › Record: its button in the Media tab's menu row, the middle of the
// grid's first cell (four a row, 105 x 85 each), and a point of the page's
// plain background beside the record button.
constexpr QPoint kRecordPage = panels::kPage + QPoint(0, 46);
constexpr QPoint kRecordMenu = panels::kPage + QPoint(229, 22);
constexpr QPoint kFirstCell = kRecordPage + QPoint(24 + 52, 56 + 42);
constexpr QPoint kPageBackground = kRecordPage + QPoint(300, 25);

std::string recordFolder(const JourneyProgram& program)
{
    return program.profile().dataHome() + "/vantiro/UserRecord";
}

using panels::recordingsIn;
using panels::play;
using panels::Played;

// The process has ended (it is gone, or a zombie its parent has not
// reaped yet).
bool ended(pid_t pid)
{
    const std::string stat = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z' || stat[close + 2] == 'X';
}

// The program is killed at a set moment, from a thread of its own, whatever
// the journey is doing then.
class Killer {
public:
    explicit Killer(pid_t pid)
        : pid_(pid)
        , thread_([this] { run(); })
    {
    }
    ~Killer()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cancelled_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void armAt(Clock::time_point moment)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (armed_)
                return;
            armed_ = true;
            moment_ = moment;
        }
        wake_.notify_all();
    }
    bool armed() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return armed_;
    }
    bool killed() const { return killed_; }
    Clock::time_point killedAt() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return killedAt_;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!cancelled_) {
            if (!armed_) {
                wake_.wait(lock);
                continue;
            }
            if (Clock::now() >= moment_) {
                // Told before the signal goes, so that the program's end is
                // never taken for one of its own.
                killedAt_ = Clock::now();
                killed_ = true;
                ::kill(pid_, SIGKILL);
                return;
            }
            wake_.wait_until(lock, moment_);
        }
    }

    const pid_t pid_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool cancelled_ = false;
    bool armed_ = false;
    Clock::time_point moment_;
    Clock::time_point killedAt_;
    std::atomic<bool> killed_ {false};
    std::thread thread_;
};

// Where in the flow a round's kill comes: a while after the program was
// started, or right after one of the user's actions, or while it records.
enum Anchor { WhileStarting, CameraOpened, RecordClicked, CaptionTyped, BoxTicked, WhileRecording, kAnchors };
const char* const kAnchorNames[] = {"while starting", "after the camera opened", "after the record click",
    "after typing", "after the tick", "while recording"};

struct KillPlan {
    Anchor anchor = WhileStarting;
    std::chrono::milliseconds delay {0};
    bool flv = true; // the recording format the user chose
};

// The rounds' kills in a shuffled order: each moment of the flow at least
// once, and the longer recordings four times, so that each of the two
// recording formats is cut both early and late. The rounds of one moment
// record FLV and MP4 in turn.
std::vector<KillPlan> planKills(std::mt19937& random)
{
    std::vector<Anchor> anchors {WhileStarting, WhileStarting, CameraOpened, RecordClicked, CaptionTyped, BoxTicked,
        WhileRecording, WhileRecording, WhileRecording, WhileRecording};
    std::shuffle(anchors.begin(), anchors.end(), random);
    std::vector<KillPlan> plans;
    std::map<Anchor, int> seen;
    for (const Anchor anchor : anchors) {
        const auto between = [&](int from, int to) {
            return std::chrono::milliseconds(std::uniform_int_distribution<int>(from, to)(random));
        };
        KillPlan plan;
        plan.anchor = anchor;
        plan.delay = anchor == WhileStarting ? between(0, 3000)
            : anchor == WhileRecording       ? between(1000, 3500)
                                             : between(0, 400);
        plan.flv = seen[anchor]++ % 2 == 0;
        plans.push_back(plan);
    }
    return plans;
}

// A file of the profile that the program writes is whole: an INI file
// holds groups, comments and key=value lines only and reads without error;
// an XML file reads to its end with a root element.
std::string damageOf(const fs::path& file)
{
    const std::string extension = file.extension().string();
    if (extension != ".xml" && extension != ".ini")
        return {};
    const std::string bytes = readWholeFile(file.string());
    if (extension == ".xml") {
        QXmlStreamReader reader(QByteArray::fromStdString(bytes));
        bool root = false;
        while (!reader.atEnd())
            root = reader.readNext() == QXmlStreamReader::StartElement || root;
        if (reader.hasError() || !root)
            return "XML: " + reader.errorString().toStdString() + " at line " + std::to_string(reader.lineNumber());
        return {};
    }
    {
        std::istringstream lines(bytes);
        std::string line;
        while (std::getline(lines, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                line.pop_back();
            if (!line.empty() && line.front() != '[' && line.front() != ';' && line.front() != '#'
                && line.find('=') == std::string::npos)
                return "INI line \"" + line + "\"";
        }
        QSettings settings(QString::fromStdString(file.string()), QSettings::IniFormat);
        settings.allKeys();
        if (settings.status() != QSettings::NoError)
            return "INI does not read";
        return {};
    }
}

// Every damaged INI or XML file below the profile and, with `temporaries`,
// every temporary a write left behind (a name with ".tmp" or "~" at its end,
// or one of a saved file's name with six random characters after it). A kill
// during a save may leave its temporary; the next start sweeps it away.
std::vector<std::string> damagedFiles(const JourneyProgram& program, bool temporaries)
{
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(program.profile().root(), error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error)
            break;
        if (!it->is_regular_file())
            continue;
        const fs::path& file = it->path();
        const std::string name = file.filename().string();
        const std::string relative = fs::relative(file, program.profile().root()).string();
        const std::string damage = damageOf(file);
        if (!damage.empty())
            found.push_back(relative + ": " + damage);
        const std::size_t dot = name.rfind('.');
        const std::string last = dot == std::string::npos ? std::string() : name.substr(dot);
        const std::string before = dot == std::string::npos ? name : name.substr(0, dot);
        const bool randomTail = last.size() == 7
            && (before.ends_with(".xml") || before.ends_with(".ini") || before.ends_with(".PNG")
                || before.ends_with(".desktop"));
        if (temporaries && (name.ends_with(".tmp") || name.ends_with("~") || randomTail))
            found.push_back(relative + ": a temporary left behind");
    }
    return found;
}

// Names, sizes and times of every file below a folder.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> treeOf(const std::string& folder)
{
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> tree;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (error)
            break;
        std::error_code ignored;
        if (it->is_regular_file(ignored))
            tree[it->path().string()] = {it->file_size(ignored), it->last_write_time(ignored)};
        else
            tree[it->path().string()] = {0, {}};
    }
    return tree;
}

// What a round leaves that a later start is judged by.
struct Kept {
    // The caption as it was found stored, and a longer one typed so near
    // the kill that it may or may not have reached the file.
    std::string caption;
    std::string maybeCaption;
    // The picture turned upside down by the Vertical box, and the other
    // state when the box was ticked so near the kill.
    bool flipped = false;
    std::optional<bool> maybeFlipped;
};

struct Recording {
    fs::path file;
    int round = 0;
    // From the first picture seen on the disk to the kill, seconds.
    double recordedFor = 0;
    // How much the program last said a kill might lose of its file (the
    // figure past which it would have said more), seconds (0: it said
    // nothing, or that it was back in step).
    double toldBehind = 0;
};

class KillAtAnyMoment : public ::testing::Test {
protected:
    bool waitOrKilled(const std::function<bool()>& condition, std::chrono::milliseconds bound = 60s)
    {
        const bool met = JourneyDisplay::waitUntil(
            [&] { return killer_->killed() || ended(program_.pid()) || condition(); }, bound);
        if (!killer_->killed() && ended(program_.pid())) {
            const int status = program_.waitForExit(5s);
            ADD_FAILURE() << "the program ended by itself (exit status " << status << ", signal "
                          << program_.termSignal() << "): " << program_.output();
        }
        return met && !killer_->killed() && !ended(program_.pid());
    }
    void armAfter(Anchor anchor, Clock::time_point moment)
    {
        if (plan_.anchor == anchor)
            killer_->armAt(moment + plan_.delay);
    }
    // Shows a tab's page, clicking its tab again should the program have
    // shown another page meanwhile (a recording that starts shows Media ›
    // Record).
    bool showPage(panels::Tab tab, const std::vector<Mark>& marks)
    {
        const auto shown = [&] {
            return std::all_of(
                marks.begin(), marks.end(), [&](const Mark& m) { return screenShows(m.at, m.r, m.g, m.b); });
        };
        for (int attempt = 0; attempt < 3 && !killer_->killed(); ++attempt) {
            program_.clickScreen(panels::tab(tab));
            if (waitOrKilled(shown, 10s))
                return true;
        }
        return false;
    }
    bool screenShows(QPoint at, int r, int g, int b) const
    {
        return nearColour(program_.display().pixel(program_.onScreen(at)), r, g, b);
    }
    // The preview's upper half: the webcam's red, or its blue when the
    // picture is turned upside down; empty while it shows neither.
    std::optional<bool> flippedInPreview() const
    {
        if (screenShows(panels::kPreviewUpper, 220, 40, 40) && screenShows(panels::kPreviewLower, 40, 40, 220))
            return false;
        if (screenShows(panels::kPreviewUpper, 40, 40, 220) && screenShows(panels::kPreviewLower, 220, 40, 40))
            return true;
        return std::nullopt;
    }
    // No tip box came up: a damaged file, a lost setting or a failed start
    // is told in one.
    void expectNoTip() const
    {
        const JourneyDisplay::Window tip = program_.display().find([](const JourneyDisplay::Window& w) {
            return w.title == QLatin1String("Tip") || w.title == QLatin1String("MessageTipWidget");
        });
        EXPECT_EQ(tip.id, 0u) << "a tip box at the start: " << tip.title.toStdString();
    }

    // The caption found stored is the one kept, or the newer one typed near
    // the kill, or a step between them (its keys came one by one).
    void judgeCaption(const std::string& stored)
    {
        const std::string newest = kept_.maybeCaption.empty() ? kept_.caption : kept_.maybeCaption;
        EXPECT_TRUE(stored.starts_with(kept_.caption) && newest.starts_with(stored))
            << "stored \"" << stored << "\"; kept \"" << kept_.caption << "\", typed \"" << newest << "\"";
        kept_.caption = stored;
        kept_.maybeCaption.clear();
    }
    bool allowedFlip(bool shown) const
    {
        return shown == kept_.flipped || (kept_.maybeFlipped && shown == *kept_.maybeFlipped);
    }
    void judgeFlip(bool shown)
    {
        EXPECT_TRUE(allowedFlip(shown)) << "the picture is " << (shown ? "" : "not ") << "upside down";
        kept_.flipped = shown;
        kept_.maybeFlipped.reset();
    }

    // One start of the program and the user's flow until the kill.
    void round(int number)
    {
        // The user chose FLV or MP4 in an earlier session.
        {
            QSettings settings(
                QString::fromStdString(program_.configDir() + "/settingConfig.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("record_format/format"), plan_.flv);
        }
        // This start's part of the log comes after what is there now.
        const std::size_t logBefore = program_.log().size();
        const Clock::time_point started = Clock::now();
        ASSERT_TRUE(program_.start()) << program_.output();
        killer_ = std::make_unique<Killer>(program_.pid());
        armAfter(WhileStarting, started);

        // Started, as far as the kill lets it come.
        const bool shown = waitOrKilled([&] { return program_.waitForScreen(0ms).id != 0; });
        ASSERT_TRUE(shown || killer_->killed()) << "no main screen: " << program_.output();
        std::string typed;
        std::optional<Clock::time_point> typedAt;
        bool captionOnDisk = false;
        std::optional<Clock::time_point> tickedAt;
        std::optional<Clock::time_point> flipSeenAt;
        fs::path recording;
        std::optional<Clock::time_point> firstPicture;
        if (shown) {
            // The recordings there before this round's, taken once the screen
            // is up: the start removes those a kill left empty before then,
            // and a recording made within the same second takes such a name
            // again.
            const std::vector<fs::path> earlierRecordings = recordingsIn(recordFolder(program_));
            program_.clickScreen(panels::kOpenCamera);
            std::optional<bool> flipped;
            if (waitOrKilled([&] { return (flipped = flippedInPreview()).has_value(); })) {
                armAfter(CameraOpened, Clock::now());
                expectNoTip();
                // The stored flip may come a few pictures after the first.
                waitOrKilled([&] { return (flipped = flippedInPreview()) && allowedFlip(*flipped); }, 5s);
                if (!killer_->killed() && flipped)
                    judgeFlip(*flipped);
            }
            ASSERT_TRUE(flipped || killer_->killed()) << "the camera does not open: " << program_.output();

            if (!killer_->killed()) {
                program_.clickScreen(kRecordButton);
                armAfter(RecordClicked, Clock::now());
                const bool recordingStarted = waitOrKilled([&] {
                    for (const fs::path& found : recordingsIn(recordFolder(program_))) {
                        std::error_code error;
                        if (std::find(earlierRecordings.begin(), earlierRecordings.end(), found)
                                == earlierRecordings.end()
                            && fs::file_size(found, error) > 0) {
                            recording = found;
                            return true;
                        }
                    }
                    return false;
                });
                if (recordingStarted)
                    firstPicture = Clock::now();
                ASSERT_TRUE(recordingStarted || killer_->killed()) << "no recording: " << program_.output();
            }

            // The Text tab, its caption box given the keyboard and the
            // caption stored last time read, then a few letters more.
            if (!killer_->killed()) {
                const bool textTab = showPage(panels::TextTab, kTextPage);
                ASSERT_TRUE(textTab || killer_->killed()) << "no Text tab: " << program_.output();
                if (textTab) {
                    program_.clickScreen(kCaptionText.center());
                    const JourneyDisplay::Window screen = program_.waitForScreen(5s);
                    const bool focused
                        = waitOrKilled([&] { return program_.display().hasKeyboardFocus(screen.id); }, 30s);
                    ASSERT_TRUE(focused || killer_->killed());
                    panels::BlinkingCursor blinking(program_, kCaptionText);
                    const bool ready = focused && waitOrKilled([&] { return blinking(); }, 30s);
                    ASSERT_TRUE(ready || killer_->killed());
                    if (ready) {
                        judgeCaption(panels::storedCaption(program_));
                        typed = kept_.caption + "K" + std::to_string(number) + ".";
                        program_.display().key("End", {"Control_L"});
                        program_.display().type(typed.substr(kept_.caption.size()));
                        typedAt = Clock::now();
                        armAfter(CaptionTyped, *typedAt);
                        captionOnDisk = waitOrKilled([&] { return panels::storedCaption(program_) == typed; }, 30s);
                        ASSERT_TRUE(captionOnDisk || killer_->killed()) << "stored: " << panels::storedCaption(program_);
                    }
                }
            }

            // Camera › Graphics › Vertical turns the picture upside down, or
            // back.
            if (!killer_->killed()) {
                const bool graphics = showPage(panels::CameraTab, kGraphicsPage);
                ASSERT_TRUE(graphics || killer_->killed()) << "no Camera tab: " << program_.output();
                if (graphics) {
                    program_.clickScreen(kVerticalBox);
                    tickedAt = Clock::now();
                    armAfter(BoxTicked, *tickedAt);
                    const bool flipSeen = waitOrKilled([&] { return flippedInPreview() == !kept_.flipped; }, 30s);
                    if (flipSeen)
                        flipSeenAt = Clock::now();
                    ASSERT_TRUE(flipSeen || killer_->killed()) << "the Vertical box turns nothing";
                    armAfter(WhileRecording, Clock::now());
                }
            }
        }
        // Whatever the flow reached, the kill comes.
        if (!killer_->armed())
            killer_->armAt(Clock::now());
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return killer_->killed(); }, 30s));
        program_.waitForExit(30s);
        ASSERT_EQ(program_.termSignal(), SIGKILL) << "the program ended before the kill: " << program_.output();
        const Clock::time_point killedAt = killer_->killedAt();
        killer_.reset();

        // What the kill must not have taken: whatever was done more than
        // about a second before it (the caption once it was seen on disk).
        const auto before = [&](std::optional<Clock::time_point> moment, std::chrono::milliseconds margin) {
            return moment && killedAt - *moment >= margin;
        };
        if (typedAt) {
            if (captionOnDisk || before(typedAt, 2s))
                kept_.caption = typed;
            else
                kept_.maybeCaption = typed;
        }
        if (before(flipSeenAt, 1500ms))
            kept_.flipped = !kept_.flipped;
        else if (tickedAt)
            kept_.maybeFlipped = !kept_.flipped;
        if (firstPicture) {
            const std::string log = program_.log();
            recordings_.push_back({recording, number, std::chrono::duration<double>(killedAt - *firstPicture).count(),
                toldLoss(log.size() >= logBefore ? log.substr(logBefore) : log)});
        }

        for (const std::string& damage : damagedFiles(program_, false))
            ADD_FAILURE() << "after the kill: " << damage;
    }

    JourneyProgram program_;
    std::unique_ptr<Killer> killer_;
    KillPlan plan_;
    Kept kept_;
    std::vector<Recording> recordings_;
};

} // namespace

TEST_F(KillAtAnyMoment, EveryFileIsWholeAndWhatWasDoneASecondBeforeIsKept)
{
    unsigned seed = std::random_device {}();
    if (const char* replay = std::getenv("VANTIRO_KILL_SEED"))
        seed = unsigned(std::strtoul(replay, nullptr, 10));
    SCOPED_TRACE("seed " + std::to_string(seed) + " (VANTIRO_KILL_SEED=" + std::to_string(seed) + " replays it)");
    std::mt19937 random(seed);
    const auto outside = treeOf(program_.installRoot());

    const std::vector<KillPlan> plans = planKills(random);
    for (int number = 0; number < int(plans.size()); ++number) {
        plan_ = plans[number];
        SCOPED_TRACE("round " + std::to_string(number) + ": killed " + kAnchorNames[plan_.anchor] + " + "
            + std::to_string(plan_.delay.count()) + " ms, recording " + (plan_.flv ? "FLV" : "MP4"));
        ASSERT_NO_FATAL_FAILURE(round(number));
    }

    // The last start: what was kept is there, and Media › Record lists
    // every recording that plays and nothing else.
    ASSERT_TRUE(program_.startAndShowScreen()) << program_.output();
    program_.clickScreen(panels::kOpenCamera);
    std::optional<bool> flipped;
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return (flipped = flippedInPreview()).has_value(); }, 60s))
        << program_.output();
    expectNoTip();
    JourneyDisplay::waitUntil([&] { return (flipped = flippedInPreview()) && allowedFlip(*flipped); }, 5s);
    ASSERT_TRUE(flipped.has_value());
    judgeFlip(*flipped);
    judgeCaption(panels::storedCaption(program_));

    int playing = 0;
    for (const fs::path& file : recordingsIn(recordFolder(program_))) {
        const Played played = play(file);
        // A name can come again (an empty recording removed at a start, the
        // next one made within that second): the file is the newest round's.
        const auto newest = std::find_if(
            recordings_.rbegin(), recordings_.rend(), [&](const Recording& r) { return r.file == file; });
        const auto made = newest == recordings_.rend() ? recordings_.end() : std::prev(newest.base());
        if (played.end >= 0 && played.complaints.empty())
            ++playing;
        else if (made != recordings_.end() && made->recordedFor > 1.5)
            ADD_FAILURE() << file.filename() << " of round " << made->round << " does not play: " << played.complaints;
        // Killed after its first picture reached the disk: what was
        // recorded up to about a second before the kill plays, or, where
        // the program said a kill would lose more, no more is missing than
        // it said.
        if (made != recordings_.end() && made->recordedFor > 1.2) {
            EXPECT_GE(played.end, made->recordedFor - std::max(1.2, made->toldBehind))
                << file.filename() << " of round " << made->round << ", recorded for " << made->recordedFor
                << " s; the program said a kill would lose "
                << (made->toldBehind > 0 ? "up to " + std::to_string(made->toldBehind) + " s" : "nothing more");
        }
    }
    program_.clickScreen(panels::tab(panels::MediaTab));
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            return nearColour(
                program_.display().pixel(program_.onScreen(kRecordPage + QPoint(24 + 10, 12 + 13))), 20, 130, 230, 60);
        },
        30s));
    program_.clickScreen(kRecordMenu);
    const auto listed = [&] {
        const QRgb background = program_.display().pixel(program_.onScreen(kPageBackground));
        int cells = 0;
        for (int i = 0; i < 20; ++i) {
            const QRgb p
                = program_.display().pixel(program_.onScreen(kFirstCell + QPoint(105 * (i % 4), 85 * (i / 4))));
            cells += !nearColour(p, qRed(background), qGreen(background), qBlue(background), 6);
        }
        return cells;
    };
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return listed() == playing; }, 20s))
        << listed() << " listed, " << playing << " of " << recordingsIn(recordFolder(program_)).size() << " play";
    program_.keepScreenshot("kill-at-any-moment-record-list", program_.waitForScreen().rect);

    panels::exitFromTray(program_);
    EXPECT_EQ(program_.waitForExit(60s), 0) << program_.output();
    for (const std::string& damage : damagedFiles(program_, true))
        ADD_FAILURE() << "after the quit: " << damage;
    EXPECT_TRUE(treeOf(program_.installRoot()) == outside) << "the installation changed";
}
