#include "src/media/SceneSoundPlayer.h"

#include "tests/platform/pulse/PulseTestServer.h"
#include "tests/platform/pulse/SinkListener.h"
#include "tests/platform/pulse/TestTone.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Peak ranges of the test tones (0.6, 0.3 and 0.1 of full scale).
bool loud(int peak) { return peak > 16000 && peak < 21000; }
bool middle(int peak) { return peak > 7500 && peak < 11000; }
bool quiet(int peak) { return peak > 2000 && peak < 4500; }
bool silent(int peak) { return peak < 300; }

std::size_t countIf(const std::vector<int>& peaks, bool (*kind)(int))
{
    return static_cast<std::size_t>(std::count_if(peaks.begin(), peaks.end(), kind));
}

// Whether the last `blocks` blocks are all silent.
bool endsInSilence(const std::vector<int>& peaks, std::size_t blocks)
{
    return peaks.size() >= blocks && std::all_of(peaks.end() - static_cast<std::ptrdiff_t>(blocks), peaks.end(), silent);
}

// Blocks of the quiet sound heard after the loud one began. A block beside a
// loud one is left out: it may hold only a few samples of the loud tone (where
// the tone ends, or where a loaded machine let the stream run dry), and their
// peak can be as low as the quiet tone's. The replaced sound coming back would
// fill whole runs of blocks.
std::size_t quietAfterLoud(const std::vector<int>& peaks)
{
    std::size_t count = 0;
    const auto first = std::find_if(peaks.begin(), peaks.end(), loud);
    for (std::size_t i = static_cast<std::size_t>(first - peaks.begin()); i < peaks.size(); ++i) {
        const bool besideLoud = (i > 0 && loud(peaks[i - 1])) || (i + 1 < peaks.size() && loud(peaks[i + 1]));
        if (quiet(peaks[i]) && !besideLoud)
            ++count;
    }
    return count;
}

// CPU time the decoder's thread ("scene-sound") has used, in clock ticks.
long decoderTicks()
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name != "scene-sound")
            continue;
        std::ifstream stat(task.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        long user = 0;
        long system = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                user = std::stol(field);
            if (i == 15)
                system = std::stol(field);
        }
        return user + system;
    }
    return -1;
}

class SceneSoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.running())
            GTEST_SKIP() << "pulseaudio cannot start here";
        ASSERT_TRUE(listener.ok());
    }

    std::string tone(const char* name, double amplitude, int seconds)
    {
        const std::string path = env.root() + "/" + name + ".mp3";
        EXPECT_TRUE(writeToneMp3(path, amplitude, seconds));
        return path;
    }

    TempXdgEnv env;
    PulseTestServer server;
    SinkListener listener;
};

