// A user records the camera and the world around the recording fails: the
// disk fills, the program is killed, the recording folder is deleted or
// turns read-only. What was recorded up to about a second before still
// plays, the program says what happened, and Media › Record lists only what
// plays. A photo or a recording that cannot be made is told, not listed.
#include "tests/journeys/PanelPlaces.h"
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/support/NumberedMedia.h"

#include <gtest/gtest.h>

#include <QDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The record button below the preview.
constexpr QPoint kRecordButton = panels::kPreview + QPoint(335 + 35, 495 + 35);
// Media › Record, which a recording opens: the middle of the grid's first
// two cells, the empty-list picture's play mark, and a point of the page's
// plain background beside it.
constexpr QPoint kRecordPage = panels::kPage + QPoint(0, 46);
constexpr QPoint kFirstCell = kRecordPage + QPoint(24 + 52, 56 + 42);
constexpr QPoint kSecondCell = kFirstCell + QPoint(105, 0);
// The "+" that a cell shows under the pointer: adds it to the video list.
constexpr QPoint kFirstCellPlus = kRecordPage + QPoint(24 + 48, 56 + 57);
constexpr QPoint kEmptyListMark = kRecordPage + QPoint(230, 267);
constexpr QPoint kPageBackground = kRecordPage + QPoint(440, 267);

void storeSettings(const JourneyProgram& program, const std::string& text)
{
    std::ofstream(program.configDir() + "/settingConfig.ini", std::ios::app) << text;
}

std::string recordFolder(const JourneyProgram& program)
{
    return program.profile().dataHome() + "/vantiro/UserRecord";
}

// Where the list keeps the picture it made of a recording.
fs::path thumbnailOf(const JourneyProgram& program, const fs::path& recording)
{
    return program.configDir() + "/LocalData/VideoList/" + recording.filename().string() + ".PNG";
}

using panels::recordingsIn;
using panels::play;
using panels::Played;

