/*
 * Drives the camera filter through its COM interfaces and checks what comes out: registration, the
 * shared frame area, the pin's types and the streamed samples. SetUp gives a test its own shared
 * memory name and its own copy of the module, and the tests then register that copy with regsvr
 * before they create any filter object. Frames go in through TrsData_buf, the engine's side, and
 * come back either as text printed by a filter_peer process or as samples caught at the end of a
 * CameraGraph. Both sides meet in the one shared area, so a test that streams must write a frame
 * before it expects anything but the splash picture.
 */
#include "tests/filter/CameraGraph.h"
#include "filter/CameraName.h"
#include "filter/CaptureFormats.h"
#include "tests/support/ChildProcess.h"
#include "platform/com/ClassRegistry.h"
#include "filter/FrameDelivery.h"
#include "platform/dshow/IEnumMediaTypes.h"
#include "platform/dshow/IKsPropertySet.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A private install of the camera module: "<root>/1.0.0.1/libSorvex.so"
// beside a stub launcher "<root>/vantiro" that logs each start. The root
// has a blank in its name, as install folders may.
class SorvexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time apart, and the counter
        // keeps the tests within one program apart, so no test finds a frame or a requested size
        // left by another.
        static int counter = 0;
        shmName_ = "vantiro-sorvextest-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        setenv("VANTIRO_SHM_NAME", shmName_.c_str(), 1);
        root_ = env_.root() + "/install root";
        fs::create_directories(root_ + "/1.0.0.1");
        module_ = root_ + "/1.0.0.1/libSorvex.so";
        fs::copy_file(std::string(VANTIRO_TEST_VERSION_DIR) + "/libSorvex.so", module_);
        launchLog_ = env_.root() + "/launches.log";
        setenv("VANTIRO_TEST_LAUNCH_LOG", launchLog_.c_str(), 1);
        // The shell expands the variable when the stub runs, not when it is written here. A start
        // adds one line holding its argument count, so "started 0" means that it was started
        // without arguments.
        writeWholeFile(root_ + "/vantiro", "#!/bin/sh\necho \"started $#\" >> \"$VANTIRO_TEST_LAUNCH_LOG\"\n");
        chmod((root_ + "/vantiro").c_str(), 0755);
        env_.vantiroConfigDir();
    }
    void TearDown() override
    {
        // shm_unlink takes the name with a leading slash, while the environment variable and
        // shmName_ hold it without one.
        shm_unlink(("/" + shmName_).c_str());
        unsetenv("VANTIRO_SHM_NAME");
    }

    // Gives back the tool's exit code and leaves judging it to the caller, since some tests expect
    // a failure; out may be null when the text is of no interest.
    int regsvr(const std::vector<std::string>& args, std::string* out = nullptr)
    {
        return ChildProcess::run(std::string(VANTIRO_TEST_VERSION_DIR) + "/regsvr", args, out);
    }
    // A peer that exits with an error is recorded as a failure with its output, but the text is
    // still returned and the calling test goes on.
    std::string peer(const std::vector<std::string>& args)
    {
        std::string out;
        EXPECT_EQ(ChildProcess::run(testBinaryDir() + "/filter_peer", args, &out), 0) << out;
        return out;
    }
    // Also checks that an entry is keyed by its own friendly name. A renamed camera therefore gets
    // another key, and an old entry left behind would show up as a second name in the list.
    std::vector<std::string> cameraNames()
    {
        std::vector<std::string> names;
        for (const auto& e : ClassRegistry::categoryEntries(CLSID_VideoInputDeviceCategory)) {
            EXPECT_EQ(e.clsid, CLSID_OvFilter);
            EXPECT_EQ(e.instanceKey, e.friendlyName);
            names.push_back(e.friendlyName);
        }
        return names;
    }
    // Counts line ends, as the stub launcher writes one line for a start.
    int launches()
    {
        const std::string log = readWholeFile(launchLog_);
        return int(std::count(log.begin(), log.end(), '\n'));
    }
    // The interface returned holds its own reference, so the filter's first reference can be
    // released here and the caller must Release the result. Returns null when the filter cannot be
    // created; the checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    TrsData_buf* engineSide()
    {
        IBaseFilter* filter = createObject<IBaseFilter>(CLSID_OvFilter, IID_IBaseFilter);
        EXPECT_TRUE(filter);
        if (!filter)
            return nullptr;
        TrsData_buf* buf = nullptr;
        EXPECT_EQ(filter->QueryInterface(IID_TrsData_buf, reinterpret_cast<void**>(&buf)), S_OK);
        filter->Release();
        return buf;
    }

    TempXdgEnv env_;
    // module_ is the copied library that regsvr is given, and launchLog_ is the file that the stub
    // launcher appends to.
    std::string shmName_, root_, module_, launchLog_;
};

