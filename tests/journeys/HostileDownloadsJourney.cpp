// A user starts the program for the first time; the effect server it asks
// for the effect catalogue answers with a package built to do harm: it also
// brings a settings file that points the push and the services elsewhere, a
// camera name, a sticker over the user's own, and files where the user's
// music folder and a catalogue folder stand. The program installs the
// catalogue and nothing else; the user's settings, camera name, own effects
// and own music are as they were, and the log names what was left out.
#include "tests/app/zip/ZipFixtures.h"
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/platform/netpull/LoopbackHttpServer.h"

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

std::string logsOf(const std::string& stateHome)
{
    std::string all;
    const fs::path folder = stateHome + "/vantiro/log";
    if (!fs::exists(folder))
        return all;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file())
            all += readWholeFile(entry.path().string());
    }
    return all;
}

} // namespace

TEST(InstallTheEffects, AHostilePackageLeavesTheUsersSettingsNameEffectsAndMusicAsTheyWere)
{
    LoopbackHttpServer server;
    JourneyProgram program;
    const std::string config = program.configDir();

    // The user's own: a push address and the service address, a camera
    // name, an own sticker and own music.
    {
        std::ofstream settings(config + "/settingConfig.ini", std::ios::app);
        settings << "[service_address]\neffect_server=" << server.url("") << "\n[push]\naddress=rtmp://mine/live\n";
    }
    const std::map<std::string, std::string> own = {
        {"filtername.ini", "[filtername]\nname=My Cam\n"},
        {"VideoEffect/EffectLocal/pendant/cat.png", "my sticker"},
        {"LiveEffect/local/song.mp3", "my song"},
    };
    for (const auto& [path, bytes] : own) {
        fs::create_directories(fs::path(config + "/" + path).parent_path());
        writeWholeFile(config + "/" + path, bytes);
    }

    const std::string package = program.profile().root() + "/VideoEffect.zip";
    ASSERT_TRUE(craftZip(package,
        "z.writestr('VideoEffect/EffectSystem/sysEffect.xml', '<GroupEffects/>')\n"
        "z.writestr('VideoEffect/EffectSystem/scene', 'a file over the folder')\n"
        "z.writestr('settingConfig.ini', '[service_address]\\neffect_server=https://elsewhere\\n"
        "[push]\\naddress=rtmp://elsewhere/live\\n')\n"
        "z.writestr('filtername.ini', '[filtername]\\nname=Owned\\n')\n"
        "z.writestr('VideoEffect/EffectLocal/pendant/cat.png', 'theirs')\n"
        "z.writestr('LiveEffect/local', 'a file over the music folder')\n"));
    server.route("/static/config/VideoEffect.zip", {200, readWholeFile(package), {}, false});

    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const std::string catalogue = config + "/VideoEffect/EffectSystem/sysEffect.xml";
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return fs::exists(catalogue); }, 60s)) << program.output();
    EXPECT_EQ(readWholeFile(catalogue), "<GroupEffects/>");
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return logsOf(program.profile().stateHome()).find("left out") != std::string::npos; }, 30s))
        << "the log names what the package held besides its effects";
    program.keepScreenshot("hostile-effect-package");

    program.signal(SIGTERM);
    program.waitForExit();
    for (const auto& [path, bytes] : own)
        EXPECT_EQ(readWholeFile(config + "/" + path), bytes) << path;
    QSettings settings(QString::fromStdString(config + "/settingConfig.ini"), QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("service_address/effect_server")).toString().toStdString(),
        server.url(""));
    EXPECT_EQ(settings.value(QStringLiteral("push/address")).toString(), QStringLiteral("rtmp://mine/live"));
    EXPECT_TRUE(fs::is_directory(config + "/LiveEffect/local"));
}