std::string logsOf(const JourneyProgram& program)
{
    std::string all;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(program.profile().stateHome() + "/vantiro/log", error)) {
        std::ifstream in(entry.path());
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

bool openCamera(const JourneyProgram& program)
{
    program.clickScreen(panels::kOpenCamera);
    const QPoint upper = program.onScreen(panels::kPreviewUpper);
    return JourneyDisplay::waitUntil([&] { return nearColour(program.display().pixel(upper), 220, 40, 40); }, 60s);
}

// Starts a recording and waits for its file (the one file of the folder
// beside `earlier`), and with `firstPicture` for its first picture to reach
// the disk; the moment it did, and the file.
bool startRecording(const JourneyProgram& program, Clock::time_point* first, fs::path* file, bool firstPicture = true,
    const std::vector<fs::path>& earlier = {})
{
    program.clickScreen(kRecordButton);
    const bool started = JourneyDisplay::waitUntil(
        [&] {
            std::vector<fs::path> files;
            for (const fs::path& found : recordingsIn(recordFolder(program)))
                if (std::find(earlier.begin(), earlier.end(), found) == earlier.end())
                    files.push_back(found);
            std::error_code error;
            if (files.size() != 1 || (firstPicture && fs::file_size(files.front(), error) == 0))
                return false;
            *file = files.front();
            return true;
        },
        60s);
    *first = Clock::now();
    return started;
}

// Stops the recording and waits until the list has made its picture.
bool stopRecording(const JourneyProgram& program, const fs::path& file)
{
    program.clickScreen(kRecordButton);
    return JourneyDisplay::waitUntil([&] { return fs::exists(thumbnailOf(program, file)); }, 60s);
}

void waitUntilTime(Clock::time_point moment)
{
    JourneyDisplay::waitUntil([&] { return Clock::now() >= moment; }, 60s);
}

// What Media › Record shows: how many of its first two cells hold an entry,
// and whether its empty-list picture is there.
struct RecordList {
    int entries = 0;
    bool emptyPicture = false;
};
RecordList recordList(const JourneyProgram& program)
{
    const QRgb background = program.display().pixel(program.onScreen(kPageBackground));
    const auto plain = [&](QPoint at) {
        const QRgb p = program.display().pixel(program.onScreen(at));
        return nearColour(p, qRed(background), qGreen(background), qBlue(background), 6);
    };
    RecordList list;
    list.entries = int(!plain(kFirstCell)) + int(!plain(kSecondCell));
    list.emptyPicture = !plain(kEmptyListMark);
    return list;
}

// The recording folder on a disk of its own, which the test fills at once
// when it likes: a small tmpfs where the test may mount one; else a limit on
// the size of the program's files, set to what the recording holds (the
// program then gets EFBIG where a full disk gives ENOSPC).
class FillableDisk {
public:
    explicit FillableDisk(const std::string& folder)
        : folder_(folder)
    {
        fs::create_directories(folder);
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=32m,mode=0755") == 0;
        // Where the limit stands in for the full disk, a write past it must
        // fail, not end the program: the program inherits this.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FillableDisk()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool mounted() const { return mounted_; }

    // No room from now on for the program's recording.
    bool fill(pid_t program, const fs::path& recording)
    {
        if (!mounted_) {
            std::error_code error;
            rlimit limit {};
            if (prlimit(program, RLIMIT_FSIZE, nullptr, &limit) != 0)
                return false;
            limit.rlim_cur = rlim_t(fs::file_size(recording, error));
            return prlimit(program, RLIMIT_FSIZE, &limit, nullptr) == 0;
        }
        const int fd = ::open((folder_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const std::vector<char> block(1 << 16, 0);
        while (::write(fd, block.data(), block.size()) > 0) { }
        const bool full = errno == ENOSPC;
        // A last few bytes that a block did not fit into.
        while (::write(fd, block.data(), 1) > 0) { }
        ::close(fd);
        return full;
    }

private:
    std::string folder_;
    bool mounted_ = false;
    void (*previousHandler_)(int) = nullptr;
};

// A folder that the test makes unwritable for the program, as `chmod 500`
// makes it for its owner: no entry can be made in it any more, while a file
// already open in it is written on. Root ignores the mode, so as root the
// folder is made immutable (`chattr +i`), or, where its file system keeps
// no such flag, a read-only mount of itself is laid over it.
class UnwritableFolder {
public:
    explicit UnwritableFolder(std::string folder)
        : folder_(std::move(folder))
    {
        fs::create_directories(folder_);
    }
    ~UnwritableFolder() { allowWrites(); }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    // How the folder was made unwritable; empty when no way worked.
    std::string forbidWrites()
    {
        if (::geteuid() != 0 && ::chmod(folder_.c_str(), 0500) == 0)
            how_ = "chmod 500";
        else if (setImmutable(true))
            how_ = "chattr +i";
        else if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) == 0) {
            how_ = "read-only bind mount";
            if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                allowWrites();
        }
        // Judged as the program meets it.
        if (!how_.empty() && ::access(folder_.c_str(), W_OK) == 0)
            allowWrites();
        return how_;
    }

    void allowWrites()
    {
        if (how_ == "chmod 500")
            ::chmod(folder_.c_str(), 0755);
        else if (how_ == "chattr +i")
            setImmutable(false);
        else if (how_ == "read-only bind mount")
            ::umount2(folder_.c_str(), MNT_DETACH);
        how_.clear();
    }

private:
    bool setImmutable(bool on) const
    {
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        set = set && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return set;
    }

    std::string folder_;
    std::string how_;
};

} // namespace

TEST(RecordOnABadDay, ADiskThatFillsKeepsWhatWasRecordedSaysSoAndListsOnlyThat)
{
    JourneyProgram program;
    storeSettings(program, "[record_format]\nformat=false\n");
    FillableDisk disk(recordFolder(program));
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openCamera(program)) << program.output();
    Clock::time_point first;
    fs::path file;
    ASSERT_TRUE(startRecording(program, &first, &file)) << program.output();

    // Three seconds in, the disk is full.
    waitUntilTime(first + 3s);
    const double filledAt = std::chrono::duration<double>(Clock::now() - first).count();
    ASSERT_TRUE(disk.fill(program.pid(), file)) << (disk.mounted() ? "tmpfs" : "file size limit");
    const JourneyDisplay::Window tip = program.waitForTip();
    program.keepScreenshot("disk-full-tip", program.waitForScreen().rect);
    ASSERT_NE(tip.id, 0u) << program.output();
    EXPECT_NE(logsOf(program).find("recording stopped: the disk is full"), std::string::npos);

    // What was written up to about a second before the fill plays, end to
    // end (the fill is timed here by the test's clock, from when the first
    // picture was seen on the disk, so a busy machine's lag is allowed for).
    const auto files = recordingsIn(recordFolder(program));
    ASSERT_EQ(files.size(), 1u);
    const Played played = play(file);
    EXPECT_EQ(played.complaints, "") << file;
    EXPECT_GE(played.end, filledAt - 1.5) << "filled at " << filledAt << " s";

    // The list holds that one recording.
    RecordList list;
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            list = recordList(program);
            return list.entries == 1 && !list.emptyPicture;
        },
        20s))
        << list.entries << " entries";
}

