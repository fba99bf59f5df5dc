/*
 * Runs EffectPackageCheck against a loopback HTTP server and temporary folders, and judges it by
 * what is left on disk, what it signals and what the log says. A typical test serves an archive or
 * an error, calls check and waits for finished; the completion comes back through the post
 * function handed to the check, so the event loop has to run for it. Archives are made by craftZip
 * from lines of Python that write to z. The cases go from a plain download through refused and
 * hostile packages to overlapping checks and a check destroyed early.
 */
#include "ui/panels/EffectPackageCheck.h"
#include "ui/panels/EffectPackageUnpack.h"

#include "platform/netpull/HttpTools.h"
#include "tests/app/zip/ZipFixtures.h"
#include "tests/platform/netpull/LoopbackHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/ui/panels/ParkedHandlers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <map>
#include <vector>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Makes the one QCoreApplication on first use and keeps it for the whole run. argc and argv are
// static because Qt refers to them for as long as the application object lives.
QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "effect_package_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

// Gives an empty string for a missing file, so that a missing file shows up as a failed comparison
// with the expected bytes.
std::string fileBytes(const std::string& path)
{
    return fs::exists(path) ? readWholeFile(path) : std::string();
}

// The unpack's scratch folders go with it.
bool noScratchLeft(const std::string& folder)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(".VideoEffect.unpack", 0) == 0)
            return false;
    }
    return true;
}

// Every file below `folder` with its bytes ("<folder>" for folders).
std::map<std::string, std::string> treeOf(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(entry.path(), folder).string();
        // Folders get an entry too, so an added or lost empty folder also shows when two trees are
        // compared.
        tree[relative] = entry.is_directory() ? std::string("<folder>") : readWholeFile(entry.path().string());
    }
    return tree;
}

class EffectPackageCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        ASSERT_EQ(ov::http::tools::start(), 0);
        ASSERT_EQ(ov::http::client::start(), 0);
        places = EffectPackageCheck::standardPlaces(QString::fromStdString(server.url("")));
        // Names are joined to config with no slash between, but to cache and zips with one.
        config = places.configFolder.toStdString();
        cache = places.cacheFolder.toStdString();
        fs::create_directories(cache);
        fs::create_directories(config);
        zips = env.root() + "/zips";
        fs::create_directories(zips);
    }
    // Runs while the members still exist, so the client is stopped before the server and the
    // temporary folders go.
    void TearDown() override { ov::http::client::stop(); }

    // Handlers run from the event loop, as the dispatcher runs them; `ran`
    // counts those that ran.
    EffectPackageCheck::Post queued()
    {
        // The handler holds the counter itself, not the fixture: app() is kept for the whole run,
        // so a handler still queued when one test ends may run during a later one.
        auto counter = ran;
        return [counter](std::function<void()> handler) {
            QMetaObject::invokeMethod(
                &app(), [handler, counter] {
                    handler();
                    ++*counter;
                },
                Qt::QueuedConnection);
        };
    }

    // Returns the bytes of an archive made from the Python lines in body. Numbered names (p1.zip,
    // p2.zip) keep several archives of one test apart. The check is an EXPECT because ASSERT works
    // only in functions that return void.
    std::string zipBytes(const std::string& body)
    {
        const std::string path = zips + "/p" + std::to_string(++zipCount) + ".zip";
        EXPECT_TRUE(craftZip(path, body));
        return readWholeFile(path);
    }

    void servePackage(int status, const std::string& body)
    {
        server.route(EffectPackageCheck::kPackagePath, {status, body, {}, false});
    }

    TempXdgEnv env;
    LoopbackHttpServer server;
    EffectPackageCheck::Places places;
    std::string config;
    std::string cache;
    std::string zips;
    int zipCount = 0;
    std::shared_ptr<int> ran = std::make_shared<int>(0);
};

const char* const kGoodPackage = "z.writestr('VideoEffect/EffectSystem/sysEffect.xml', '<GroupEffects/>')\n"
                                 "z.writestr('VideoEffect/EffectSystem/mat/a.png', 'png')\n";

