#include "filter/SharedAreaAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

class FakeClock final : public FilterClock {
public:
    std::int64_t monotonicNs() const override { return mono; }
    std::int32_t msWithinHour() const override { return withinHour; }
    std::int64_t mono = 5'000'000'000;
    std::int32_t withinHour = 3'599'900;
};

class SharedAreaAccessTest : public ::testing::Test {
protected:
    SharedAreaAccessTest()
        : area_(static_cast<SharedFrameArea*>(std::calloc(1, sizeof(SharedFrameArea))))
        , access_(*area_, frameLock_, flagLock_, clock_)
    {
        area_->requestedWidth = 640;
        area_->requestedHeight = 480;
    }
    ~SharedAreaAccessTest() override { std::free(area_); }

    // An engine record as the engine hands it over: header, then pixels.
    std::vector<std::uint8_t> record(std::int32_t width, std::int32_t height, std::size_t bytes)
    {
        std::vector<std::uint8_t> r(bytes, 0x5A);
        FrameHeader h {};
        // Wraps like the engine's 32-bit field would for absurd sizes.
        h.payloadBytes = static_cast<decltype(h.payloadBytes)>(
            static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height) * 4u);
        h.width = width;
        h.height = height;
        h.sampleTime = 1234;
        std::memcpy(r.data(), &h, sizeof h);
        return r;
    }

    std::vector<std::u16string> drain()
    {
        std::vector<char16_t> names(99 * 100, u'#');
        std::int32_t count = -1;
        EXPECT_EQ(access_.getUsedApplist(names.data(), &count), S_OK);
        std::vector<std::u16string> out;
        for (int i = 0; i < count; ++i)
            out.emplace_back(names.data() + i * 100);
        return out;
    }

    FakeClock clock_;
    std::mutex frameLock_, flagLock_;
    SharedFrameArea* area_;
    SharedAreaAccess access_;
};

TEST_F(SharedAreaAccessTest, FrameIsFreshUpTo2000msByTheMonotonicClockAndThenStaysStale)
{
    auto r = record(640, 480, SharedFrameArea::kRecordBytes);
    ASSERT_EQ(access_.setFrameData(r.data(), static_cast<std::int32_t>(r.size())), S_OK);
    EXPECT_EQ(area_->frameValid, 1);
    EXPECT_EQ(area_->payloadBytes, 640 * 480 * 4);
    EXPECT_EQ(area_->writeTimeMs, 3'599'900);
    EXPECT_EQ(area_->header.width, 640);

    SharedAreaAccess::Frame frame {};
    clock_.mono += 2000'000'000;
    ASSERT_TRUE(access_.takeFreshFrame(&frame));
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.payloadBytes, 640u * 480 * 4);
    EXPECT_EQ(frame.pixels, area_->pixels);

    // The hour turning over does not matter; only the age does.
    clock_.withinHour = 100;
    clock_.mono += 1'000'000;
    EXPECT_FALSE(access_.takeFreshFrame(&frame));
    EXPECT_EQ(area_->frameValid, 0);
    clock_.mono -= 1'000'000; // even a reader whose clock looks younger finds it stale now
    EXPECT_FALSE(access_.takeFreshFrame(&frame));
}

