// The effect server has a newer catalogue than the one the user has: the
// program fetches it in the same run and the Fantasy tab shows it; the next
// start finds it current and fetches nothing.
#include "tests/journeys/PanelPlaces.h"

#include "tests/app/zip/ZipFixtures.h"
#include "tests/platform/netpull/LoopbackHttpServer.h"
#include "tests/support/TempXdgEnv.h"
#include "ui/effects/store/EffectFilePaths.h"

#include <QDir>
#include <QImage>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

using namespace panels;

namespace {

// A catalogue with one background picture of the given colour.
std::string catalogueXml(const char* name)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GroupEffects><effects videoType=\"mat\">")
        + "<Effect><name>" + name + "</name><englishname>" + name + "</englishname><path>" + name
        + ".png</path><EffectId>7</EffectId></Effect></effects></GroupEffects>";
}

void writePicture(const std::string& path, QRgb colour)
{
    QImage picture(80, 60, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(QString::fromStdString(path));
}

// The catalogue of an earlier run: version 1, one red background. Returns
// its folder.
std::string writeEarlierCatalogue()
{
    const std::string system = EffectFilePaths::configFolder("VideoEffect\\EffectSystem").toStdString();
    QDir().mkpath(QString::fromStdString(system + "/mat"));
    writeWholeFile(system + "/sysEffect.xml", catalogueXml("old"));
    writeWholeFile(system + "/version.ini", "[config]\nver=1\n");
    writePicture(system + "/mat/old.png", qRgb(220, 30, 30));
    return system;
}

int countOf(const std::vector<std::string>& requests, const std::string& text)
{
    return static_cast<int>(std::count_if(
        requests.begin(), requests.end(), [&](const std::string& r) { return r.find(text) != std::string::npos; }));
}

} // namespace

TEST(EffectCatalogue, ANewerCatalogueOnTheServerIsFetchedAndShown)
{
    JourneyProgram program;
    // The catalogue of an earlier run: version 1, one red background.
    const std::string system = writeEarlierCatalogue();

    // The server's: version 2, one green background, as one package.
    LoopbackHttpServer server;
    const std::string staging = program.profile().root() + "/package";
    QDir().mkpath(QString::fromStdString(staging));
    writeWholeFile(staging + "/sysEffect.xml", catalogueXml("fresh"));
    writeWholeFile(staging + "/version.ini", "[config]\nver=2\n");
    writePicture(staging + "/fresh.png", qRgb(30, 200, 40));
    const std::string zip = staging + "/VideoEffect.zip";
    ASSERT_TRUE(craftZip(zip,
        "z.write(sys.argv[1].replace('VideoEffect.zip', 'sysEffect.xml'), 'VideoEffect/EffectSystem/sysEffect.xml')\n"
        "z.write(sys.argv[1].replace('VideoEffect.zip', 'version.ini'), 'VideoEffect/EffectSystem/version.ini')\n"
        "z.write(sys.argv[1].replace('VideoEffect.zip', 'fresh.png'), 'VideoEffect/EffectSystem/mat/fresh.png')\n"));
    server.route("/home/version/1", {200, R"({"code":0,"version":"2"})", {}, false});
    server.route("/static/config/VideoEffect.zip", {200, readWholeFile(zip), {}, false});
    {
        QSettings settings(QString::fromStdString(program.configDir() + "/settingConfig.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("service_address/effect_server"), QString::fromStdString(server.url("")));
    }

    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openTab(program, FantasyTab)) << program.output();
    const auto cellShows = [&](int r, int g, int b) {
        return nearColour(program.display().pixel(program.onScreen(backgroundCell(0, 0))), r, g, b, 50);
    };
    // The new catalogue is in place and on the Fantasy tab in this run.
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return readWholeFile(system + "/version.ini").find("ver=2") != std::string::npos; }, 60s))
        << program.output();
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return cellShows(30, 200, 40); }, 30s)) << program.output();
    EXPECT_NE(readWholeFile(system + "/sysEffect.xml").find("fresh"), std::string::npos);
    EXPECT_EQ(countOf(server.received(), "/static/config/VideoEffect.zip"), 1);
    program.keepScreenshot("effect-catalogue-fetched");

    // The next start asks again, finds it current and fetches nothing.
    program.signal(SIGTERM);
    program.waitForExit();
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return countOf(server.received(), "/home/version/1") == 2; }, 60s));
    ASSERT_TRUE(openTab(program, FantasyTab)) << program.output();
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return cellShows(30, 200, 40); }, 30s));
    EXPECT_EQ(countOf(server.received(), "/static/config/VideoEffect.zip"), 1);
    EXPECT_TRUE(styleSheetsRead(program.output())) << program.output();
}

