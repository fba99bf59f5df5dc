/*
 * Runs downloads against a local HTTPS server with a certificate of its own and checks what is
 * left on disk. A fixture builds the requests and gathers what the callbacks report, so a test
 * compares the target file, the partial file, the asked ranges and the error text after a run. The
 * results split by what happens to the partial file: a discarded download removes it, while a
 * refused or stalled one keeps it for a resume. The last test needs no server: it checks the
 * record that decides whether a partial file still fits the announced version and size.
 */
#include "launcher/updater/DownloadState.h"
#include "launcher/updater/PackageDownload.h"
#include "tests/launcher/updater/TestHttpsServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Random content
// also makes a shifted or doubled piece visible, which a file of equal bytes would hide.
std::string randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement; the next
// step finds the whole file on disk.
void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty bytes also
// catches a missing file.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// GoogleTest builds a new fixture for each test, so the server, its folder and the gathered lists
// start fresh. Within one test the lists go on growing from fetch to fetch unless they are
// cleared.
class Download : public ::testing::Test
{
protected:
    // A fatal failure here skips the test body, so a machine where the server cannot start reports
    // the server's own error instead of download failures.
    void SetUp() override { ASSERT_TRUE(server.started()) << server.error(); }

    // The size is what an update would announce, not what the server holds; tests pass a false one
    // on purpose. With the default speed limit of 0, a download without a partial file asks for no
    // ranges.
    PackageDownload::Request request(const std::string& path, std::uint64_t size, long speedLimit = 0)
    {
        PackageDownload::Request r;
        r.url = server.url(path);
        r.size = size;
        r.partialPath = partial();
        r.targetPath = target();
        r.speedLimit = speedLimit;
        r.caFile = server.caFile();
        return r;
    }
    std::string partial() const { return server.folder() + "/package.download"; }
    std::string target() const { return server.folder() + "/package"; }

    PackageDownload::Result fetch(const PackageDownload::Request& r)
    {
        return PackageDownload::run(
            r, [this](std::uint64_t onDisk, long) { progress.push_back(onDisk); },
            [this](std::uint64_t first, std::uint64_t last) { ranges.emplace_back(first, last); }, error);
    }

    TestHttpsServer server;
    std::vector<std::uint64_t> progress;
    // First and last byte of each range asked for, both inclusive.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    std::string error;
};

