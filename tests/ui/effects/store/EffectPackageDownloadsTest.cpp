/*
 * Runs EffectPackageDownloads from start() to its finished signal against a local HTTPS server
 * that serves zip packages from a temporary folder. The fixture lays out a catalogue with one
 * installed effect, publishes packages on the server and hands both locations over through
 * settings(). A typical test starts a download, spins the event loop until finished arrives, then
 * compares the outcome with the picture on disk, the cache folder and the pending count. Sending
 * and unpacking are real, except where a test swaps the send hook. The closing test checks how a
 * catalogue path is split into names and a package address.
 */
#include "ui/effects/store/EffectPackageDownloads.h"
#include "ui/effects/store/EffectPackageNames.h"

#include "app/zip/ZipReader.h"
#include "tests/app/zip/ZipFixtures.h"
#include "tests/launcher/updater/TestHttpsServer.h"
#include "tests/support/TempXdgEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using Outcome = EffectPackageDownloads::Outcome;

namespace {

void ensureApp()
{
    // Qt keeps references to argc and argv for as long as the application object lives, so both
    // are static. One object serves the whole test process, because SetUp calls this before each
    // test and finds the first one again.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "effect_package_tests";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    ov::http::client::start();
}

// The library's own sending and the zip reader's extraction.
EffectPackageDownloads::Hooks realHooks()
{
    EffectPackageDownloads::Hooks hooks;
    // Only unpack is set; send keeps what a default Hooks holds until a test puts its own function
    // there.
    hooks.unpack
        = [](const std::string& archive, const std::string& folder) { return extractZipToFolder(archive, folder, ""); };
    return hooks;
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

std::string readText(const std::string& path)
{
    return readWholeFile(path);
}

// A catalogue folder with one installed pendant, "old cat", and the effect
// server's folder of packages.
class EffectPackageDownloadsTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The application must exist before anything waits on a signal. A server that did not
        // start ends SetUp with a fatal failure, and gtest then skips the test body, so the tests
        // may rely on server.url().
        ensureApp();
        ASSERT_TRUE(server.started()) << server.error();
        catalogue = env.root() + "/VideoEffect/EffectSystem";
        cache = env.root() + "/cache";
        packages = server.root() + "/static/config/VideoEffectSource";
        fs::create_directories(catalogue + "/pendant/old cat");
        writeWholeFile(catalogue + "/pendant/old cat/old cat.png", "old");
        fs::create_directories(packages + "/pendant");
    }

    EffectPackageDownloads::Settings settings(bool trustTestAuthority = true) const
    {
        // With trustTestAuthority false the server's authority file is not passed on, which is the
        // only difference between the two variants.
        EffectPackageDownloads::Settings s;
        s.serverBase = q(server.url("/static/config/VideoEffectSource/"));
        s.catalogueFolder = q(catalogue);
        s.cacheFolder = q(cache);
        s.caFile = trustTestAuthority ? server.caFile() : std::string();
        s.timeoutMs = 60000;
        return s;
    }

    QString effectPath(const std::string& name) const
    {
        // The name serves as both folder and file name: "fox" gives
        // <catalogue>/pendant/fox/fox.png. That is the layout start() accepts.
        return q(catalogue + "/pendant/" + name + "/" + name + ".png");
    }

    // A package of the effect `name` holding `content` as its picture, plus `extra` Python lines.
    void publish(const std::string& name, const std::string& content, const std::string& extra = {})
    {
        // The name and the content are pasted into single-quoted Python strings, so neither may
        // hold a quote or a backslash. A failed assertion leaves only this method; the calling
        // test goes on.
        ASSERT_TRUE(craftZip(packages + "/pendant/" + name + ".zip",
            "z.writestr('" + name + "/" + name + ".png', '" + content + "')\n" + extra));
    }

    Outcome runOne(EffectPackageDownloads& downloads, const QString& path)
    {
        // The spy has to be connected before start(), or an early signal would be lost.
        QSignalSpy spy(&downloads, &EffectPackageDownloads::finished);
        const int key = downloads.start(path);
        EXPECT_GE(key, 0);
        // wait() counts only signals emitted while it runs, so a finished emitted inside start()
        // would fail here. Its 30 seconds are shorter than the 60 second transfer limit in
        // settings().
        EXPECT_TRUE(spy.wait(30000));
        EXPECT_EQ(spy.size(), 1);
        // EXPECT does not stop the method, so an empty spy must be caught before at(0). None of
        // the callers expects Refused, so this value still shows up as a mismatch.
        if (spy.isEmpty())
            return Outcome::Refused;
        EXPECT_EQ(spy.at(0).at(0).toInt(), key);
        EXPECT_EQ(spy.at(0).at(1).toString(), path);
        return spy.at(0).at(2).value<Outcome>();
    }

