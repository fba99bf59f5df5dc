// The overlay steps as the pipeline's callers reach them: posted changes,
// the frame they draw on and the lyric clock that frame records carry.
#include "tests/src/pipeline/PipelineFixture.h"

#include "src/overlays/CaptionOverlay.h"
#include "src/overlays/FlashOverlayControl.h"
#include "src/overlays/LyricOverlay.h"
#include "src/overlays/OverlayImages.h"

#include <QTemporaryDir>

#include <fstream>
#include <future>

namespace {

// The alpha byte is part of the value, so a comparison with it also asks for an opaque pixel.
constexpr QRgb kBlack = 0xFF000000u;

// A player that paints its whole picture green on request.
class GreenPlayer : public FlashControl {
public:
    // The slot belongs to the test: advise writes the host's site there and unadvise clears it, so
    // the test can see from outside whether a host is attached. The player holds only a plain
    // pointer, so the slot must outlive it.
    explicit GreenPlayer(FlashSite** site)
        : site_(site)
    {
    }
    int flashVersion() const override { return 11; }
    bool advise(FlashSite* site) override
    {
        *site_ = site;
        return true;
    }
    void unadvise() override { *site_ = nullptr; }
    void putWMode(const std::string&) override { }
    void putScale(const std::string&) override { }
    void putBackgroundColor(std::int32_t) override { }
    void putEmbedMovie(bool) override { }
    bool show() override { return true; }
    bool loadMovie(std::int32_t, const std::string&) override { return true; }
    void rewind() override { }
    void putLoop(bool) override { }
    void play() override { }
    bool draw(std::uint8_t* bits, std::int32_t w, std::int32_t h) override
    {
        // Widening w before the multiplication keeps the pixel count from overflowing 32 bits. The
        // buffer is filled as w * h packed pixels of 0xFF00FF00, the value the flash test looks
        // for in the frame.
        std::fill_n(reinterpret_cast<QRgb*>(bits), std::size_t(w) * h, qRgba(0, 255, 0, 255));
        return true;
    }
    void close() override { }

private:
    FlashSite** site_;
};

// Stops at the first pixel that passes the test. A null or empty picture has no pixels and gives
// false.
bool anyPixel(const QImage& frame, const std::function<bool(QRgb)>& test)
{
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (test(frame.pixel(x, y)))
                return true;
    return false;
}

} // namespace

class OverlaySteps : public PipelineTest {
protected:
    // The base class starts a plain pipeline first, and restart then replaces it with one that has
    // the overlay parts. The flash control and the pipeline get the same OverlayImages, which the
    // fixture also keeps so that tests can read its entries.
    void SetUp() override
    {
        PipelineTest::SetUp();
        overlays = std::make_shared<OverlayImages>();
        PipelineParts parts;
        parts.overlays = overlays;
        parts.caption = std::make_shared<CaptionOverlay>();
        parts.lyric = std::make_shared<LyricOverlay>();
        // The factory captures its own shared pointer rather than the fixture, so the slot lives
        // at least as long as the factory does.
        auto site = siteSlot;
        parts.flash = std::make_shared<FlashOverlayControl>(
            overlays, [site] { return std::make_unique<GreenPlayer>(site.get()); });
        restart(parts);
    }
    std::shared_ptr<OverlayImages> overlays;
    std::shared_ptr<FlashSite*> siteSlot = std::make_shared<FlashSite*>(nullptr);
};