TEST_F(SceneSoundPlayerTest, APreparedSoundPlaysAtOnceAndANewOneReplacesIt)
{
    const std::string longQuiet = tone("quiet", 0.1, 6);
    const std::string shortLoud = tone("loud", 0.6, 1);
    SceneSoundPlayer player;
    player.prepare({longQuiet, shortLoud});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(player.prepared(longQuiet) && player.prepared(shortLoud)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(player.prepared(longQuiet) && player.prepared(shortLoud));

    player.play(longQuiet, "");
    ASSERT_TRUE(listener.waitUntil([](const auto& p) { return countIf(p, quiet) > 20; }));
    listener.clear();
    player.play(shortLoud, "Default");
    ASSERT_TRUE(listener.waitUntil([](const auto& p) { return countIf(p, loud) > 20; }));
    // The loud second ends in silence: the six-second sound it replaced
    // does not come back.
    ASSERT_TRUE(listener.waitUntil([](const auto& p) { return endsInSilence(p, 150); }));
    const std::vector<int> peaks = listener.heard();
    EXPECT_EQ(quietAfterLoud(peaks), 0U);

    // Two keys at once: the long sound is replaced before its decoding
    // began, and the decoder rests once the short one has ended.
    listener.clear();
    player.play(longQuiet, "");
    player.play(shortLoud, "");
    ASSERT_TRUE(listener.waitUntil([](const auto& p) { return countIf(p, loud) > 20 && endsInSilence(p, 5); }));
    const long ticksBefore = decoderTicks();
    ASSERT_GE(ticksBefore, 0);
    ASSERT_TRUE(listener.waitUntil([](const auto& p) { return endsInSilence(p, 250); }));
    EXPECT_LE(decoderTicks() - ticksBefore, 3) << "the decoder's thread works while nothing is to be decoded";
}

TEST_F(SceneSoundPlayerTest, ALongFilePlaysPastItsDecodedBeginningAndStops)
{
    // Longer than the beginning kept decoded, and never prepared: it plays
    // once its beginning is decoded and goes on decoding while it plays.
    const std::string song = tone("song", 0.3, 6);
    SceneSoundPlayer player;
    player.play(song, "");
    ASSERT_TRUE(listener.waitUntil([](const auto& p) { return countIf(p, middle) > 2250; }, std::chrono::seconds(30)))
        << "4.5 s of the song";
    player.stop();
    listener.clear();
    ASSERT_TRUE(listener.waitUntil([](const auto& p) { return endsInSilence(p, 150); }));
    EXPECT_LT(countIf(listener.heard(), middle), 25u) << "at most what the server held when it stopped";
}

TEST_F(SceneSoundPlayerTest, AFileSoundsWholeHoweverItsDecodingWent)
{
    // Four seconds: longer than the beginning kept decoded, so the rest is
    // decoded while it plays. Nothing of it may be lost or come twice.
    const std::string song = tone("song", 0.3, 4);
    const std::vector<std::string> others {tone("a", 0.1, 6), tone("b", 0.1, 6), tone("c", 0.1, 6)};
    struct Case {
        const char* what;
        std::function<void(SceneSoundPlayer&)> before;
    };
    const Case cases[] = {
        {"played before any decoding", [](SceneSoundPlayer&) {}},
        {"prepared ahead",
            [&](SceneSoundPlayer& player) {
                player.prepare({song});
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!player.prepared(song) && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                ASSERT_TRUE(player.prepared(song));
            }},
        // The key comes while the quick area's files are being decoded.
        {"played while others are prepared", [&](SceneSoundPlayer& player) { player.prepare(others); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneSoundPlayer player;
        c.before(player);
        listener.clear();
        player.play(song, "");
        ASSERT_TRUE(listener.waitUntil([](const auto& p) { return countIf(p, middle) > 1500 && endsInSilence(p, 250); },
            std::chrono::seconds(30)));
        // Every piece of the decoding handed on once: a lost or repeated
        // piece is a quarter of a second or more (the file's own length
        // varies by the encoder's padding).
        EXPECT_NEAR(player.secondsHanded(), 4.0, 0.1);
        // And heard: 2 ms blocks, 2000 of them, give or take the blocks
        // where it starts and ends. More may be heard where a loaded machine
        // let the stream run dry: the sink's monitor is then no exact copy
        // of what the stream was handed (what the program handed is judged
        // above).
        EXPECT_GT(countIf(listener.heard(), middle), 1950u);
        for (const std::string& other : others)
            EXPECT_EQ(player.prepared(other), c.what == cases[2].what) << other;
    }
}

TEST_F(SceneSoundPlayerTest, TheLevelScalesTheSound)
{
    const std::string song = tone("song", 0.6, 6);
    SceneSoundPlayer player;
    struct Case {
        int level;
        bool (*kind)(int);
    };
    for (const Case c : {Case {100, loud}, Case {50, middle}, Case {0, silent}}) {
        SCOPED_TRACE(c.level);
        player.setLevel(c.level);
        player.play(song, "");
        listener.clear();
        // Half a second of it (more than the server held of the level before).
        ASSERT_TRUE(listener.waitUntil([&](const auto& p) { return countIf(p, c.kind) > 250; }));
    }
    player.stop();
}

TEST_F(SceneSoundPlayerTest, AFileWithoutSoundPlaysNothingAndTheNextOneStillPlays)
{
    const std::string noise = env.root() + "/noise.mp3";
    FILE* f = std::fopen(noise.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 4096; ++i)
        std::fputc('Z', f);
    std::fclose(f);
    const std::string shortLoud = tone("loud", 0.6, 1);
    SceneSoundPlayer player;
    for (const std::string& missing : {noise, env.root() + "/missing.mp3"}) {
        player.prepare({missing});
        player.play(missing, "");
    }
    listener.clear();
    player.play(shortLoud, "");
    ASSERT_TRUE(listener.waitUntil([](const auto& p) { return countIf(p, loud) > 20; }));
    EXPECT_FALSE(player.prepared(noise));
}

} // namespace