    bool cacheHoldsNoPackage() const
    {
        // A cache folder that was never created lists as empty too, so this also holds when a
        // download ended before writing anything.
        const QStringList left = QDir(q(cache)).entryList(QDir::Files | QDir::Hidden);
        return left.isEmpty();
    }

    bool categoryHoldsOnly(const std::vector<std::string>& names) const
    {
        // Directory iteration has no fixed order, so the found names are sorted; the caller must
        // pass its names sorted as well.
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(catalogue + "/pendant"))
            found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        return found == names;
    }

    TempXdgEnv env;
    TestHttpsServer server;
    std::string catalogue, cache, packages;
};

} // namespace

TEST_F(EffectPackageDownloadsTest, EachReplyEndsAsItShouldAndAFailureKeepsTheInstalledEffect)
{
    // One server state with its expected end. prepare runs after the folders were reset and before
    // the download starts.
    struct Case {
        const char* what;
        std::function<void(EffectPackageDownloadsTest&)> prepare;
        Outcome outcome;
        const char* picture; // the effect's picture afterwards
    };
    // The cases fail at successive stages: transfer, unpacking, installing. The climbing archive
    // also carries a valid new picture, so finding "old" afterwards shows that nothing from a
    // rejected archive was installed.
    const Case cases[] = {
        {"a package that unpacks", [](auto& t) { t.publish("old cat", "new"); }, Outcome::Installed, "new"},
        {"no package on the server (404)", [](auto&) {}, Outcome::TransferFailed, "old"},
        {"a damaged archive",
            [](auto& t) { writeWholeFile(t.packages + "/pendant/old cat.zip", "PK\x03\x04 this is no archive"); },
            Outcome::UnpackFailed, "old"},
        {"an entry that climbs out of the folder",
            [](auto& t) { t.publish("old cat", "new", "z.writestr('../escaped.png', 'x')"); }, Outcome::UnpackFailed,
            "old"},
        {"an archive without the effect's file",
            [](auto& t) {
                // This archive unpacks without error but holds no "old cat" folder, so the failure
                // comes from the install step and not from unpacking.
                ASSERT_TRUE(craftZip(t.packages + "/pendant/old cat.zip", "z.writestr('other/other.png', 'x')"));
            },
            Outcome::InstallFailed, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same state. Without this the package of the first case would
        // still be served in the 404 case, and its "new" picture would still be installed.
        fs::remove_all(packages + "/pendant");
        fs::create_directories(packages + "/pendant");
        fs::remove_all(catalogue + "/pendant/old cat");
        fs::create_directories(catalogue + "/pendant/old cat");
        writeWholeFile(catalogue + "/pendant/old cat/old cat.png", "old");
        c.prepare(*this);

        EffectPackageDownloads downloads(settings(), realHooks());
        EXPECT_EQ(runOne(downloads, effectPath("old cat")), c.outcome);
        EXPECT_EQ(readText(catalogue + "/pendant/old cat/old cat.png"), c.picture);
        EXPECT_EQ(downloads.pendingCount(), 0);
        EXPECT_TRUE(cacheHoldsNoPackage());
        // No scratch folder and nothing outside the effect's folder.
        EXPECT_TRUE(categoryHoldsOnly({"old cat"}));
        // The category check covers the pendant folder itself; these two look one and two levels
        // above it, where "../escaped.png" could land.
        EXPECT_FALSE(fs::exists(catalogue + "/escaped.png"));
        EXPECT_FALSE(fs::exists(env.root() + "/VideoEffect/escaped.png"));
    }
}

TEST_F(EffectPackageDownloadsTest, ThreeDownloadsAtOnceEachEndForTheirOwnEffect)
{
    // The space, '#' and '%' test the address as well as the file names: unescaped, '#' would
    // begin a fragment and '%' an escape sequence.
    const std::vector<std::string> names = {"fox", "owl #2", "bear 100%"};
    for (const std::string& n : names)
        publish(n, "picture of " + n);
    EffectPackageDownloads downloads(settings(), realHooks());
    QSignalSpy spy(&downloads, &EffectPackageDownloads::finished);
    std::map<int, QString> started;
    for (const std::string& n : names) {
        const int key = downloads.start(effectPath(n));
        ASSERT_GE(key, 0);
        started[key] = effectPath(n);
    }
    EXPECT_EQ(started.size(), 3u);
    // Keys count from 0, and three map entries mean that no key was handed out twice.
    EXPECT_EQ(started.begin()->first, 0);
    // One wait() may return after several signals, so the loop goes by the number collected.
    while (spy.size() < 3)
        ASSERT_TRUE(spy.wait(30000));
    // The downloads may end in any order, so each signal is matched to its path by key.
    for (const QList<QVariant>& args : spy) {
        EXPECT_EQ(started.at(args.at(0).toInt()), args.at(1).toString());
        EXPECT_EQ(args.at(2).value<Outcome>(), Outcome::Installed);
    }
    for (const std::string& n : names)
        EXPECT_EQ(readText(catalogue + "/pendant/" + n + "/" + n + ".png"), "picture of " + n);
    EXPECT_TRUE(cacheHoldsNoPackage());
}

TEST_F(EffectPackageDownloadsTest, AServerOutsideTheTrustedAuthoritiesIsRefused)
{
    // The package is published, so the failure cannot come from a missing file.
    publish("old cat", "new");
    EffectPackageDownloads downloads(settings(false), realHooks());
    EXPECT_EQ(runOne(downloads, effectPath("old cat")), Outcome::TransferFailed);
    EXPECT_EQ(readText(catalogue + "/pendant/old cat/old cat.png"), "old");
}

TEST_F(EffectPackageDownloadsTest, AServerThatNeverAnswersEndsInATimeOut)
{
    // A port that takes connections into its backlog and never replies.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, which lets the system pick a free one; getsockname() below writes the
    // chosen port back into addr.
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(fd, 8), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);

    EffectPackageDownloads::Settings s = settings();
    // sin_port is in network byte order, hence ntohs(). The kernel completes the TCP connection by
    // itself, so the client is left waiting for a TLS answer until its 300 ms are over.
    s.serverBase = QStringLiteral("https://127.0.0.1:%1/static/config/VideoEffectSource/").arg(ntohs(addr.sin_port));
    s.timeoutMs = 300;
    EffectPackageDownloads downloads(s, realHooks());
    EXPECT_EQ(runOne(downloads, effectPath("old cat")), Outcome::TimedOut);
    EXPECT_EQ(downloads.pendingCount(), 0);
    EXPECT_EQ(readText(catalogue + "/pendant/old cat/old cat.png"), "old");
    close(fd);
}