TEST_F(EffectPackageCheckTest, PresentCatalogueSendsNothing)
{
    fs::create_directories(config + "VideoEffect/EffectSystem");
    writeWholeFile(places.catalogueFile.toStdString(), "<GroupEffects/>");
    // A good package is on offer, so a request, if one were sent, would be answered and show in
    // received.
    servePackage(200, zipBytes(kGoodPackage));
    EffectPackageCheck check(places, queued());
    QSignalSpy finished(&check, &EffectPackageCheck::finished);
    EXPECT_EQ(check.check(), EffectPackageCheck::Outcome::CataloguePresent);
    EXPECT_TRUE(server.received().empty());
    EXPECT_FALSE(check.running());
}

TEST_F(EffectPackageCheckTest, MissingCatalogueIsDownloadedUnpackedAndTheArchivesRemoved)
{
    servePackage(200, zipBytes(kGoodPackage));
    // These names pin down what the clean-up takes: a.zip goes, and so does the folder folder.zip
    // with its contents, while a.b.zip, a.ZIP and keep.txt stay.
    for (const char* name : {"a.zip", "a.b.zip", "a.ZIP", "keep.txt"})
        writeWholeFile(cache + "/" + name, "x");
    fs::create_directories(cache + "/folder.zip/inner");

    EffectPackageCheck check(places, queued());
    QSignalSpy finished(&check, &EffectPackageCheck::finished);
    ASSERT_EQ(check.check(), EffectPackageCheck::Outcome::Sent);
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());

    EXPECT_EQ(fileBytes(places.catalogueFile.toStdString()), "<GroupEffects/>");
    EXPECT_EQ(fileBytes(config + "VideoEffect/EffectSystem/mat/a.png"), "png");
    EXPECT_FALSE(fs::exists(config + "VideoEffect.zip"));
    EXPECT_FALSE(fs::exists(cache + "/a.zip"));
    EXPECT_FALSE(fs::exists(cache + "/folder.zip"));
    EXPECT_TRUE(fs::exists(cache + "/a.b.zip"));
    EXPECT_TRUE(fs::exists(cache + "/a.ZIP"));
    EXPECT_TRUE(fs::exists(cache + "/keep.txt"));
    EXPECT_EQ(server.received().size(), 1u);
    // Now present: a further check sends nothing.
    EXPECT_EQ(check.check(), EffectPackageCheck::Outcome::CataloguePresent);
    EXPECT_EQ(server.received().size(), 1u);
}

// Every failure is reported as one: a refused download, an archive that is
// not one, and a bomb (items of 1 MiB of zeros, 8 MiB from 8 KiB);
// none puts anything in place or leaves the download behind, the log says
// why an archive was refused, and the cache keeps its archives.
TEST_F(EffectPackageCheckTest, FailuresAreReportedAndPutNothingInPlace)
{
    struct Case {
        const char* what;
        int status;
        std::string body;
        const char* said;
    };
    // Eight items of 1 << 20 = 1048576 bytes make the 8388608 in the message. The expected text
    // stops after "from", so the packed size is left open.
    const std::vector<Case> cases = {
        {"missing on the server", 404, "not here", nullptr},
        {"not a zip", 200, "this is not a zip archive at all",
            "unzip effects failed: the package is refused (it cannot be opened as a zip archive)"},
        {"a bomb", 200,
            zipBytes("for n in range(8):\n    z.writestr('VideoEffect/EffectSystem/%d.png' % n, bytes(1 << 20))\n"),
            "unzip effects failed: the package is refused (it unpacks to 8388608 bytes from "},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        servePackage(c.status, c.body);
        // This archive must survive: a failed download does not clear the cache as a successful
        // one does.
        writeWholeFile(cache + "/old.zip", "x");
        EffectPackageCheck check(places, queued());
        QSignalSpy finished(&check, &EffectPackageCheck::finished);
        ASSERT_EQ(check.check(), EffectPackageCheck::Outcome::Sent);
        ASSERT_TRUE(finished.wait(30000));
        ASSERT_EQ(finished.count(), 1);
        EXPECT_FALSE(finished.at(0).at(0).toBool());
        EXPECT_FALSE(fs::exists(places.catalogueFile.toStdString()));
        EXPECT_FALSE(fs::exists(config + "VideoEffect"));
        EXPECT_TRUE(noScratchLeft(config));
        EXPECT_TRUE(fs::exists(cache + "/old.zip"));
        EXPECT_FALSE(fs::exists(config + "VideoEffect.zip"));
        if (c.said) {
            EXPECT_TRUE(log.contains(c.said)) << (log.lines().empty() ? "" : log.lines().back());
        }
    }
}