// Builds a record of the area's full length: the header first, the pixels from byte 48 at four
// bytes each, zeros after them. The size is not checked, so width * height * 4 must fit behind
// those 48 bytes.
std::vector<std::uint8_t> engineRecord(int width, int height)
{
    std::vector<std::uint8_t> record(SharedFrameArea::kRecordBytes, 0);
    FrameHeader h {};
    h.payloadBytes = width * height * 4;
    h.width = width;
    h.height = height;
    h.sampleTime = 987654321;
    std::memcpy(record.data(), &h, sizeof h);
    // i * 7 alone repeats every 256 bytes, and a 640 pixel row is 2560 bytes, so all rows would be
    // alike. The shift moves the pattern on: row 0 starts with 0, row 1 (i = 2560) with 0 + 1 = 1,
    // and a picture read one row off no longer matches.
    for (std::size_t i = 0; i < std::size_t(h.payloadBytes); ++i)
        record[48 + i] = std::uint8_t(i * 7 + (i >> 11));
    return record;
}

// Lower case and without leading zeros, which is the form the peer's hashes are compared in.
std::string hex(std::uint64_t v)
{
    std::ostringstream s;
    s << std::hex << v;
    return s.str();
}

TEST_F(SorvexTest, RegsvrListsTheCameraUnderItsNameAndRenamingReplacesIt)
{
    std::string out;
    ASSERT_EQ(regsvr({module_}, &out), 0) << out;
    EXPECT_EQ(cameraNames(), std::vector<std::string> {"Vantiro"});
    EXPECT_NE(readWholeFile(CameraName::iniPath()).find("name=Vantiro"), std::string::npos) << "written at load";
    EXPECT_EQ(ClassRegistry::inprocServer(CLSID_OvFilter), module_);
    const std::string classKey = ClassRegistry::keyPath({"CLSID", guidToString(CLSID_OvFilter)});
    EXPECT_EQ(ClassRegistry::value(classKey, ClassRegistry::kDefaultValue), "Vantiro");
    EXPECT_EQ(ClassRegistry::value(classKey + "\\InprocServer32", "ThreadingModel"), "Both");
    EXPECT_EQ(ClassRegistry::categoryEntries(CLSID_LegacyAmFilterCategory).size(), 1u);

    // The reset tool's sequence.
    ASSERT_EQ(regsvr({"/u", module_}, &out), 0) << out;
    EXPECT_TRUE(cameraNames().empty());
    // The new name has a blank and the same brackets that mark the section line, and it must come
    // through whole. The file is changed while the camera is unregistered, so the next
    // registration has to read it afresh.
    writeWholeFile(CameraName::iniPath(), "[filtername]\r\nname=Studio [2]\r\n");
    ASSERT_EQ(regsvr({module_}, &out), 0) << out;
    EXPECT_EQ(cameraNames(), std::vector<std::string> {"Studio [2]"});
    EXPECT_EQ(ClassRegistry::value(classKey, ClassRegistry::kDefaultValue), "Studio [2]");

    // The exit codes tell the failures apart: 3 for a file that is not there, 4 for a library that
    // exists but is no COM module, 1 for no arguments. On a system without libm at this path the
    // second call is a missing file too, hence 3.
    EXPECT_EQ(regsvr({env_.root() + "/missing.so"}), 3);
    EXPECT_EQ(regsvr({"/lib/x86_64-linux-gnu/libm.so.6"}), fs::exists("/lib/x86_64-linux-gnu/libm.so.6") ? 4 : 3);
    EXPECT_EQ(regsvr({}), 1);
}