TEST_F(EffectPackageDownloadsTest, PathsOutsideTheCatalogueLayoutAreNeverRequested)
{
    int sends = 0;
    EffectPackageDownloads::Hooks hooks = realHooks();
    hooks.send = [&](unsigned&, const ov::http::tools::http_info&) {
        ++sends;
        return 0;
    };
    EffectPackageDownloads downloads(settings(), hooks);
    const std::string c = catalogue;
    // Paths are judged as written: the fourth one resolves to the installed effect, yet its ".."
    // is enough to refuse it.
    const std::string cases[] = {
        "",
        c + "/pendant/old cat.png", // no effect folder: the category would be replaced
        c + "/pendant/other/old cat.png", // folder and file disagree
        c + "/pendant/../pendant/old cat/old cat.png",
        c + "/../EffectSystem/x/x.png",
        env.root() + "/elsewhere/pendant/old cat/old cat.png",
        c + "/../../LocalData/LocalData.xml",
        c + "/pendant/./.",
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        // why begins as Installed, so the check below also proves that start() wrote to it.
        Outcome why = Outcome::Installed;
        EXPECT_EQ(downloads.start(q(path), &why), -1);
        EXPECT_EQ(why, Outcome::Refused);
    }
    EXPECT_EQ(sends, 0);

    // A request the library does not take ends at once.
    hooks.send = [](unsigned&, const ov::http::tools::http_info&) { return ov::http::tools::http_send_not_running; };
    EffectPackageDownloads refusing(settings(), hooks);
    Outcome why = Outcome::Installed;
    // The caller learns of this failure from the return value and why, without waiting for a
    // signal, and no entry stays pending.
    EXPECT_EQ(refusing.start(effectPath("old cat"), &why), -1);
    EXPECT_EQ(why, Outcome::NotStarted);
    EXPECT_EQ(refusing.pendingCount(), 0);
}

TEST(EffectPackageNames, NamesAndAddressOfACataloguePath)
{
    // The picture's extension plays no part in the address: "a b#?.gif" becomes a%20b%23%3F.zip
    // below the category. An unescaped '?' would begin a query and cut the name short.
    const EffectPackageNames n = EffectPackageNames::fromEffectPath(
        QStringLiteral("/c/EffectSystem/weird/a b#?/a b#?.gif"), QStringLiteral("/c/EffectSystem"));
    ASSERT_TRUE(n.valid);
    EXPECT_EQ(n.category, "weird");
    EXPECT_EQ(n.baseName, "a b#?");
    EXPECT_EQ(n.effectFolder, "/c/EffectSystem/weird/a b#?");
    EXPECT_EQ(n.categoryFolder, "/c/EffectSystem/weird");
    EXPECT_EQ(n.url(QStringLiteral("https://h/static/config/VideoEffectSource/")),
        "https://h/static/config/VideoEffectSource/weird/a%20b%23%3F.zip");
}