namespace {

// A user who chose MP4 starts the program, opens the camera and records:
// the moment the first picture reached the disk, and the file.
void startAnMp4Recording(JourneyProgram& program, Clock::time_point* first, fs::path* file)
{
    storeSettings(program, "[record_format]\nformat=false\n");
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openCamera(program)) << program.output();
    ASSERT_TRUE(startRecording(program, first, file)) << program.output();
}

} // namespace

TEST(RecordOnABadDay, AnMp4CutByAKillPlaysItsFirstFourSeconds)
{
    JourneyProgram program;
    Clock::time_point first;
    fs::path file;
    ASSERT_NO_FATAL_FAILURE(startAnMp4Recording(program, &first, &file));
    waitUntilTime(first + 5s);
    // Four seconds on the disk before the kill: an encoder that a busy
    // machine holds a second behind the clock has not written them yet at 5 s.
    double written = -1;
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            written = play(file).end;
            return written >= 4.0 - 1.0 / 30;
        },
        60s))
        << "the file being recorded plays only " << written << " s";
    program.signal(SIGKILL);
    program.waitForExit(30s);
    EXPECT_EQ(program.termSignal(), SIGKILL);

    const Played played = play(file);
    EXPECT_EQ(played.complaints, "") << file;
    // The last picture shown starts at most one picture's time before the
    // fourth second ends: the kill took none of the first four seconds.
    EXPECT_GE(played.end, 4.0 - 1.0 / 30) << file;
}

// A finished MP4 recording is listed with its first picture, the webcam's
// red above blue, as an FLV one is.
TEST(RecordOnABadDay, AFinishedMp4IsListedWithItsFirstPicture)
{
    JourneyProgram program;
    Clock::time_point first;
    fs::path file;
    ASSERT_NO_FATAL_FAILURE(startAnMp4Recording(program, &first, &file));
    waitUntilTime(first + 2s);
    ASSERT_TRUE(stopRecording(program, file)) << program.output();
    ASSERT_EQ(file.extension(), ".mp4");
    const QImage thumbnail(QString::fromStdString(thumbnailOf(program, file).string()));
    ASSERT_FALSE(thumbnail.isNull());
    program.keepScreenshot("mp4-listed", program.waitForScreen().rect);
    // The picture's middle column, a quarter and three quarters down.
    const int x = thumbnail.width() / 2;
    EXPECT_TRUE(nearColour(thumbnail.pixel(x, thumbnail.height() * 3 / 8), 220, 40, 40, 60))
        << std::hex << thumbnail.pixel(x, thumbnail.height() * 3 / 8);
    EXPECT_TRUE(nearColour(thumbnail.pixel(x, thumbnail.height() * 5 / 8), 50, 40, 220, 60))
        << std::hex << thumbnail.pixel(x, thumbnail.height() * 5 / 8);
}

