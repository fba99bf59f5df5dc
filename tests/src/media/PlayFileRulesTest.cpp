/*
 * Checks the stateless conversions around file playback: text to a UTF-8 path or an output device,
 * milliseconds and fractions to seconds, and a file's picture rate to the rate asked of the sink.
 * Most tests walk a table of inputs and expected results, so a new rule usually means a new row.
 * No player, media file or sound server is needed, and no case depends on an earlier one.
 */
#include "src/media/PlayFileRules.h"

#include <gtest/gtest.h>

#include <limits>

TEST(PlayFileRules, MediaPathIsUtf8WithSlashesAndSkipsInvalidCodePoints)
{
    struct Case {
        std::wstring in;
        std::string out;
    };
    // The last code points are a lone surrogate and one past U+10FFFF. Neither has a valid UTF-8
    // form, so each is dropped and its neighbours join up: a, 0xD800, b gives "ab". These rows
    // need a wchar_t wider than 16 bits.
    const Case cases[] = {
        {L"/home/u/a.mp4", "/home/u/a.mp4"},
        {L"\\home\\u\\a.mp4", "/home/u/a.mp4"},
        {L"/m/\u97f3\u4e50.mkv", "/m/\xe9\x9f\xb3\xe4\xb9\x90.mkv"},
        {L"/m/\U0001F3B5.mp4", "/m/\xf0\x9f\x8e\xb5.mp4"},
        {std::wstring(L"/m/a") + wchar_t(0xD800) + L"b", "/m/ab"},
        {std::wstring(L"/m/a") + wchar_t(0x110000) + L"b", "/m/ab"},
        {L"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayFileRules::mediaPath(c.in), c.out);
}

TEST(PlayFileRules, OutputDeviceFromRendererDisplayName)
{
    const std::string category = "@device:cm:{E0F158E1-CB04-11D0-BD4E-00A0C911CE86}\\";
    struct Case {
        std::string display;
        std::optional<std::string> wanted;
    };
    // The 259-byte limit covers different text in the two forms. A sink name is counted without
    // its "@device:pulse:" prefix, so 259 bytes of it remain. After the category, "DirectSound: "
    // is cut along with the name and its 13 bytes count, leaving 246.
    const Case cases[] = {
        // Sinks by their PulseAudio name; the default sink leaves the
        // player's own default in place.
        {"@device:pulse:alsa_output.pci-0000_00_1f.3.analog-stereo",
            std::string("alsa_output.pci-0000_00_1f.3.analog-stereo")},
        {"@device:pulse:@DEFAULT_SINK@", std::nullopt},
        {"@device:pulse:", std::nullopt},
        {"@device:pulse:" + std::string(400, 's'), std::string(259, 's')},
        // The names earlier versions stored.
        {category + "Default DirectSound Device", std::string("Default")},
        {category + "DirectSound: Built-in Audio Analog Stereo", std::string("Built-in Audio Analog Stereo")},
        {"", std::nullopt},
        {"DirectSound: Speakers", std::nullopt},
        // The mark must come after the first character.
        {"}\\DirectSound: Speakers", std::nullopt},
        // Nothing after the renderer prefix names no device.
        {category + "DirectSound: ", std::nullopt},
        {category + "Short", std::nullopt},
        // The device text is cut at 259 bytes.
        {category + "DirectSound: " + std::string(400, 'x'), std::string(259 - 13, 'x')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayFileRules::wantedOutputDevice(c.display), c.wanted) << c.display;
}

TEST(PlayFileRules, OutputDeviceFromTheNameTheCallerHoldsKeepsItsMark)
{
    // The caller's wide display name is text: its backslash is not a path
    // separator, or the mark is lost and the default output always plays.
    const std::wstring category = L"@device:cm:{E0F158E1-CB04-11D0-BD4E-00A0C911CE86}\\";
    const std::pair<std::wstring, std::optional<std::string>> cases[] = {
        {category + L"DirectSound: Null Output", std::string("Null Output")},
        {category + L"DirectSound: \u97f3\u7bb1", std::string("\xe9\x9f\xb3\xe7\xae\xb1")},
        {category + L"Default DirectSound Device", std::string("Default")},
        {L"@device:cm:{E0F158E1-CB04-11D0-BD4E-00A0C911CE86}/DirectSound: Null Output", std::nullopt},
    };
    for (const auto& [display, wanted] : cases)
        EXPECT_EQ(PlayFileRules::wantedOutputDevice(display), wanted);
}

TEST(PlayFileRules, TrackNamesVolumesAndTimes)
{
    // The text after the colon must stay a bare number: PlayFileControlTest reads it back with
    // section(':', 1) and selects the track by it.
    EXPECT_EQ(PlayFileRules::trackName(1, 1), QString::fromUtf8("音轨1,id:1"));
    EXPECT_EQ(PlayFileRules::trackName(2, 7), QString::fromUtf8("音轨2,id:7"));

    const std::pair<int, int> volumes[]
        = {{-5, 0}, {0, 0}, {55, 55}, {100, 100}, {150, 100}, {std::numeric_limits<int>::min(), 0}};
    for (auto [in, out] : volumes)
        EXPECT_EQ(PlayFileRules::clampVolume(in), out) << in;

    // Part seconds are cut, not rounded: 3600999 ms is 3600 s. A negative length counts as zero.
    const std::pair<std::int64_t, int> durations[] = {{-1, 0}, {0, 0}, {999, 0}, {1000, 1}, {2040, 2}, {3600999, 3600}};
    for (auto [ms, s] : durations)
        EXPECT_EQ(PlayFileRules::wholeSeconds(ms), s) << ms;

    // Half of 10000 ms is 5 s, while 0.0999 of it is 999 ms and still second 0.
    EXPECT_EQ(PlayFileRules::positionSeconds(0.5f, 10000), 5);
    EXPECT_EQ(PlayFileRules::positionSeconds(0.0999f, 10000), 0);
    EXPECT_EQ(PlayFileRules::positionSeconds(0.5f, -1), 0);
    EXPECT_EQ(PlayFileRules::positionSeconds(-1.0f, 10000), 0);

    EXPECT_FLOAT_EQ(PlayFileRules::seekFraction(1, 4000).value(), 0.25f);
    EXPECT_FLOAT_EQ(PlayFileRules::seekFraction(0, 4000).value(), 0.0f);
    // Without a positive length there is nothing to divide by, so the result is empty rather than
    // 0, which would mean a seek to the start.
    EXPECT_FALSE(PlayFileRules::seekFraction(3, -1).has_value());
    EXPECT_FALSE(PlayFileRules::seekFraction(3, 0).has_value());
}

TEST(PlayFileRules, SinkRateThinsOnlyFilesWithMorePicturesThanChosen)
{
    struct Case {
        int chosen;
        double file;
        int rate;
    };
    // A file at or below the chosen rate gets twice its own rate, to a whole number: 25 gives 50,
    // 29.97 gives 60. 30.05 counts as 30, so a rate told slightly high does not cause thinning. An
    // unknown rate, 0, falls back to the chosen one.
    for (const Case& c : {Case {15, 30, 15}, Case {30, 30, 60}, Case {30, 25, 50}, Case {30, 29.97, 60},
             Case {30, 30.05, 60}, Case {30, 60, 30}, Case {30, 0, 30}}) {
        EXPECT_EQ(PlayFileRules::sinkRate(c.chosen, c.file), c.rate) << c.chosen << " " << c.file;
    }
}