TEST_F(OverlaySteps, PostedOverlaysAndCaptionReachTheFrame)
{
    std::promise<int> added;
    VideoDataProcess::ImageInfo sticker;
    sticker.fullFrame = false;
    sticker.x = 100;
    sticker.y = 20;
    // The id comes back through a callback, so a promise carries it to the test thread, and the
    // bounded wait below turns a lost callback into a failure instead of a hang.
    vdp->addOverImage([&](int id) { added.set_value(id); }, sticker, solidPicture(40, 30, 0xFFFF0000u), false);
    auto id = added.get_future();
    ASSERT_EQ(id.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(id.get(), 0);

    VideoDataProcess::TextInfo caption;
    caption.text = QStringLiteral("Hello");
    caption.textColor = Qt::white;
    caption.y = 100;
    vdp->setTextInfo(caption);
    vdp->setShowText(true);
    std::promise<VideoDataProcess::TextInfo> info;
    std::promise<bool> shown;
    vdp->getTextInfo([&](VideoDataProcess::TextInfo t) { info.set_value(t); });
    vdp->isShowText([&](bool s) { shown.set_value(s); });
    EXPECT_EQ(info.get_future().get().text, QStringLiteral("Hello"));
    EXPECT_TRUE(shown.get_future().get());
    // The frame below is processed on the test thread, so the worker must have finished its posted
    // work first.
    drainWorker();

    filter->request(1280, 720);
    process(solidPicture(1280, 720, kBlack), 1);
    const QImage out = filter->lastFrame();
    ASSERT_EQ(out.size(), QSize(1280, 720));
    // The sticker: 20 rows below the top edge, in rows counted from the bottom.
    EXPECT_EQ(out.pixel(110, 720 - 20 - 1), 0xFFFF0000u);
    // With y = 20 and a height of 30 the sticker covers rows 670 to 699 of the output. Rows 669
    // and 700 just outside must stay black, and column 110 lies within its columns 100 to 139.
    EXPECT_EQ(out.pixel(110, 720 - 20 - 30), 0xFFFF0000u);
    EXPECT_EQ(out.pixel(110, 720 - 20 - 31), kBlack);
    EXPECT_EQ(out.pixel(110, 720 - 20), kBlack);
    // The caption's white text lies in its band of rows.
    const int row = 720 - int(100 * 1.5 * 3);
    // The row works out as 720 - 450 = 270, so rows 210 to 269 are searched. The red sticker has
    // no green in it and cannot satisfy the test for white.
    EXPECT_TRUE(anyPixel(out.copy(0, row - 60, 400, 60), [](QRgb p) { return qGreen(p) > 200; }));

    // Zero is the id that the callback reported above. With the sticker deleted and the text
    // hidden, not one pixel of the next frame may differ from black.
    vdp->deleteOverImage(0);
    vdp->setShowText(false);
    drainWorker();
    process(solidPicture(1280, 720, kBlack), 1);
    EXPECT_FALSE(anyPixel(filter->lastFrame(), [](QRgb p) { return p != kBlack; }));
}

// A wide picture fitted into a 4:3 output has black bars above and below:
// the caption and its band lie on the picture at every height, not on a bar.
TEST_F(OverlaySteps, ACaptionLiesOnAWidePictureFittedBetweenBars)
{
    filter->request(640, 480);
    for (int height : {0, 80, 160}) {
        SCOPED_TRACE(height);
        VideoDataProcess::TextInfo caption;
        caption.text = QStringLiteral("Hello");
        caption.textColor = Qt::white;
        caption.backColor = Qt::white;
        caption.showBand = true;
        caption.y = height;
        vdp->setTextInfo(caption);
        vdp->setShowText(true);
        drainWorker();
        // The grey serves both checks: it is not black, so picture rows that strayed onto a bar
        // would show, and its green of 64 stays below the 200 that marks the caption.
        process(solidPicture(1280, 720, 0xFF404040u), 1);
        const QImage out = filter->lastFrame();
        ASSERT_EQ(out.size(), QSize(640, 480));
        // 1280 x 720 in 640 x 480: the picture has rows 60 to 419.
        EXPECT_FALSE(anyPixel(out.copy(0, 0, 640, 60), [](QRgb p) { return p != kBlack; }));
        EXPECT_FALSE(anyPixel(out.copy(0, 420, 640, 60), [](QRgb p) { return p != kBlack; }));
        EXPECT_TRUE(anyPixel(out.copy(0, 60, 640, 360), [](QRgb p) { return qGreen(p) > 200; }));
    }
}

TEST_F(OverlaySteps, LyricsDrawOnlyOnceTheClockArrives)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/song.lrc";
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before its path is handed over.
    std::ofstream(path) << "[ti:Title]\n[00:06.00]first\n[00:08.00]second\n";
    vdp->setLyricFile(QString::fromStdString(path));
    vdp->showLyric(true);
    drainWorker();
    process(solidPicture(640, 480, kBlack), 1);
    EXPECT_FALSE(anyPixel(filter->lastFrame(), [](QRgb p) { return p != kBlack; })) << "no clock yet";

    // This record has a lyric time but no picture. The picture that follows has no lyric time set,
    // so the pipeline must keep the clock from one record to the next. 6500 falls between the
    // stamps at 6 and 8 seconds, while the first line is current.
    auto clock = boost::make_shared<VideoData>();
    clock->lyricTime = 6500;
    impl->processFrame(clock);
    process(solidPicture(640, 480, kBlack), 1);
    const QImage out = filter->lastFrame();
    EXPECT_TRUE(anyPixel(out.copy(0, 0, 320, 50), [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 80; }));
    EXPECT_FALSE(anyPixel(out.copy(0, 50, 640, 430), [](QRgb p) { return p != kBlack; }))
        << "only the two rows in the lower left corner";
}

TEST_F(OverlaySteps, FlashPicturesCrossToTheWorkerAndLeaveOnStop)
{
    vdp->startOverFlash(QStringLiteral("movie.swf"), false);
    // No drain comes before this check, so the player must be created and advised before
    // startOverFlash returns. The assertion also guards the dereference that follows.
    ASSERT_NE(*siteSlot, nullptr);
    (*siteSlot)->invalidateRect();
    // The repainted picture reaches the overlay list through the worker, so the list is read only
    // after the drain.
    drainWorker();
    ASSERT_EQ(overlays->entries().size(), 1u);
    process(solidPicture(640, 480, kBlack), 1);
    EXPECT_EQ(filter->lastFrame().pixel(320, 240), 0xFF00FF00u);

    vdp->stopOverFlash();
    EXPECT_EQ(*siteSlot, nullptr) << "the host is gone at once";
    // The host goes at once, but its picture is taken off the list by a posted task, so the list
    // is empty only after this drain.
    drainWorker();
    EXPECT_TRUE(overlays->entries().empty());
    vdp->stopOverFlash(); // nothing runs: the posted removal finds nothing
    drainWorker();
    process(solidPicture(640, 480, kBlack), 1);
    EXPECT_EQ(filter->lastFrame().pixel(320, 240), kBlack);
}