TEST_F(SharedAreaAccessTest, AnyStampAnotherProcessLeavesIsJudgedWithoutOverflow)
{
    auto r = record(640, 480, SharedFrameArea::kRecordBytes);
    const std::int64_t now = clock_.mono;
    struct Case {
        std::int64_t stamp;
        bool fresh;
    } cases[] = {
        {INT64_MIN, false},
        {-1, false},
        {0, false},
        {1, false},
        {now - SharedAreaAccess::kFreshNs - 1, false},
        {now - SharedAreaAccess::kFreshNs, true},
        {now, true},
        {now + 1, false},
        {INT64_MAX, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(access_.setFrameData(r.data(), static_cast<std::int32_t>(r.size())), S_OK);
        std::memcpy(area_->header.reserved, &c.stamp, sizeof c.stamp);
        EXPECT_EQ(access_.takeFreshFrame(nullptr), c.fresh) << c.stamp;
    }
}

TEST_F(SharedAreaAccessTest, WritesAreCountedSoThatAReaderSeesOneThatOverlappedIt)
{
    // The record's first 28 bytes carry nothing: they never reach the area,
    // whose own stamp and count live there.
    auto r = record(640, 480, SharedFrameArea::kRecordBytes);
    std::memset(r.data(), 0xEE, 28);
    ASSERT_EQ(access_.setFrameData(r.data(), static_cast<std::int32_t>(r.size())), S_OK);
    std::int64_t stamp = 0;
    std::memcpy(&stamp, area_->header.reserved, sizeof stamp);
    EXPECT_EQ(stamp, clock_.mono);
    EXPECT_FALSE(access_.writeUnderWay());

    SharedAreaAccess::Frame frame {};
    ASSERT_TRUE(access_.takeFreshFrame(&frame));
    EXPECT_EQ(frame.sequence % 2, 0u);
    EXPECT_TRUE(access_.unchangedSince(frame));
    ASSERT_EQ(access_.setFrameData(r.data(), static_cast<std::int32_t>(r.size())), S_OK);
    EXPECT_FALSE(access_.unchangedSince(frame)) << "a whole write came between";

    // A write under way (the count odd): a frame taken then is never whole.
    std::uint64_t count = 0;
    std::memcpy(&count, area_->header.reserved + 8, sizeof count);
    ++count;
    std::memcpy(area_->header.reserved + 8, &count, sizeof count);
    EXPECT_TRUE(access_.writeUnderWay());
    ASSERT_TRUE(access_.takeFreshFrame(&frame));
    EXPECT_FALSE(access_.unchangedSince(frame));
    // A writer that died mid-write leaves the count odd; the next write ends even.
    ASSERT_EQ(access_.setFrameData(r.data(), static_cast<std::int32_t>(r.size())), S_OK);
    EXPECT_FALSE(access_.writeUnderWay());
    ASSERT_TRUE(access_.takeFreshFrame(&frame));
    EXPECT_TRUE(access_.unchangedSince(frame));
}

TEST_F(SharedAreaAccessTest, AFrameTheAreaCannotHoldIsNeverReadOrWrittenPastTheRoom)
{
    // A record longer than the area's header and pixel room is cut there.
    auto big = record(4000, 3000, SharedFrameArea::kRecordBytes + 100000);
    ASSERT_EQ(access_.setFrameData(big.data(), static_cast<std::int32_t>(big.size())), S_OK);
    EXPECT_EQ(area_->requestedWidth, 640);
    EXPECT_EQ(area_->clientCount, 0);
    EXPECT_EQ(area_->frameValid, 1);
    // Its header claims more pixels than there is room for: no frame.
    EXPECT_FALSE(access_.takeFreshFrame(nullptr));

    struct Case {
        std::int32_t width, height, payload;
        bool usable;
    } cases[] = {
        {100000, 1, 400000, false}, {1920, 1080, 1920 * 1080 * 4, true}, {1920, 1081, 1920 * 1081 * 4, false},
        {0, 480, 0, false}, {640, -480, 0, false}, {65536, 65536, 0, false},
        {640, 480, 0x7FFFFFFF, true}, // payload word beyond the room is clamped
    };
    for (const auto& c : cases) {
        auto r = record(c.width, c.height, 48);
        std::memcpy(r.data() + 28, &c.payload, 4);
        access_.setFrameData(r.data(), 48);
        SharedAreaAccess::Frame frame {};
        EXPECT_EQ(access_.takeFreshFrame(&frame), c.usable) << c.width << "x" << c.height;
        if (c.usable) {
            EXPECT_LE(frame.payloadBytes, SharedFrameArea::kPixelRoom);
        }
    }
}

TEST_F(SharedAreaAccessTest, ClientListIsASetOfExactNamesThatTheEngineDrains)
{
    std::vector<char16_t> untouched(99 * 100, u'#');
    std::int32_t count = -1;
    ASSERT_EQ(access_.getUsedApplist(untouched.data(), &count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](char16_t c) { return c == u'#'; }));

    access_.setClientFormat(1280, 720, u"zoom");
    access_.setClientFormat(1280, 720, u"zoom");
    access_.setClientFormat(640, 480, u"Zoom");
    std::int32_t w = 0, h = 0;
    access_.getRequestedSize(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(drain(), (std::vector<std::u16string> {u"zoom", u"Zoom"}));
    EXPECT_TRUE(drain().empty());
    access_.setClientFormat(640, 480, u"zoom");
    EXPECT_EQ(drain(), (std::vector<std::u16string> {u"zoom"}));
}

TEST_F(SharedAreaAccessTest, ListHoldsAt99NamesAndLongNamesAreCutTo99Units)
{
    for (int i = 0; i < 100; ++i)
        access_.setClientFormat(
            640, 480, u"app" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26));
    EXPECT_EQ(area_->clientCount, 99);
    auto names = drain();
    ASSERT_EQ(names.size(), 99u);
    EXPECT_EQ(names.back(), u"appU3");

    const std::u16string longName(150, u'x');
    access_.setClientFormat(640, 480, longName);
    access_.setClientFormat(640, 480, longName); // the cut name is recognised as listed
    names = drain();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], std::u16string(99, u'x'));

    // A count word corrupted by another process never leads past the entries.
    area_->clientCount = 5000;
    EXPECT_EQ(drain().size(), 99u);
}

TEST_F(SharedAreaAccessTest, FlagSlotsSetTheirWords)
{
    access_.setFlagA();
    access_.setFlagB();
    area_->flagsIdle = 7;
    access_.clearFlagA();
    EXPECT_EQ(area_->flagsIdle, 7) << "flag B still set";
    access_.clearFlagB();
    EXPECT_EQ(area_->flagsIdle, 0);
    access_.setFlagValue(-3);
    EXPECT_EQ(area_->flagValue, -3);
    EXPECT_EQ(area_->flagA + area_->flagB, 0);
}

} // namespace