TEST_F(SorvexTest, EngineFrameIsReadByteExactInAnotherProcessAndSizesTravelBothWays)
{
    ASSERT_EQ(regsvr({module_}), 0);
    TrsData_buf* buf = engineSide();
    ASSERT_TRUE(buf);
    std::int32_t w = 0, h = 0;
    ASSERT_EQ(buf->GetRequestedSize(&w, &h), S_OK);
    // Width and height are packed into one number so that a single check shows both: 640 * 10000 +
    // 480 = 6400480. This works for heights below 10000.
    EXPECT_EQ(w * 10000 + h, 6400480) << "640 x 480 at load";

    const auto record = engineRecord(640, 480);
    ASSERT_EQ(buf->SetFrameData(record.data(), static_cast<std::int32_t>(record.size())), S_OK);
    // The requested size differs from the size of the frame just written, so the peer's output
    // shows that the two are kept apart: it must report 1280 x 720 as requested and 640 x 480 in
    // the header.
    ASSERT_EQ(buf->SetRequestedSize(1280, 720), S_OK);
    const std::string out = peer({"read-frame"});
    EXPECT_NE(out.find("requested 1280 720\n"), std::string::npos) << out;
    EXPECT_NE(out.find("header 1228800 640 480 987654321\n"), std::string::npos) << out;
    EXPECT_NE(out.find("valid 1 payload 1228800\n"), std::string::npos) << out;
    // Only the pixels are hashed, 640 * 480 * 4 = 1228800 bytes from byte 48 on; the header is
    // compared as text above.
    EXPECT_NE(out.find("pixels " + hex(fnv1a(record.data() + 48, 640 * 480 * 4)) + "\n"), std::string::npos) << out;

    // The other direction: the peer process writes the size and the interface held here reads it
    // back.
    peer({"set-size", "720", "1280"});
    ASSERT_EQ(buf->GetRequestedSize(&w, &h), S_OK);
    EXPECT_EQ(w * 10000 + h, 7201280);
    buf->Release();
}

TEST_F(SorvexTest, ACraftedHeaderNeverMakesAClientReadOutsideTheArea)
{
    ASSERT_EQ(regsvr({module_}), 0);
    TrsData_buf* buf = engineSide();
    ASSERT_TRUE(buf);
    // Longer than the area, claiming a frame far beyond the pixel room.
    std::vector<std::uint8_t> record(SharedFrameArea::kRecordBytes + 4096, 0x77);
    // The claims do not even agree with each other: 100000 x 1080 at four bytes is 432000000,
    // while the payload says 2147483632, just below the largest 32-bit signed value.
    FrameHeader header {};
    header.width = 100000;
    header.height = 1080;
    header.payloadBytes = 0x7FFFFFF0;
    std::memcpy(record.data(), &header, sizeof header);
    // The write itself succeeds, so it is the reading side that has to turn the header down.
    ASSERT_EQ(buf->SetFrameData(record.data(), static_cast<std::int32_t>(record.size())), S_OK);

    // The client serves the splash picture instead.
    std::vector<std::uint8_t> splash(640 * 480 * 3);
    // A delivery without a frame source draws the splash picture, which gives the expected bytes:
    // 640 * 480 * 3 = 921600, the length the peer must report.
    FrameDelivery(nullptr).fill(splash.data(), splash.size(), 640, 480, FrameFitter::Format::Rgb24);
    const std::string out = peer({"grab"});
    EXPECT_EQ(out, "grab 921600 " + hex(fnv1a(splash.data(), splash.size())) + "\n");

    std::int32_t w = 0, h = 0;
    // The surplus bytes are 0x77, so a requested size that still reads 640 x 480 shows that they
    // did not run over it.
    buf->GetRequestedSize(&w, &h);
    EXPECT_EQ(w * 10000 + h, 6400480) << "the overlong record stopped at the end of the pixel room";
    buf->Release();
}