// The folder goes with the recording under way and an earlier one: neither
// is listed then, nor when the user records again; and an entry whose file
// went behind the program's back goes at its first use, adding nothing.
TEST(RecordOnABadDay, TheRecordingFolderDeletedWhileRecordingIsToldAndNotListed)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openCamera(program)) << program.output();
    Clock::time_point first;
    fs::path earlier;
    ASSERT_TRUE(startRecording(program, &first, &earlier)) << program.output();
    ASSERT_TRUE(stopRecording(program, earlier)) << program.output();
    fs::path file;
    ASSERT_TRUE(startRecording(program, &first, &file, false, {earlier})) << program.output();
    waitUntilTime(first + 2s);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return recordList(program).entries == 2; }, 20s))
        << "the recording's entry beside the earlier one while it runs";
    fs::remove_all(recordFolder(program));

    const JourneyDisplay::Window tip = program.waitForTip();
    program.keepScreenshot("folder-removed-tip", program.waitForScreen().rect);
    ASSERT_NE(tip.id, 0u) << program.output();
    EXPECT_NE(logsOf(program).find("recording stopped: the recording folder was removed"), std::string::npos);
    // No entry for a file that is gone: the list is empty again.
    RecordList list;
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            list = recordList(program);
            return list.entries == 0 && list.emptyPicture;
        },
        20s))
        << list.entries << " entries";

    // The user closes the tip and records again: the new recording alone.
    program.display().click(QPoint(tip.rect.center().x(), tip.rect.bottom() - 27));
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return !program.display().shown(tip.id); }, 20s));
    fs::path again;
    const bool recording = startRecording(program, &first, &again);
    program.keepScreenshot("recording-again", program.waitForScreen().rect);
    ASSERT_TRUE(recording) << program.output();
    ASSERT_TRUE(stopRecording(program, again)) << program.output();
    list = recordList(program);
    EXPECT_EQ(list.entries, 1);
    program.keepScreenshot("recorded-again", program.waitForScreen().rect);

    // Its file deleted while the program is not looking: the "+" on its
    // entry adds nothing to the video list, and the entry goes.
    ASSERT_TRUE(fs::remove(again));
    program.display().move(program.onScreen(kFirstCellPlus));
    program.display().click(program.onScreen(kFirstCellPlus));
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            list = recordList(program);
            return list.entries == 0 && list.emptyPicture;
        },
        20s))
        << list.entries << " entries";
    std::ifstream videoList(program.configDir() + "/LocalData/VideoList/videoList.xml");
    const std::string listed((std::istreambuf_iterator<char>(videoList)), std::istreambuf_iterator<char>());
    EXPECT_EQ(listed.find(again.filename().string()), std::string::npos) << listed;
}

namespace {

// Media › Record's own button in the Media tab's menu row.
constexpr QPoint kRecordMenu = panels::kPage + QPoint(229, 22);

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

} // namespace