// The engine's write from a header and rows lying elsewhere leaves the area
// as the write of the whole record does: rows packed or padded apart, and
// rows that would run past the pixel room cut where the record's are.
TEST_F(SharedAreaAccessTest, RowsWriteAsTheirRecordDoes)
{
    struct Case {
        std::int32_t width, height, padding;
    } cases[] = {{640, 480, 0}, {97, 61, 12}, {1920, 1080, 64}, {1920, 1200, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(
            std::to_string(c.width) + "x" + std::to_string(c.height) + " padding " + std::to_string(c.padding));
        const std::int32_t rowBytes = c.width * 4;
        const std::int32_t stride = rowBytes + c.padding;
        std::vector<std::uint8_t> rows(std::size_t(stride) * std::size_t(c.height));
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<std::uint8_t>(i * 7 + i / 4099);
        const std::size_t payload = std::size_t(rowBytes) * std::size_t(c.height);
        auto r = record(
            c.width, c.height, std::min(SharedFrameArea::kHeaderBytes + payload, SharedFrameArea::kRecordBytes));
        for (std::int32_t y = 0; y < c.height; ++y) {
            const std::size_t at = SharedFrameArea::kHeaderBytes + std::size_t(y) * std::size_t(rowBytes);
            if (at >= r.size())
                break;
            std::memcpy(r.data() + at, rows.data() + std::size_t(y) * std::size_t(stride),
                std::min(std::size_t(rowBytes), r.size() - at));
        }
        std::memset(area_, 0, sizeof(SharedFrameArea));
        ASSERT_EQ(access_.setFrameData(r.data(), static_cast<std::int32_t>(r.size())), S_OK);
        auto byRecord = std::make_unique<SharedFrameArea>(*area_);
        std::memset(area_, 0, sizeof(SharedFrameArea));
        FrameHeader header {};
        std::memcpy(&header, r.data(), sizeof header);
        ASSERT_EQ(access_.setFrameRows(&header, rows.data(), rowBytes, c.height, stride), S_OK);
        EXPECT_EQ(std::memcmp(area_, byRecord.get(), sizeof(SharedFrameArea)), 0);
        // A writer of the caller's own is given the pixel room and the bytes
        // that fit it, and its rows make the same area.
        std::memset(area_, 0, sizeof(SharedFrameArea));
        std::size_t given = 0;
        ASSERT_EQ(access_.setFrameRows(&header, rows.data(), rowBytes, c.height, stride,
                      [&](std::uint8_t* destination, std::size_t bytes) {
                          EXPECT_EQ(destination, area_->pixels);
                          given = bytes;
                          for (std::size_t done = 0, y = 0; done < bytes; done += std::size_t(rowBytes), ++y)
                              std::memcpy(destination + done, rows.data() + y * std::size_t(stride),
                                  std::min(std::size_t(rowBytes), bytes - done));
                      }),
            S_OK);
        EXPECT_EQ(given, std::min(payload, SharedFrameArea::kPixelRoom));
        EXPECT_EQ(std::memcmp(area_, byRecord.get(), sizeof(SharedFrameArea)), 0);
    }
}

namespace {

// Whether the thread is asleep (in the kernel, as in a futex wait).
bool asleep(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

} // namespace

// A reader sleeping on the write count wakes when a write ends; it does not
// sleep at all when the count it knows is already gone, and sleeps its time
// out when nothing is written.
TEST_F(SharedAreaAccessTest, AReaderSleepsUntilTheNextWriteEnds)
{
    const auto r = record(64, 48, SharedFrameArea::kHeaderBytes + 64 * 48 * 4);
    const std::uint64_t before = access_.writeCount();
    std::atomic<pid_t> readerId {0};
    std::chrono::steady_clock::duration slept {};
    std::thread reader([&] {
        readerId = gettid();
        const auto start = std::chrono::steady_clock::now();
        access_.waitForWrite(before, 20'000'000'000);
        slept = std::chrono::steady_clock::now() - start;
    });
    // One write, once the reader has gone to sleep.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((readerId == 0 || !asleep(readerId)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(access_.setFrameData(r.data(), static_cast<std::int32_t>(r.size())), S_OK);
    reader.join();
    EXPECT_LT(slept, std::chrono::seconds(10)) << "woken by the write, not by its time";

    const auto start = std::chrono::steady_clock::now();
    access_.waitForWrite(before, 20'000'000'000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "the count had moved on";
    const auto quiet = std::chrono::steady_clock::now();
    access_.waitForWrite(access_.writeCount(), 20'000'000);
    EXPECT_GE(std::chrono::steady_clock::now() - quiet, std::chrono::milliseconds(20));
}