TEST_F(SorvexTest, PinOffersItsTypesAndConnectsOnlyWithTheCurrentOne)
{
    ASSERT_EQ(regsvr({module_}), 0);
    CameraGraph g;
    ASSERT_TRUE(g.ok());
    ASSERT_TRUE(g.config) << "the filter answers for its pin's stream configuration";

    IPin* out = g.pin(g.camera, u"Out");
    ASSERT_TRUE(out);
    IEnumMediaTypes* types = nullptr;
    ASSERT_EQ(out->EnumMediaTypes(&types), S_OK);
    std::vector<std::pair<int, int>> sizes;
    AM_MEDIA_TYPE* t = nullptr;
    ULONG fetched = 0;
    // At the end of the list Next no longer returns S_OK, which ends the loop. Each type fetched
    // belongs to the caller, hence DeleteMediaType.
    while (types->Next(1, &t, &fetched) == S_OK && fetched == 1) {
        const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(t->pbFormat);
        EXPECT_EQ(t->subtype, MEDIASUBTYPE_RGB24);
        EXPECT_EQ(vih->AvgTimePerFrame, 333333);
        EXPECT_EQ(t->lSampleSize, ULONG(vih->bmiHeader.biWidth * vih->bmiHeader.biHeight * 3));
        sizes.emplace_back(vih->bmiHeader.biWidth, vih->bmiHeader.biHeight);
        DeleteMediaType(t);
    }
    types->Release();
    // One more than the 15 capabilities counted below: the list starts with an extra 640 x 480
    // entry, so 1280 x 720 is at index 12 here but at index 11 for GetStreamCaps.
    ASSERT_EQ(sizes.size(), 16u);
    EXPECT_EQ(sizes[0], std::make_pair(640, 480));
    EXPECT_EQ(sizes[12], std::make_pair(1280, 720));
    EXPECT_EQ(sizes[15], std::make_pair(1024, 576));
    out->Release();

    int count = 0, capsSize = 0;
    ASSERT_EQ(g.config->GetNumberOfCapabilities(&count, &capsSize), S_OK);
    // 15 capabilities and a structure of 128 bytes, packed as 15 * 1000 + 128.
    EXPECT_EQ(count * 1000 + capsSize, 15128);
    AM_MEDIA_TYPE* hd = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps {};
    ASSERT_EQ(g.config->GetStreamCaps(11, &hd, reinterpret_cast<BYTE*>(&caps)), S_OK);
    EXPECT_EQ(caps.MaxOutputSize.cx * 10000 + caps.MaxOutputSize.cy, 12800720);
    // Intervals are in units of 100 ns, so 333333 is about 30 frames a second and 1000000 is 10.
    EXPECT_EQ(caps.MinFrameInterval, 333333);
    EXPECT_EQ(caps.MaxFrameInterval, 1000000);
    AM_MEDIA_TYPE* beyond = nullptr;
    // Index 15 is one past the last counted capability (0 to 14), yet it is answered with the
    // current size rather than refused.
    ASSERT_EQ(g.config->GetStreamCaps(15, &beyond, reinterpret_cast<BYTE*>(&caps)), S_OK);
    EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(beyond->pbFormat)->bmiHeader.biWidth, 640) << "the current size";
    DeleteMediaType(beyond);

    // Another size connects only after SetFormat chose it; every connection starts the launcher once.
    hd->bFixedSizeSamples = TRUE;
    // The current type is still 640 x 480, so the offered 1280 x 720 is refused, and a refused
    // connection must not start the launcher.
    EXPECT_TRUE(FAILED(g.connect(hd)));
    EXPECT_EQ(launches(), 0);
    ASSERT_EQ(g.config->SetFormat(hd), S_OK);
    // Setting the type that is already current has to succeed as well.
    ASSERT_EQ(g.config->SetFormat(hd), S_OK);
    ASSERT_EQ(g.connect(hd), S_OK);
    EXPECT_EQ(readWholeFile(launchLog_), "started 0\n") << "no arguments, path with a blank intact";
    const std::string engine = peer({"applist"});
    EXPECT_EQ(engine, "requested 1280 720\nname sorvex_tests\n");
    EXPECT_EQ(g.disconnect(), S_OK);
    // The chosen format outlives the disconnection: no new SetFormat is needed, and the launcher
    // runs a second time.
    ASSERT_EQ(g.connect(hd), S_OK);
    EXPECT_EQ(launches(), 2);
    DeleteMediaType(hd);
}

