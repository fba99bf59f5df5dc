#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// The media player's arithmetic and text rules, kept apart from LibVLC so
// they can be checked without a decoder.
class PlayFileRules {
public:
    // A caller's path as LibVLC takes it: UTF-8, code points that are not
    // valid Unicode skipped, every backslash a slash.
    static std::string mediaPath(const std::wstring& path);

    // The LibVLC output device wanted for an audio renderer's display name:
    // the sink's name for "@device:pulse:<sink>"; for the names stored by
    // earlier versions ("...}\DirectSound: <description>") the device's
    // description. Empty when the player should keep its current device:
    // the server's default sink, or a name without a usable device.
    static std::optional<std::string> wantedOutputDevice(const std::string& displayName);
    // The same for the display name as the caller holds it. The name is
    // text, not a path: its "}\" mark must survive the conversion.
    static std::optional<std::string> wantedOutputDevice(const std::wstring& displayName);

    // "音轨<counter>,id:<id>"
    static QString trackName(int counter, int id);

    static int clampVolume(int level);

    // Milliseconds to whole seconds; LibVLC's unknown length (-1) gives 0.
    static int wholeSeconds(std::int64_t milliseconds);
    // Position fraction of a length in milliseconds, in whole seconds.
    static int positionSeconds(float fraction, std::int64_t lengthMs);
    // The position fraction for a seek to `seconds`; none when the length is
    // unknown, since no fraction then names that time.
    static std::optional<float> seekFraction(int seconds, std::int64_t lengthMs);

    // The rate the frame sink lets a file's pictures through at, for the
    // rate the user chose: that rate while the file has more pictures a
    // second; a file at or about it (within half a picture a second) is not
    // thinned at all (twice its own rate, half a picture of leeway), so that
    // no picture is lost to the moment the player happens to show it. An
    // unknown file rate (0) keeps the chosen rate.
    static int sinkRate(int chosen, double fileRate);

    static constexpr std::size_t kDeviceTextBytes = 260;
    // PulseAudio's name for whichever sink is the default.
    static constexpr const char* kDefaultSink = "@DEFAULT_SINK@";
};