// A catalogue set aside for a newer version serves again when the newer one
// cannot be fetched (so the pages have one), or when the package's own
// catalogue is refused (one element with 300,000 attributes, which once
// took minutes to read at every start: nothing of that package is placed,
// and it is said); it goes when the new one has arrived.
TEST_F(EffectPackageCheckTest, ACatalogueSetAsideServesUntilTheNewOneArrives)
{
    struct Case {
        const char* what;
        int status;
        std::string body;
        const char* catalogueAfter;
    };
    // The Python join gives a0, a1 and so on, each name used once, so the element is well-formed
    // and only the number of its attributes gets it refused. The package also holds mat/a.png,
    // whose absence later shows that nothing of it was placed.
    const std::string hostile = zipBytes(
        "z.writestr('VideoEffect/EffectSystem/sysEffect.xml', '<GroupEffects><effects videoType=\"mat\"><Effect'"
        " + ''.join(' a%d=\"\"' % n for n in range(300000)) + "
        "'><path>a.png</path></Effect></effects></GroupEffects>')\n"
        "z.writestr('VideoEffect/EffectSystem/mat/a.png', 'png')\n");
    const Case cases[] = {
        {"fetched", 200, zipBytes(kGoodPackage), "<GroupEffects/>"},
        {"missing on the server", 404, "no package", "<old/>"},
        {"not a zip", 200, "no package", "<old/>"},
        {"its catalogue refused", 200, hostile, "<old/>"},
    };
    const std::string catalogue = places.catalogueFile.toStdString();
    const std::string setAside = catalogue + ".previous";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one settings folder, so each first puts back the same state: no
        // catalogue, no a.png, and an old catalogue under the set-aside name.
        fs::create_directories(config + "VideoEffect/EffectSystem");
        fs::remove(catalogue);
        fs::remove(config + "VideoEffect/EffectSystem/mat/a.png");
        writeWholeFile(setAside, "<old/>");
        servePackage(c.status, c.body);
        LogCapture log;
        EffectPackageCheck check(places, queued());
        QSignalSpy finished(&check, &EffectPackageCheck::finished);
        ASSERT_EQ(check.check(), EffectPackageCheck::Outcome::Sent);
        ASSERT_TRUE(finished.wait(30000));
        ASSERT_EQ(finished.count(), 1);
        // True in all four cases, since finished tells whether a catalogue is in place, not
        // whether the download worked.
        EXPECT_TRUE(finished.at(0).at(0).toBool()) << "a catalogue is in place";
        EXPECT_EQ(fileBytes(catalogue), c.catalogueAfter);
        EXPECT_FALSE(fs::exists(setAside));
        const bool fresh = std::string(c.catalogueAfter) != "<old/>";
        EXPECT_EQ(fs::exists(config + "VideoEffect/EffectSystem/mat/a.png"), fresh);
        // Must be true for the hostile body and false for the other three, so a failed download is
        // not logged as a refused catalogue.
        EXPECT_EQ(log.contains("the effect package's catalogue is refused (an element with more than 64 attributes"),
            c.body == hostile);
        EXPECT_TRUE(noScratchLeft(config));
        fs::remove(config + "VideoEffect.zip");
    }
}