// Recordings that an earlier bad day left behind: one that plays, and ones
// cut before their first picture (the disk filled at once, or before the
// index came) or left empty. At the next start Media › Record lists only the
// one that plays.
TEST(RecordOnABadDay, AtTheNextStartTheRecordListShowsOnlyWhatPlays)
{
    JourneyProgram program;
    const fs::path folder = recordFolder(program);
    fs::create_directories(folder);
    ASSERT_TRUE(numbered_media::writeClip((folder / "plays.mp4").string(), QSize(1280, 720), 2, 30));
    const std::string whole = readAll(folder / "plays.mp4");
    const std::size_t index = whole.find("moov");
    ASSERT_NE(index, std::string::npos);
    ASSERT_GT(index, whole.find("mdat")) << "the index is expected at the end";
    writeAll(folder / "cut-before-its-index.mp4", whole.substr(0, index - 4));
    // Written as the recorder writes: fragments behind an empty index; only
    // that index reached the disk.
    std::string log;
    ASSERT_EQ(ChildProcess::run("/usr/bin/ffmpeg",
                  {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=1280x720:r=30:d=2", "-c:v", "libx264",
                      "-preset", "ultrafast", "-g", "30", "-pix_fmt", "yuv420p", "-movflags",
                      "frag_keyframe+empty_moov+default_base_moof", (folder / "fragments.mp4").string()},
                  &log),
        0)
        << log;
    const std::string fragments = readAll(folder / "fragments.mp4");
    fs::remove(folder / "fragments.mp4");
    const std::size_t firstFragment = fragments.find("moof");
    ASSERT_NE(firstFragment, std::string::npos);
    writeAll(folder / "only-its-header.mp4", fragments.substr(0, firstFragment - 4));
    writeAll(folder / "empty.mp4", "");
    writeAll(folder / "empty.flv", "");

    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    // The Media tab is there once its blue Add button is.
    program.clickScreen(panels::tab(panels::MediaTab));
    const QPoint pageButton = program.onScreen(kRecordPage + QPoint(24 + 10, 12 + 13));
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return nearColour(program.display().pixel(pageButton), 20, 130, 230, 60); }, 30s))
        << program.output();
    program.clickScreen(kRecordMenu);
    RecordList list;
    const bool shown = JourneyDisplay::waitUntil(
        [&] {
            list = recordList(program);
            return list.entries > 0;
        },
        30s);
    program.keepScreenshot("record-list-after-a-bad-day", program.waitForScreen().rect);
    ASSERT_TRUE(shown) << program.output();
    EXPECT_EQ(list.entries, 1);
}

namespace {

// The snapshot and camera buttons beside the record button.
constexpr QPoint kSnapshotButton = panels::kPreview + QPoint(135 + 35, 495 + 35);
constexpr QPoint kCameraButton = panels::kPreview + QPoint(235 + 35, 495 + 35);
// Media › Photo's button, beside Media › Record's.
constexpr QPoint kPhotoMenu = kRecordMenu + QPoint(92, 0);

std::string photoFolder(const JourneyProgram& program)
{
    return program.profile().dataHome() + "/vantiro/UserPhoto";
}

std::size_t filesIn(const std::string& folder)
{
    std::size_t count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        count += entry.is_regular_file();
    return count;
}

// The OK button of the tip box, and the box gone.
bool closeTip(const JourneyProgram& program, const JourneyDisplay::Window& tip)
{
    program.display().click(QPoint(tip.rect.center().x(), tip.rect.bottom() - 27));
    return JourneyDisplay::waitUntil([&] { return !program.display().shown(tip.id); }, 20s);
}

// Opens Media › Record (or, with `photos`, Media › Photo) as a user does.
bool openMediaList(const JourneyProgram& program, bool photos = false)
{
    program.clickScreen(panels::tab(panels::MediaTab));
    const QPoint pageButton = program.onScreen(kRecordPage + QPoint(24 + 10, 12 + 13));
    if (!JourneyDisplay::waitUntil(
            [&] { return nearColour(program.display().pixel(pageButton), 20, 130, 230, 60); }, 30s))
        return false;
    program.clickScreen(photos ? kPhotoMenu : kRecordMenu);
    return JourneyDisplay::waitUntil([&] { return recordList(program).emptyPicture; }, 30s);
}

} // namespace