TEST_F(SorvexTest, SetFormatRefusesTypesThePinCannotServe)
{
    ASSERT_EQ(regsvr({module_}), 0);
    CameraGraph g;
    ASSERT_TRUE(g.ok() && g.config);
    AM_MEDIA_TYPE* base = nullptr;
    ASSERT_EQ(g.config->GetFormat(&base), S_OK);

    // Each case spoils one property of a type that is otherwise accepted, so a refusal can only
    // come from that property. The 40 bytes of the short block are less than a VIDEOINFOHEADER
    // needs.
    struct Case {
        const char* what;
        void (*spoil)(CMediaType&);
    } cases[] = {
        {"no video-info block", [](CMediaType& t) { t.SetFormatType(&FORMAT_None); }},
        {"short block", [](CMediaType& t) { t.cbFormat = 40; }},
        {"YUY2", [](CMediaType& t) { t.SetSubtype(&MEDIASUBTYPE_YUY2); }},
        {"wider than the work buffers",
            [](CMediaType& t) { reinterpret_cast<VIDEOINFOHEADER*>(t.pbFormat)->bmiHeader.biWidth = 7680; }},
        {"zero height", [](CMediaType& t) { reinterpret_cast<VIDEOINFOHEADER*>(t.pbFormat)->bmiHeader.biHeight = 0; }},
        {"RGB24 rows that would need padding (641 x 481)",
            [](CMediaType& t) {
                // 641 pixels at three bytes are 1923 bytes, which is no multiple of four; a DIB
                // row would be padded to 1924.
                auto& bmi = reinterpret_cast<VIDEOINFOHEADER*>(t.pbFormat)->bmiHeader;
                bmi.biWidth = 641;
                bmi.biHeight = 481;
            }},
    };
    for (const auto& c : cases) {
        // The copy has its own format block, so spoiling it leaves base intact for the next case
        // and for the comparison below.
        CMediaType bad(*base);
        c.spoil(bad);
        EXPECT_TRUE(FAILED(g.config->SetFormat(&bad))) << c.what;
        AM_MEDIA_TYPE* now = nullptr;
        ASSERT_EQ(g.config->GetFormat(&now), S_OK);
        EXPECT_TRUE(CMediaType(*now) == CMediaType(*base)) << c.what << ": the current type stays";
        DeleteMediaType(now);
    }

    // A 4K type is served, but the engine is asked for what the area holds.
    CMediaType uhd(*base);
    auto* vih = reinterpret_cast<VIDEOINFOHEADER*>(uhd.pbFormat);
    vih->bmiHeader.biWidth = 3840;
    vih->bmiHeader.biHeight = 2160;
    ASSERT_EQ(g.config->SetFormat(&uhd), S_OK);
    // Only the first line of the answer is compared, which is 20 characters long with its line
    // end.
    EXPECT_EQ(peer({"applist"}).substr(0, 20), "requested 1920 1080\n");
    DeleteMediaType(base);
}