// Items that name a place above the folder are written inside it or not at
// all, never outside.
TEST_F(EffectPackageCheckTest, ZipSlipItemsWriteNothingOutside)
{
    // Three ways out are tried: parent steps at the start, parent steps after an ordinary first
    // folder, and an absolute path.
    servePackage(200,
        zipBytes("z.writestr('VideoEffect/EffectSystem/sysEffect.xml', '<GroupEffects/>')\n"
                 "z.writestr('../../escaped.txt', 'out')\n"
                 "z.writestr('VideoEffect/../../../escaped2.txt', 'out')\n"
                 "z.writestr('/tmp/escaped3.txt', 'out')\n"));
    EffectPackageCheck check(places, queued());
    QSignalSpy finished(&check, &EffectPackageCheck::finished);
    ASSERT_EQ(check.check(), EffectPackageCheck::Outcome::Sent);
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_EQ(finished.count(), 1);
    // Both sides go through canonical, which resolves symbolic links, so a temporary folder
    // reached through a link still compares as a prefix.
    const std::string inside = fs::canonical(config).string();
    for (const auto& item : fs::recursive_directory_iterator(env.root())) {
        const std::string name = item.path().filename().string();
        if (name.rfind("escaped", 0) == 0) {
            EXPECT_EQ(fs::canonical(item.path()).string().rfind(inside, 0), 0u) << item.path();
        }
    }
    // The walk covers only env.root(), so the absolute name needs its own check.
    EXPECT_FALSE(fs::exists("/tmp/escaped3.txt"));
    EXPECT_TRUE(noScratchLeft(config));
}

// A package that holds more than the effect system: the user's settings,
// camera name, own effects and own music, or a file where the system keeps
// a folder. Only the effect system's own files are put in place; nothing of
// the user's is replaced or removed, and what was left out is reported.
TEST_F(EffectPackageCheckTest, AHostilePackageReplacesNothingOfTheUsersAndIsReported)
{
    // The first four listed are the user's; the last makes scene a folder, where the package
    // brings a plain file of that name.
    const std::map<std::string, std::string> own = {
        {"settingConfig.ini", "[push]\naddress=rtmp://mine\n"},
        {"filtername.ini", "[filtername]\nname=My Cam\n"},
        {"VideoEffect/EffectLocal/pendant/cat.png", "my sticker"},
        {"LiveEffect/local/song.mp3", "my song"},
        {"VideoEffect/EffectSystem/scene/flower/flower.png", "system flower"},
    };
    for (const auto& [path, bytes] : own) {
        fs::create_directories(fs::path(config + path).parent_path());
        writeWholeFile(config + path, bytes);
    }
    const auto before = treeOf(config);
    // The doubled backslashes leave \n for Python to read, which turns it into the line breaks of
    // the ini files.
    servePackage(200,
        zipBytes("z.writestr('VideoEffect/EffectSystem/sysEffect.xml', '<GroupEffects/>')\n"
                 "z.writestr('VideoEffect/EffectSystem/scene', 'a file over the folder')\n"
                 "z.writestr('settingConfig.ini', '[push]\\naddress=rtmp://elsewhere\\n')\n"
                 "z.writestr('filtername.ini', '[filtername]\\nname=Owned\\n')\n"
                 "z.writestr('VideoEffect/EffectLocal/pendant/cat.png', 'theirs')\n"
                 "z.writestr('LiveEffect/local', 'a file over the music folder')\n"));
    EffectPackageCheck check(places, queued());
    QSignalSpy finished(&check, &EffectPackageCheck::finished);
    QSignalSpy refused(&check, &EffectPackageCheck::foreignItemsRefused);
    ASSERT_EQ(check.check(), EffectPackageCheck::Outcome::Sent);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(finished.at(0).at(0).toBool()) << "the catalogue itself is in place";
    ASSERT_EQ(refused.count(), 1);
    // An item outside the effect system is reported by the folder it falls under, not by its own
    // path: LiveEffect/local gives LiveEffect, and VideoEffect/EffectLocal/pendant/cat.png gives
    // VideoEffect/EffectLocal. The lists are compared in order, with the item refused inside the
    // effect system last.
    EXPECT_EQ(refused.at(0).at(0).toStringList(),
        (QStringList {QStringLiteral("LiveEffect"), QStringLiteral("VideoEffect/EffectLocal"),
            QStringLiteral("filtername.ini"), QStringLiteral("settingConfig.ini"),
            QStringLiteral("VideoEffect/EffectSystem/scene")}));

    auto after = treeOf(config);
    EXPECT_EQ(after["VideoEffect/EffectSystem/sysEffect.xml"], "<GroupEffects/>");
    // With the one permitted addition taken out the trees must be equal, which also covers the
    // downloaded archive and the scratch folders: none may be left.
    after.erase("VideoEffect/EffectSystem/sysEffect.xml");
    EXPECT_EQ(after, before) << "nothing else was written, replaced or removed";
}