// The effect server offers a newer catalogue built to stall its reader: one
// entry with 300,000 attributes (3 MB). The package is refused as it
// arrives, the log says why, a tip tells the user, and the user keeps the
// catalogue they had: the Fantasy tab shows it, and the program answers all
// the while.
TEST(EffectCatalogue, ACatalogueBuiltToStallTheReaderIsRefusedAndTheEarlierOneKept)
{
    JourneyProgram program;
    const std::string system = writeEarlierCatalogue();

    LoopbackHttpServer server;
    const std::string zip = program.profile().root() + "/VideoEffect.zip";
    ASSERT_TRUE(craftZip(zip,
        "z.writestr('VideoEffect/EffectSystem/sysEffect.xml', '<GroupEffects><effects videoType=\"mat\"><Effect'"
        " + ''.join(' a%d=\"\"' % n for n in range(300000)) + "
        "'><path>old.png</path></Effect></effects></GroupEffects>')\n"
        "z.writestr('VideoEffect/EffectSystem/version.ini', '[config]\\nver=2\\n')\n"));
    server.route("/home/version/1", {200, R"({"code":0,"version":"2"})", {}, false});
    server.route("/static/config/VideoEffect.zip", {200, readWholeFile(zip), {}, false});
    {
        QSettings settings(QString::fromStdString(program.configDir() + "/settingConfig.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("service_address/effect_server"), QString::fromStdString(server.url("")));
    }

    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const std::string log = program.profile().stateHome() + "/vantiro/log/vantirolog.log";
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            return readWholeFile(log).find("the effect package's catalogue is refused (an element with more than")
                != std::string::npos;
        },
        60s))
        << readWholeFile(log);
    // A tip tells the user; they close it.
    const JourneyDisplay::Window tip = program.display().waitFor(
        [](const JourneyDisplay::Window& w) { return w.title == QLatin1String("Tip"); }, 30s);
    ASSERT_NE(tip.id, 0u) << program.output();
    program.display().click(tip.rect.topLeft() + QPoint(146, 143));
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return !program.display().shown(tip.id); }, 30s));
    ASSERT_TRUE(openTab(program, FantasyTab)) << program.output();
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return nearColour(program.display().pixel(program.onScreen(backgroundCell(0, 0))), 220, 30, 30, 50); },
        30s))
        << program.output();
    EXPECT_EQ(readWholeFile(system + "/sysEffect.xml"), catalogueXml("old"));
    EXPECT_EQ(readWholeFile(system + "/version.ini"), "[config]\nver=1\n");
    EXPECT_EQ(countOf(server.received(), "/static/config/VideoEffect.zip"), 1);
    program.keepScreenshot("effect-catalogue-refused");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
}