TEST_F(SorvexTest, PinAnswersThePinCategoryAndStreamsTheEnginesFrame)
{
    ASSERT_EQ(regsvr({module_}), 0);
    CameraGraph g;
    ASSERT_TRUE(g.ok());
    IKsPropertySet* props = nullptr;
    ASSERT_EQ(g.camera->QueryInterface(IID_IKsPropertySet, reinterpret_cast<void**>(&props)), S_OK);
    GUID category {};
    DWORD returned = 0;
    EXPECT_EQ(
        props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, sizeof category, &returned), S_OK);
    EXPECT_EQ(category, PIN_CATEGORY_CAPTURE);
    EXPECT_EQ(returned, 16u);
    // A GUID needs 16 bytes, so room for 8 is refused. The calls after it vary one thing each: an
    // unknown property set, then an unknown property of the right set.
    EXPECT_EQ(props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &category, 8, nullptr), E_UNEXPECTED);
    EXPECT_EQ(props->Get(PIN_CATEGORY_CAPTURE, 0, nullptr, 0, &category, 16, nullptr), E_PROP_SET_UNSUPPORTED);
    EXPECT_EQ(props->Get(AMPROPSETID_Pin, 5, nullptr, 0, &category, 16, nullptr), E_PROP_ID_UNSUPPORTED);
    EXPECT_EQ(props->Set(AMPROPSETID_Pin, 0, nullptr, 0, nullptr, 0), E_NOTIMPL);
    props->Release();

    TrsData_buf* buf = engineSide();
    ASSERT_TRUE(buf);
    const auto record = engineRecord(640, 480);
    // Written before the graph runs, so that the first sample already shows this frame and not the
    // splash picture.
    ASSERT_EQ(buf->SetFrameData(record.data(), static_cast<std::int32_t>(record.size())), S_OK);
    ASSERT_EQ(g.connect(), S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    // Two samples are needed, as the last check takes the difference of their times.
    ASSERT_TRUE(g.catcher.wait(2));
    g.control->Stop();
    const auto sample = g.catcher.sample(0);
    ASSERT_EQ(sample.size(), 640u * 480 * 3);
    // A step of 997 pixels shares no factor with the row length of 640, so the places checked
    // wander over the columns. The sample must hold the first three bytes of each four byte source
    // pixel in the same order, top row first as in the record.
    for (std::size_t i = 0; i < 640 * 480; i += 997)
        ASSERT_EQ(0, std::memcmp(&sample[i * 3], &record[48 + i * 4], 3)) << i;
    EXPECT_DOUBLE_EQ(g.catcher.time(1) - g.catcher.time(0), 0.0333333);
    buf->Release();
}

// A client may ask for any size the pin offers: each one streams the
// engine's picture at that size.
TEST_F(SorvexTest, EveryOfferedSizeStreamsTheEnginesPicture)
{
    ASSERT_EQ(regsvr({module_}), 0);
    CameraGraph g;
    ASSERT_TRUE(g.ok() && g.config);
    TrsData_buf* buf = engineSide();
    ASSERT_TRUE(buf);
    // One colour, so that every size has the same pixels: B 0x20, G 0x40, R 0x80.
    std::vector<std::uint8_t> record = engineRecord(640, 480);
    for (std::size_t i = 48; i < 48 + 640 * 480 * 4; i += 4) {
        const std::uint8_t pixel[4] = {0x20, 0x40, 0x80, 0xFF};
        std::memcpy(&record[i], pixel, 4);
    }
    // Shared between the test and the catcher's callback; length and engineSamples are touched
    // only with the mutex held once the callback is set.
    struct Got {
        std::mutex mutex;
        std::condition_variable changed;
        long length = 0;
        int engineSamples = 0; // of the asked size, with the engine's colour at three places
    } got;
    // Looks at the first, middle and last pixel, so a picture that fills only a portion of the
    // sample does not count. The length is compared under the lock because the test changes it
    // from size to size.
    g.catcher.inspect = [&got](const BYTE* sample, long length) {
        const long pixels = length / 3;
        bool engine = true;
        for (long i : {0L, pixels / 2, pixels - 1})
            engine = engine && sample[i * 3] == 0x20 && sample[i * 3 + 1] == 0x40 && sample[i * 3 + 2] == 0x80;
        std::lock_guard<std::mutex> lock(got.mutex);
        if (length == got.length && engine)
            ++got.engineSamples;
        got.changed.notify_all();
    };
    int count = 0, capsSize = 0;
    ASSERT_EQ(g.config->GetNumberOfCapabilities(&count, &capsSize), S_OK);
    for (int index = 0; index < count; ++index) {
        AM_MEDIA_TYPE* type = nullptr;
        VIDEO_STREAM_CONFIG_CAPS caps {};
        ASSERT_EQ(g.config->GetStreamCaps(index, &type, reinterpret_cast<BYTE*>(&caps)), S_OK);
        const auto& bmi = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader;
        const std::string size = std::to_string(bmi.biWidth) + " x " + std::to_string(bmi.biHeight);
        {
            // Reset before the new format is set, so that samples of the previous size cannot
            // count towards this one.
            std::lock_guard<std::mutex> lock(got.mutex);
            got.length = long(bmi.biWidth) * bmi.biHeight * 3;
            got.engineSamples = 0;
        }
        // The engine writes on (its picture stays fresh) while the client runs.
        ASSERT_EQ(buf->SetFrameData(record.data(), std::int32_t(record.size())), S_OK);
        ASSERT_EQ(g.config->SetFormat(type), S_OK) << size;
        ASSERT_EQ(g.connect(type), S_OK) << size;
        // bmi points into this type's format block and must not be used from here on; size was
        // copied out earlier for the messages.
        DeleteMediaType(type);
        ASSERT_EQ(g.control->Run(), S_OK) << size;
        bool streamed = false;
        // Up to 50 waits of 200 ms, about ten seconds in all, with the frame written anew before
        // each. Three matching samples end the loop early.
        for (int tries = 0; tries < 50 && !streamed; ++tries) {
            ASSERT_EQ(buf->SetFrameData(record.data(), std::int32_t(record.size())), S_OK);
            std::unique_lock<std::mutex> lock(got.mutex);
            streamed
                = got.changed.wait_for(lock, std::chrono::milliseconds(200), [&got] { return got.engineSamples >= 3; });
        }
        g.control->Stop();
        // Not an ASSERT, so one size that fails to stream does not keep the others from being
        // tried.
        EXPECT_TRUE(streamed) << size;
        ASSERT_EQ(g.disconnect(), S_OK) << size;
    }
    buf->Release();
}