// Half a per cent of 200000 bytes is 1000, which makes about 200 reports; the bound of 150 leaves
// room for steps that fall together.
TEST_F(Download, WholeFileInOneRequestWithHalfPerCentProgress)
{
    const std::string bytes = randomBytes(200000, 1);
    writeFile(server.root() + "/p.tar.gz", bytes);
    ASSERT_EQ(fetch(request("/p.tar.gz", bytes.size())), PackageDownload::Result::Done) << error;
    EXPECT_EQ(readAll(target()), bytes);
    EXPECT_FALSE(fs::exists(partial()));
    EXPECT_TRUE(ranges.empty());
    ASSERT_GE(progress.size(), 150u); // 0, then about one report per 1000 bytes
    EXPECT_EQ(progress.front(), 0u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(Download, ACutDownloadResumesByteExact)
{
    // The odd length makes the halves unequal: 150000 bytes are already there and 150001 are still
    // to come.
    const std::string bytes = randomBytes(300001, 2);
    // The second path lies in the folder for which the server ignores ranges. Both passes share
    // one fixture, so the lists are cleared and the target is removed; otherwise the second pass
    // could be judged by the first one's results.
    for (const char* path : {"/p.tar.gz", "/norange/p.tar.gz"}) {
        SCOPED_TRACE(path);
        writeFile(server.root() + path, bytes);
        writeFile(partial(), bytes.substr(0, bytes.size() / 2));
        progress.clear();
        ranges.clear();
        ASSERT_EQ(fetch(request(path, bytes.size())), PackageDownload::Result::Done) << error;
        // A server that ignores the range sends the whole file: it replaces
        // the partial file instead of following it.
        EXPECT_EQ(readAll(target()), bytes);
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_EQ(ranges[0].first, bytes.size() / 2);
        EXPECT_EQ(progress.front(), bytes.size() / 2);
        fs::remove(target());
    }
}

TEST_F(Download, ThrottledDownloadAsksForRangesOfTheLimit)
{
    const std::string bytes = randomBytes(60000, 3);
    writeFile(server.root() + "/p.tar.gz", bytes);
    ASSERT_EQ(fetch(request("/p.tar.gz", bytes.size(), 100)), PackageDownload::Result::Done) << error;
    EXPECT_EQ(readAll(target()), bytes);
    // Range ends are inclusive, so 60000 bytes at 30000 a request give 0-29999 and 30000-59999.
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = {{0, 29999}, {30000, 59999}};
    EXPECT_EQ(ranges, expected);
    EXPECT_EQ(PackageDownload::rangeSize(100), 30000u);
    // A limit of 100 gives 30000 bytes, 300 for each unit. At that rate 10 would give 3000 and 1
    // would give 300, but both are lifted to the floor of 20480.
    EXPECT_EQ(PackageDownload::rangeSize(10), 20480u);
    EXPECT_EQ(PackageDownload::rangeSize(1), 20480u);
}

TEST_F(Download, AnswersThatCannotCompleteThePartialFileDiscardIt)
{
    const std::string bytes = randomBytes(50000, 4);
    writeFile(server.root() + "/p.tar.gz", bytes);
    struct Case
    {
        const char* what;
        const char* path;
        std::uint64_t announced;
        std::size_t partialBytes;
    } cases[] = {
        {"wrong length", "/p.tar.gz", 50001, 0},
        {"wrong length on resume", "/p.tar.gz", 60000, 100},
        {"missing file", "/gone.tar.gz", 50000, 100},
        {"range past the end (416)", "/p.tar.gz", 70000, 50000},
    };
    for (const Case& c : cases) {
        writeFile(partial(), bytes.substr(0, c.partialBytes));
        EXPECT_EQ(fetch(request(c.path, c.announced)), PackageDownload::Result::Discarded) << c.what;
        EXPECT_FALSE(fs::exists(partial())) << c.what;
        EXPECT_FALSE(fs::exists(target())) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST_F(Download, RefusesPlainHttpAndAnUntrustedServerKeepingThePartialFile)
{
    const std::string bytes = randomBytes(5000, 5);
    writeFile(server.root() + "/p.tar.gz", bytes);
    // Ten bytes are there before both attempts and are compared after them: a refusal says nothing
    // about the bytes already fetched.
    writeFile(partial(), bytes.substr(0, 10));

    auto plain = request("/p.tar.gz", bytes.size());
    plain.url = "http://127.0.0.1:1/p.tar.gz";
    EXPECT_EQ(fetch(plain), PackageDownload::Result::Failed);
    EXPECT_NE(error.find("https://"), std::string::npos);

    auto untrusted = request("/p.tar.gz", bytes.size());
    untrusted.caFile.clear(); // the system's authorities only
    EXPECT_EQ(fetch(untrusted), PackageDownload::Result::Failed);
    EXPECT_EQ(readAll(partial()), bytes.substr(0, 10));
    EXPECT_FALSE(fs::exists(target()));
}

TEST_F(Download, SizesPastTwoGibibytesResume)
{
    // Sparse files: only the tail is real data.
    const std::uint64_t size = (std::uint64_t(1) << 31) + 70000;
    // The served file is a hole of 2^31 bytes followed by this tail. The partial file is all hole
    // and ends at size - 50000, which is 2^31 + 20000, so the resume offset itself no longer fits
    // a signed 32-bit number.
    const std::string tail = randomBytes(70000, 6);
    const std::string served = server.root() + "/big.tar.gz";
    {
        const int fd = ::open(served.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(size - tail.size())),
                  static_cast<ssize_t>(tail.size()));
        ::close(fd);
    }
    {
        const int fd = ::open(partial().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size - 50000)), 0);
        ::close(fd);
    }
    ASSERT_EQ(fetch(request("/big.tar.gz", size)), PackageDownload::Result::Done) << error;
    EXPECT_EQ(fs::file_size(target()), size);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].first, size - 50000);
    std::string end(50000, '\0');
    const int fd = ::open(target().c_str(), O_RDONLY);
    ASSERT_EQ(::pread(fd, end.data(), end.size(), static_cast<off_t>(size - 50000)), 50000);
    ::close(fd);
    // The first 20000 bytes of the tail fall inside the partial file's hole, so just the 50000
    // bytes fetched by the resume can be compared.
    EXPECT_EQ(end, tail.substr(20000));
    EXPECT_EQ(progress.front(), size - 50000);
}