// The recording folder turns read-only under a running recording: the
// recording goes on into its open file and, stopped, is listed and plays to
// its end. Record in that folder then starts nothing: the user is told why,
// nothing is listed, and once the folder is writable again Record records.
TEST(RecordOnABadDay, ARecordingFolderTurnedReadOnlyKeepsItsRecordingAndRefusesTheNext)
{
    JourneyProgram program;
    UnwritableFolder folder(recordFolder(program));
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openCamera(program)) << program.output();
    Clock::time_point first;
    fs::path file;
    ASSERT_TRUE(startRecording(program, &first, &file)) << program.output();
    waitUntilTime(first + 2s);
    const std::string how = folder.forbidWrites();
    if (how.empty())
        GTEST_SKIP() << "the recording folder cannot be made unwritable here: no chmod (root), "
                        "no immutable flag, no mount";
    SCOPED_TRACE("made unwritable by " + how);

    waitUntilTime(first + 5s);
    const double stoppedAt = std::chrono::duration<double>(Clock::now() - first).count();
    ASSERT_TRUE(stopRecording(program, file)) << program.output();
    const Played played = play(file);
    EXPECT_EQ(played.complaints, "") << file;
    EXPECT_GE(played.end, stoppedAt - 1.5) << "stopped at " << stoppedAt << " s";
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return recordList(program).entries == 1; }, 20s));

    program.clickScreen(kRecordButton);
    const JourneyDisplay::Window tip = program.waitForTip();
    program.keepScreenshot("read-only-folder-tip", program.waitForScreen().rect);
    ASSERT_NE(tip.id, 0u) << program.output();
    EXPECT_NE(logsOf(program).find("recording not started: the recording folder cannot be written"), std::string::npos);
    EXPECT_EQ(recordingsIn(recordFolder(program)), std::vector<fs::path> {file});
    // The click listed the recording it asked for; the refusal takes its
    // entry away as the tip comes, which the screen may draw a moment later.
    RecordList list;
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return (list = recordList(program)).entries == 1; }, 20s))
        << list.entries << " entries: an entry for a file never written";

    // Writable again: the user records.
    ASSERT_TRUE(closeTip(program, tip));
    folder.allowWrites();
    fs::path again;
    ASSERT_TRUE(startRecording(program, &first, &again, true, {file})) << program.output();
    waitUntilTime(first + 1s);
    ASSERT_TRUE(stopRecording(program, again)) << program.output();
    EXPECT_EQ(play(again).complaints, "") << again;
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return recordList(program).entries == 2; }, 20s));
}

// Record into a recording folder that cannot be written (the user chose one
// deep in their home, with a long name): the tip says so in the user's
// language and names the folder, whole or shortened in its middle, never
// cut off; nothing is made, and the log says why.
TEST(RecordOnABadDay, RecordIntoAFolderThatCannotBeWrittenNamesItInTheUsersLanguage)
{
    const struct {
        const char* language;
        const char* title;
        const char* hint;
    } cases[] = {
        {"English", "The recording folder cannot be written", "The recording did not start"},
        {"Chinese", "无法写入录制目录", "录制未能开始"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        JourneyProgram::Options options;
        options.language = c.language;
        JourneyProgram program(options);
        const std::string chosen = program.profile().root()
            + "/Videos/Family recordings of the summer holiday by the sea/Recordings made with the camera program";
        storeSettings(program, "[DefaultVideo]\nSavePath=" + chosen + "\n");
        UnwritableFolder folder(chosen);
        const std::string how = folder.forbidWrites();
        if (how.empty())
            GTEST_SKIP() << "the recording folder cannot be made unwritable here: no chmod (root), "
                            "no immutable flag, no mount";
        SCOPED_TRACE("made unwritable by " + how);
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        ASSERT_TRUE(openCamera(program)) << program.output();

        program.clickScreen(kRecordButton);
        const JourneyDisplay::Window tip = program.display().waitFor(
            [](const JourneyDisplay::Window& w) {
                return w.title == QLatin1String("Tip") || w.title == QStringLiteral("操作提示");
            },
            30s);
        ASSERT_NE(tip.id, 0u) << program.output();
        program.keepScreenshot(std::string("read-only-folder-tip-") + c.language, tip.rect.adjusted(-20, -20, 20, 20));
        // The tip's three lines, as it logs what it shows: the title, the
        // folder (its start and its end at least), what became of the
        // recording.
        std::string said;
        ASSERT_TRUE(JourneyDisplay::waitUntil(
            [&] {
                const std::string log = logsOf(program);
                const auto at = log.find(std::string("tip shown: ") + c.title + " / ");
                if (at == std::string::npos)
                    return false;
                said = log.substr(at, log.find('\n', at) - at);
                return true;
            },
            20s))
            << logsOf(program);
        EXPECT_NE(said.find(" / " + program.profile().root().substr(0, 12)), std::string::npos) << said;
        EXPECT_NE(said.find(" the camera program / "), std::string::npos) << said;
        EXPECT_NE(said.find(std::string(" / ") + c.hint + " ("), std::string::npos) << said;
        EXPECT_NE(logsOf(program).find("recording not started: the recording folder cannot be written: " + chosen),
            std::string::npos);
        EXPECT_TRUE(recordingsIn(chosen).empty());
        EXPECT_TRUE(program.running());
    }
}

// A photo into a read-only photo folder: the preview says it could not be
// saved, Media › Photo lists nothing, and the program goes on.
TEST(RecordOnABadDay, APhotoIntoAReadOnlyFolderIsToldAndNotListed)
{
    JourneyProgram program;
    UnwritableFolder folder(photoFolder(program));
    const std::string how = folder.forbidWrites();
    if (how.empty())
        GTEST_SKIP() << "the photo folder cannot be made unwritable here: no chmod (root), "
                        "no immutable flag, no mount";
    SCOPED_TRACE("made unwritable by " + how);
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openCamera(program)) << program.output();
    ASSERT_TRUE(openMediaList(program, true)) << program.output();

    program.clickScreen(kSnapshotButton);
    EXPECT_TRUE(panels::waitForPreviewNotice(program));
    program.keepScreenshot("read-only-photo-folder", program.waitForScreen().rect);
    EXPECT_NE(logsOf(program).find("photo not saved: "), std::string::npos);
    EXPECT_EQ(filesIn(photoFolder(program)), 0u);
    const RecordList list = recordList(program);
    EXPECT_EQ(list.entries, 0);
    EXPECT_TRUE(list.emptyPicture);
    EXPECT_TRUE(program.running());
}