// The effect server offers a newer catalogue in a package built to fill the
// disk: its records claim each 1 MiB of zeros was packed into 16 KiB, so
// its sizes pass every check made on the records. What the items really
// take gives it away: the package is refused, the log says why, the
// download is not left behind, and the user keeps the catalogue they had.
TEST(EffectCatalogue, APackageThatLiesAboutItsPackedSizesIsRefusedAndRemoved)
{
    JourneyProgram program;
    const std::string config = program.configDir();
    const std::string system = writeEarlierCatalogue();

    LoopbackHttpServer server;
    const std::string zip = program.profile().root() + "/VideoEffect.zip";
    const std::string fresh = program.profile().root() + "/fresh.xml";
    writeWholeFile(fresh, catalogueXml("fresh"));
    ASSERT_TRUE(craftZipClaimingPackedSizes(zip,
        "[('VideoEffect/EffectSystem/sysEffect.xml', open('" + fresh
            + "', 'rb').read()),"
              " ('VideoEffect/EffectSystem/version.ini', b'[config]\\nver=2\\n')]"
              " + [('VideoEffect/EffectSystem/mat/z%d.png' % n, bytes(1 << 20)) for n in range(16)]",
        16 << 10));
    server.route("/home/version/1", {200, R"({"code":0,"version":"2"})", {}, false});
    server.route("/static/config/VideoEffect.zip", {200, readWholeFile(zip), {}, false});
    {
        QSettings settings(QString::fromStdString(config + "/settingConfig.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("service_address/effect_server"), QString::fromStdString(server.url("")));
    }

    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const std::string log = program.profile().stateHome() + "/vantiro/log/vantirolog.log";
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            return readWholeFile(log).find("unzip effects failed: the package is refused (item 2 "
                                           "(VideoEffect/EffectSystem/mat/z0.png): Zipfile is corrupt")
                != std::string::npos;
        },
        60s))
        << readWholeFile(log);
    ASSERT_TRUE(openTab(program, FantasyTab)) << program.output();
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return nearColour(program.display().pixel(program.onScreen(backgroundCell(0, 0))), 220, 30, 30, 50); },
        30s))
        << program.output();
    EXPECT_EQ(readWholeFile(system + "/sysEffect.xml"), catalogueXml("old"));
    EXPECT_FALSE(std::filesystem::exists(system + "/mat/z0.png"));
    EXPECT_FALSE(std::filesystem::exists(config + "/VideoEffect.zip"));
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
}

// The catalogue the user has is built to stall its reader: 1,000,000
// elements nested in 3 MB. The program starts at once, reads it once,
// refuses it with one line in the log and tells the user in a tip; the
// catalogue stays on disk as it was.
TEST(EffectCatalogue, ACatalogueNestedTooDeepIsRefusedOnceAndTheUserIsTold)
{
    JourneyProgram program;
    const std::string system = EffectFilePaths::configFolder("VideoEffect\\EffectSystem").toStdString();
    QDir().mkpath(QString::fromStdString(system + "/mat"));
    std::string deep = catalogueXml("old");
    deep.insert(deep.find("</GroupEffects>"), QByteArray("<a>").repeated(1000000).toStdString());
    writeWholeFile(system + "/sysEffect.xml", deep);
    writeWholeFile(system + "/version.ini", "[config]\nver=1\n");
    writePicture(system + "/mat/old.png", qRgb(220, 30, 30));

    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay::Window tip = program.display().waitFor(
        [](const JourneyDisplay::Window& w) { return w.title == QLatin1String("Tip"); }, 30s);
    EXPECT_NE(tip.id, 0u) << program.output();
    program.keepScreenshot("effect-catalogue-refused-tip", tip.rect);
    const std::string log = readWholeFile(program.profile().stateHome() + "/vantiro/log/vantirolog.log");
    const std::string refused = "/sysEffect.xml is refused (elements nested more than 32 deep (line 2))";
    EXPECT_NE(log.find(refused), std::string::npos) << log;
    EXPECT_EQ(log.find(refused), log.rfind(refused)) << log;
    EXPECT_EQ(log.find("effect catalogue loaded"), std::string::npos) << log;
    EXPECT_EQ(readWholeFile(system + "/sysEffect.xml"), deep);
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
}