TEST_F(Download, AnUpdateAnnouncedPastItsLimitIsRefusedBeforeAnyTransfer)
{
    const std::uint64_t size = PackageDownload::kMaxPackageBytes + 1;
    EXPECT_EQ(fetch(request("/big.tar.gz", size)), PackageDownload::Result::Failed);
    // The text tells this refusal from other failures, and the empty range list below shows that
    // no range was asked for.
    EXPECT_NE(error.find("more than"), std::string::npos) << error;
    EXPECT_TRUE(ranges.empty());
    EXPECT_FALSE(fs::exists(target()));
}

// The user is told "nothing came for 10 seconds": the download is given up
// that long after the mirror's last byte, not after the half minute the
// speed's running average would take to fall. The half that came stays for
// a resume.
TEST_F(Download, AMirrorThatStopsSendingIsGivenUpTenSecondsAfterItsLastByte)
{
    const std::string bytes = randomBytes(400000, 7);
    writeFile(server.root() + "/p.tar.gz", bytes);
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastProgress;
    // Calls run directly instead of fetch, because the progress callback has to note the time of
    // each report; the range callback is left empty.
    const auto result = PackageDownload::run(
        request("/stall/p.tar.gz", bytes.size()), [&](std::uint64_t, long) { lastProgress = Clock::now(); }, {}, error);
    const double quiet = std::chrono::duration<double>(Clock::now() - lastProgress).count();
    EXPECT_EQ(result, PackageDownload::Result::Stalled) << error;
    EXPECT_GE(quiet, 9.9);
    EXPECT_LT(quiet, 14.0) << "the mirror's silence, as the user waits it";
    // The server sends 200000 of the 400000 bytes. The slack of 2000 is one progress step of half
    // a per cent.
    EXPECT_GE(fs::file_size(partial()), bytes.size() / 2 - 2000);
}

TEST(DownloadStateTest, AnotherVersionOrSizeDiscardsThePartialFile)
{
    char pattern[] = "/tmp/vantiro-state-XXXXXX";
    const fs::path dir = ::mkdtemp(pattern);
    const std::string record = dir / "install.ini", part = dir / "p.download";
    struct Case
    {
        const char* version;
        std::uint64_t size;
        // Whether the partial file must survive the call. The cases depend on their order, since
        // each is compared with the record left by the one before: the first finds no record, the
        // third changes the version, the fourth the size, and the second and fifth repeat their
        // forerunner.
        bool kept;
    } cases[] = {{"2.0", 100, false}, {"2.0", 100, true}, {"2.1", 100, false}, {"2.1", 101, false}, {"2.1", 101, true}};
    for (const Case& c : cases) {
        // Written anew for each case, because the case before may have removed it.
        writeFile(part, "partial");
        ASSERT_TRUE(DownloadState::reconcile(record, part, c.version, c.size, "/opt/v"));
        EXPECT_EQ(fs::exists(part), c.kept) << c.version << " " << c.size;
        EXPECT_EQ(DownloadState::read(record, "TmpDownloadedVer", ""), c.version);
        EXPECT_EQ(DownloadState::read(record, "filesize", ""), std::to_string(c.size));
        EXPECT_EQ(DownloadState::read(record, "IntallPath", ""), "/opt/v");
    }
    fs::remove_all(dir);
}

} // namespace