// An engine in another process writes numbered frames at 30 a second while
// this client reads 1280 × 720 for ten seconds: no sample mixes two frames.
TEST_F(SorvexTest, AClientNeverDeliversAPictureMixingTwoFrames)
{
    ASSERT_EQ(regsvr({module_}), 0);
    CameraGraph g;
    ASSERT_TRUE(g.ok());
    AM_MEDIA_TYPE* hd = nullptr;
    VIDEO_STREAM_CONFIG_CAPS caps {};
    ASSERT_EQ(g.config->GetStreamCaps(11, &hd, reinterpret_cast<BYTE*>(&caps)), S_OK);
    ASSERT_EQ(g.config->SetFormat(hd), S_OK);
    // The callback fills the counts, and the final checks read them under the same lock.
    struct Seen {
        std::mutex mutex;
        int samples = 0, numbered = 0, mixed = 0;
    } seen;
    g.catcher.inspect = [&seen](const BYTE* sample, long length) {
        const long pixels = 1280 * 720;
        if (length != pixels * 3)
            return;
        // Splash samples come before the first frame and are not counted.
        const bool numbered = sample[2] == 0x80;
        bool whole = true;
        for (long i = 1; i < pixels && whole; ++i)
            whole = std::memcmp(sample, sample + i * 3, 3) == 0;
        std::lock_guard<std::mutex> lock(seen.mutex);
        ++seen.samples;
        seen.numbered += numbered;
        seen.mixed += numbered && !whole;
    };
    ASSERT_EQ(g.connect(hd), S_OK);
    DeleteMediaType(hd);
    ChildProcess engine;
    ASSERT_TRUE(engine.start(testBinaryDir() + "/filter_peer", {"post", "1280", "720", "10"}));
    ASSERT_EQ(g.control->Run(), S_OK);
    // Returns when the peer has finished its ten seconds of writing, 30 * 10 = 300 frames; the
    // graph streams all the while.
    ASSERT_EQ(engine.wait(), 0) << engine.output();
    g.control->Stop();
    EXPECT_EQ(engine.output(), "posted 300\n");
    std::lock_guard<std::mutex> lock(seen.mutex);
    // Without this check the next one would also pass if no engine frame had ever arrived. Half of
    // the 300 is enough, which leaves room for a slow machine.
    EXPECT_GT(seen.numbered, 150) << seen.samples << " samples";
    EXPECT_EQ(seen.mixed, 0) << seen.numbered << " numbered samples";
}

} // namespace
