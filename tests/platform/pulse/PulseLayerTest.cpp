/*
 * Exercises the PulseAudio layer from plain values up to a live server. The mapping of sources to
 * device entries and the volume formula run on given data alone; the renderer's volume is also set
 * and read back through COM. The last two tests ask for sources and the default sink's monitor,
 * with PULSE_SERVER choosing who answers: a socket path that does not exist, or a private server
 * that lives as long as the test.
 */
#include "platform/dshow/ComInit.h"
#include "platform/com/ComRuntime.h"
#include "platform/pulse/PulseAudioRenderer.h"
#include "platform/pulse/PulseDeviceProvider.h"
#include "platform/pulse/PulseServer.h"
#include "tests/platform/pulse/PulseTestServer.h"
#include "platform/basekit/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(PulseDevices, MonitorsAreLeftOutAndNamesMapToDisplayNames)
{
    const std::vector<ov::pulse::SourceInfo> sources {
        {"alsa_input.usb-mic", "USB Mic", 1, 48000, false},
        {"test_sink.monitor", "Monitor of Null Output", 2, 48000, true},
        {"noname", "", 2, 44100, false},
    };
    const std::vector<DeviceEntry> devices = ov::pulse::pulseAudioInputDevices(sources);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].friendlyName, u"USB Mic");
    EXPECT_EQ(devices[0].displayName, u"@device:pulse:alsa_input.usb-mic");
    // The monitor between them is dropped, so the third source moves up to index 1; its empty
    // description does not keep it out, and its display name comes from the source name.
    EXPECT_EQ(devices[1].displayName, u"@device:pulse:noname");
    EXPECT_TRUE(bool(devices[0].bind));
}

TEST(PulseAudioRenderer, VolumeIsHundredthsOfADecibel)
{
    struct Case {
        long volume;
        double gain;
    };
    // The gain is an amplitude factor, 10^(volume/2000): -600 is -6 dB, so 10^-0.3 = 0.501.
    for (const Case& c : {Case {0, 1.0}, Case {-2000, 0.1}, Case {-600, 0.501}, Case {-10000, 0.0}})
        EXPECT_NEAR(ov::pulse::PulseAudioRenderer::gainOfVolume(c.volume), c.gain, 0.001) << c.volume;
    CoInitialize(nullptr);
    ov::pulse::providePulseDevices();
    void* p = nullptr;
    ASSERT_EQ(CoCreateInstance(ov::pulse::CLSID_PulseAudioRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBasicAudio, &p),
        S_OK);
    auto* audio = static_cast<IBasicAudio*>(p);
    EXPECT_EQ(audio->put_Volume(-1420), S_OK);
    EXPECT_EQ(audio->put_Volume(1), E_INVALIDARG);
    EXPECT_EQ(audio->put_Volume(-10001), E_INVALIDARG);
    long volume = 0;
    EXPECT_EQ(audio->get_Volume(&volume), S_OK);
    // The two refused values, one past each end of -10000..0, leave the last accepted one in
    // place.
    EXPECT_EQ(volume, -1420);
    audio->Release();
}

TEST(PulseDevices, NoServerMeansNoSourcesAndNoMonitor)
{
    const char* saved = std::getenv("PULSE_SERVER");
    // Copied, because setenv may invalidate the pointer getenv returned.
    const std::string keep = saved ? saved : "";
    setenv("PULSE_SERVER", "unix:/nonexistent/vantiro-test/native", 1);
    EXPECT_TRUE(ov::pulse::listSources().empty());
    EXPECT_FALSE(ov::pulse::defaultSinkMonitor().has_value());
    if (saved)
        setenv("PULSE_SERVER", keep.c_str(), 1);
    else
        unsetenv("PULSE_SERVER");
}

TEST(PulseDevices, ServerListsItsSourcesAndTheDefaultSinkMonitor)
{
    PulseTestServer server;
    if (!server.running())
        GTEST_SKIP() << "pulseaudio cannot start here";
    const std::vector<ov::pulse::SourceInfo> sources = ov::pulse::listSources();
    auto mic = std::find_if(sources.begin(), sources.end(), [](const auto& s) { return s.name == "test_mic"; });
    ASSERT_NE(mic, sources.end());
    EXPECT_EQ(mic->description, "TestMic");
    EXPECT_FALSE(mic->monitor);
    const auto monitor = ov::pulse::defaultSinkMonitor();
    ASSERT_TRUE(monitor.has_value());
    EXPECT_EQ(monitor->name, "test_sink.monitor");
    EXPECT_TRUE(monitor->monitor);
    EXPECT_EQ(monitor->rate, 48000);
}

} // namespace