// Record with no source running, before the camera was opened and after it
// was turned off: the user is told to turn it on, no file is made and
// Media › Record lists nothing.
TEST(RecordOnABadDay, RecordWithNoSourceIsToldAndListsNothing)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openMediaList(program)) << program.output();
    for (const bool cameraWasOn : {false, true}) {
        SCOPED_TRACE(cameraWasOn ? "the camera turned off" : "the camera never opened");
        if (cameraWasOn) {
            ASSERT_TRUE(openCamera(program)) << program.output();
            program.clickScreen(kCameraButton);
            const QPoint upper = program.onScreen(panels::kPreviewUpper);
            ASSERT_TRUE(JourneyDisplay::waitUntil(
                [&] { return !nearColour(program.display().pixel(upper), 220, 40, 40); }, 30s));
        }
        program.clickScreen(kRecordButton);
        const JourneyDisplay::Window tip = program.waitForTip();
        program.keepScreenshot(cameraWasOn ? "record-camera-off" : "record-no-camera", program.waitForScreen().rect);
        ASSERT_NE(tip.id, 0u) << program.output();
        EXPECT_EQ(recordingsIn(recordFolder(program)), std::vector<fs::path> {});
        const RecordList list = recordList(program);
        EXPECT_EQ(list.entries, 0);
        EXPECT_TRUE(list.emptyPicture);
        ASSERT_TRUE(closeTip(program, tip));
    }
}

// A snapshot cut short by the end of an earlier run left its hidden
// temporary in the photo folder the user chose: the next start removes it
// and nothing else there.
TEST(RecordOnABadDay, AnUnfinishedSnapshotInTheChosenPhotoFolderIsSweptAtTheNextStart)
{
    JourneyProgram program;
    const std::string chosen = program.profile().root() + "/My photos";
    fs::create_directories(chosen);
    storeSettings(program, "[DefaultPic]\nSavePath=" + chosen + "\n");
    const fs::path unfinished = chosen + "/.20261214093000123.jpg.part-a1B2c3";
    const fs::path own = chosen + "/holiday.jpg.part-a1B2c3";
    for (const fs::path& file : {unfinished, own}) {
        std::ofstream(file) << "half a picture";
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    EXPECT_FALSE(fs::exists(unfinished)) << program.output();
    EXPECT_TRUE(fs::exists(own));
}