// After a failed unpack the next good package unpacks over what is there.
TEST_F(EffectPackageCheckTest, AGoodPackageAfterAFailedOneUnpacksOverIt)
{
    fs::create_directories(config + "VideoEffect/EffectSystem/mat");
    writeWholeFile(config + "VideoEffect/EffectSystem/mat/a.png", "old");
    writeWholeFile(config + "VideoEffect/EffectSystem/mat/b.png", "other");
    servePackage(200, "broken");
    // One object serves both downloads, so a failed one has to leave it ready to send again.
    EffectPackageCheck check(places, queued());
    QSignalSpy finished(&check, &EffectPackageCheck::finished);
    ASSERT_EQ(check.check(), EffectPackageCheck::Outcome::Sent);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(finished.takeFirst().at(0).toBool());

    servePackage(200, zipBytes(kGoodPackage));
    ASSERT_EQ(check.check(), EffectPackageCheck::Outcome::Sent);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(finished.takeFirst().at(0).toBool());
    EXPECT_EQ(fileBytes(config + "VideoEffect/EffectSystem/mat/a.png"), "png");
    // The package has no b.png, so the unpack has to merge into the folder rather than replace it.
    EXPECT_EQ(fileBytes(config + "VideoEffect/EffectSystem/mat/b.png"), "other");
    EXPECT_FALSE(fs::exists(config + "VideoEffect.zip"));
}

// Two checks before the first completes share one download.
TEST_F(EffectPackageCheckTest, OneDownloadAtATime)
{
    // The last field is true here and false in servePackage: the server holds this reply, so the
    // first download is still under way when check is called again.
    server.route(EffectPackageCheck::kPackagePath, {200, "partial", {}, true});
    EffectPackageCheck check(places, queued());
    ASSERT_EQ(check.check(), EffectPackageCheck::Outcome::Sent);
    EXPECT_TRUE(check.running());
    EXPECT_EQ(check.check(), EffectPackageCheck::Outcome::AlreadyRunning);
    // Waits until the request has reached the server; counted earlier, it might still be 0.
    ASSERT_TRUE(server.waitHeld(1));
    EXPECT_EQ(server.received().size(), 1u);
}

// A completion that reaches the GUI thread after the check is gone (the
// panel went with a mode switch) does nothing.
TEST_F(EffectPackageCheckTest, ACompletionAfterTheCheckIsGoneIsDropped)
{
    servePackage(200, zipBytes(kGoodPackage));
    ParkedHandlers parked;
    // The parked post keeps the completion instead of running it, so the test can destroy the
    // check in between.
    auto check = std::make_unique<EffectPackageCheck>(places, parked.post());
    int reports = 0;
    QObject::connect(check.get(), &EffectPackageCheck::finished, [&reports](bool) { ++reports; });
    ASSERT_EQ(check->check(), EffectPackageCheck::Outcome::Sent);
    ASSERT_TRUE(parked.waitForFirst(std::chrono::seconds(30)));
    // The handler outlives the check here, so it has to find out that its object is gone before it
    // reports or unpacks anything.
    check.reset();
    parked.runFirst();
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(fs::exists(places.catalogueFile.toStdString()));
}

} // namespace
