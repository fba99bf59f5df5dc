/*
 * Draws captions, lyrics and Flash pictures into small frames and checks the pixels and positions
 * that come out. Frames are held bottom-up, so a high row number lies near the top of the visible
 * picture. Text overlays are given their content, then shown, then drawn with a clock value. For
 * Flash, TestPlayer stands in for the player: the host advises it of a site, the test calls
 * invalidateRect on that site, and the painted picture travels through the receiver into
 * OverlayImages.
 */
#include "src/overlays/CaptionOverlay.h"
#include "src/overlays/FlashOverlayControl.h"
#include "src/overlays/LyricOverlay.h"
#include "src/overlays/OverlayImages.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <fstream>

namespace {

// qRgb sets alpha to 255, so untouched pixels compare equal to qRgb(0, 0, 0) later.
QImage black(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(qRgb(0, 0, 0));
    return image;
}

// Rows in memory (bottom-up) of [lo, hi) in columns [x0, x1) with a red pixel.
bool redIn(const QImage& frame, int x0, int x1, int lo, int hi)
{
    for (int y = lo; y < hi; ++y)
        for (int x = x0; x < x1; ++x) {
            const QRgb p = frame.pixel(x, y);
            // The limits leave room for softened letter edges but keep out the band: white at
            // alpha 100 over black is grey 100, below 150, and plain white fails on its green.
            if (qRed(p) > 150 && qGreen(p) < 80)
                return true;
        }
    return false;
}

// A player that paints a frame whenever the test asks.
class TestPlayer : public FlashControl {
public:
    // Shared between the test and the player, because the host owns the player and the test still
    // has to read the calls and steer its answers.
    struct Log {
        std::vector<std::string> calls;
        // Set by advise and cleared by unadvise; through it the test plays the part of a movie
        // that wants repainting.
        FlashSite* site = nullptr;
        int version = 11;
        bool movieLoads = true;
        QRgb colour = qRgba(255, 0, 0, 255);
    };
    explicit TestPlayer(std::shared_ptr<Log> log)
        : log_(std::move(log))
    {
    }
    int flashVersion() const override { return log_->version; }
    bool advise(FlashSite* site) override
    {
        log_->site = site;
        return note("advise");
    }
    void unadvise() override
    {
        log_->site = nullptr;
        note("unadvise");
    }
    void putWMode(const std::string& m) override { note("wmode " + m); }
    void putScale(const std::string& s) override { note("scale " + s); }
    void putBackgroundColor(std::int32_t) override { note("background"); }
    void putEmbedMovie(bool e) override { note(e ? "embed on" : "embed off"); }
    bool show() override { return note("show"); }
    bool loadMovie(std::int32_t, const std::string& path) override
    {
        note("load " + path);
        return log_->movieLoads;
    }
    void rewind() override { note("rewind"); }
    void putLoop(bool loop) override { note(loop ? "loop on" : "loop off"); }
    void play() override { note("play"); }
    // Not noted in calls, like flashVersion, so the expected start sequence lists neither.
    bool draw(std::uint8_t* bits, std::int32_t w, std::int32_t h) override
    {
        // The upper half painted, the lower half left transparent.
        auto* px = reinterpret_cast<QRgb*>(bits);
        for (int i = 0; i < w * h / 2; ++i)
            px[i] = log_->colour;
        return true;
    }
    void close() override { note("close"); }

private:
    // Returns true so that methods reporting success can hand its result straight on.
    bool note(const std::string& s)
    {
        log_->calls.push_back(s);
        return true;
    }
    std::shared_ptr<Log> log_;
};

} // namespace

class TextOverlays : public testing::Test { };

TEST_F(TextOverlays, CaptionScalesToTheFrameAndSitsOnItsBand)
{
    CaptionOverlay caption;
    VideoDataProcess::TextInfo info;
    info.text = QStringLiteral("Caption");
    info.textColor = QColor(255, 0, 0, 10); // its alpha is not used
    info.backColor = Qt::white;
    info.showBand = true;
    info.y = 10;
    caption.setTextInfo(info);
    EXPECT_FALSE(caption.isShown()) << "rendered only once shown";
    caption.setShown(true);
    ASSERT_TRUE(caption.isShown());
    const QSize rendered = caption.captionImage().size();

    QImage frame = black(1280, 720);
    // The clock of -1 does not keep a caption from being drawn, unlike a lyric.
    caption.draw(frame, -1);
    // 1280 x 720 against 640 x 480: sx 2, sy 1.5, the text scaled by 2.
    EXPECT_EQ(caption.captionScaled().size(), rendered * 2);
    const int ch = caption.captionScaled().height();
    // 10 * 1.5 * 3 = 45 rows stay free above the caption. In memory its upper edge is row + ch =
    // 675 and its lower edge is row.
    const int row = 720 - int(10 * 1.5 * 3) - ch;
    EXPECT_EQ(caption.position(), QPoint(0, row));
    // The band spans the width behind the text: white at alpha 100 over black.
    const QRgb band = frame.pixel(1270, row + 1);
    EXPECT_NEAR(qRed(band), 100, 2);
    EXPECT_NEAR(qGreen(band), 100, 2);
    EXPECT_EQ(frame.pixel(1270, row - 1), qRgb(0, 0, 0)) << "nothing below the band";
    EXPECT_TRUE(redIn(frame, 0, caption.captionScaled().width(), row, row + ch)) << "opaque red text";

    // Vertical mode: 360 x 640 reference, four rows per step.
    caption.setVerticalMode(true);
    QImage tall = black(720, 1280);
    caption.draw(tall, -1);
    // 720 / 360 and 1280 / 640 both give 2, so 10 * 2 * 4 = 80 rows stay free above the text.
    EXPECT_EQ(caption.position().y(), 1280 - int(10 * 2.0 * 4) - caption.captionScaled().height());
}

// A picture letterboxed to 16:9 in the frame: the caption and its band
// stay on the picture at every position, the black bars stay black.
TEST_F(TextOverlays, CaptionAndBandStayOnALetterboxedPicture)
{
    const QRect picture(0, 90, 1280, 540); // rows as the frame holds them
    // 0 puts the caption flush with the picture's top. 150 and 160 ask for 506 and 540 of the 540
    // rows, so the caption would run over the lower edge if it were not held at the picture's row
    // 0.
    for (int position : {0, 80, 150, 160}) {
        CaptionOverlay caption;
        VideoDataProcess::TextInfo info;
        info.text = QStringLiteral("Caption");
        info.textColor = Qt::red;
        info.backColor = Qt::white;
        info.showBand = true;
        info.y = position;
        caption.setTextInfo(info);
        caption.setShown(true);
        caption.setPictureArea(picture);
        QImage frame = black(1280, 720);
        caption.draw(frame, -1);
        // Scaled for the picture's own size: 1280 x 540 against 640 x 480.
        EXPECT_EQ(caption.captionScaled().size(), caption.captionImage().size() * 2) << position;
        // touched guards against an empty pass: if nothing were drawn, outside would be 0 as well.
        // Every fourth column is enough for both counts.
        int touched = 0, outside = 0;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; x += 4) {
                const bool lit = frame.pixel(x, y) != qRgb(0, 0, 0);
                touched += lit;
                outside += lit && !picture.contains(x, y);
            }
        EXPECT_GT(touched, 1000) << position;
        EXPECT_EQ(outside, 0) << position;
        // Its top at position / 160 of the picture's height from the picture's top.
        const int ch = caption.captionScaled().height();
        // Position 80 gives int(80 * 1.125 * 3) = 270, so row is 270 - ch inside the picture; the
        // 90 added below turns it into a frame row.
        const int row = std::max(0, 540 - int(position * (540.0 / 480) * 3) - ch);
        EXPECT_TRUE(redIn(frame, 0, caption.captionScaled().width(), 90 + row, 90 + row + ch)) << position;
    }
}

TEST_F(TextOverlays, LyricRowsAlternateWithTheClock)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/song.lrc";
    std::ofstream(path) << "[ti:T]\n[ar:A]\n[00:06.00]A\n[00:07.00]B\n[00:08.00]C\n[00:09.00]D\n";
    LyricOverlay lyric;
    lyric.setFile(QString::fromStdString(path));
    // setFile only remembers the path; the four timed lines appear after show(true), so the file
    // has to exist by then.
    EXPECT_TRUE(lyric.lyric().lines().empty()) << "read only when shown";
    lyric.show(true);
    ASSERT_EQ(lyric.lyric().lines().size(), 4u);

    // Rows in memory: the upper row is 25..50 above the bottom, the lower 0..25.
    auto upperLeft = [](const QImage& f) { return redIn(f, 0, 60, 26, 50); };
    auto lowerRight = [](const QImage& f) { return redIn(f, 260, 320, 0, 24); };
    auto title = [](const QImage& f) { return redIn(f, 0, 320, 110, 150); };
    struct Case {
        std::int64_t clock;
        bool upperIsCurrent, titleShown, upperDrawn;
    };
    // One LyricOverlay runs through the cases in order, and the row of the current line depends on
    // the case before. From 6000 to 8000 the current line goes A above, B below, C above, while
    // the other row holds the next line. The title disappears at 5000, one second before the first
    // line at 6000.
    const Case cases[] = {
        {4999, true, true, false}, // before the first line: only line 0, in the "next" row
        {5000, true, false, false},
        {6000, true, false, true},
        {7000, false, false, true},
        {8000, true, false, true},
        {8500, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        QImage frame = black(640, 480);
        lyric.draw(frame, c.clock);
        EXPECT_EQ(lyric.upperIsCurrent(), c.upperIsCurrent);
        EXPECT_EQ(title(frame), c.titleShown);
        EXPECT_EQ(upperLeft(frame), c.upperDrawn);
        EXPECT_TRUE(lowerRight(frame));
    }
    // A jump of more than one line puts the current line in the lower row.
    QImage frame = black(640, 480);
    // The clock goes back from C to A, two lines at once, so the alternation does not apply and A
    // lands in the lower row, although it was in the upper one at 6000 before.
    lyric.draw(frame, 6000);
    EXPECT_FALSE(lyric.upperIsCurrent());
    QImage none = black(640, 480);
    lyric.draw(none, -1);
    EXPECT_EQ(none, black(640, 480)) << "no clock, nothing drawn";
}

TEST_F(TextOverlays, FlashHostStartsThePlayerInOrderOrReportsWhy)
{
    struct Case {
        bool installed;
        int version;
        bool movieLoads;
        int result;
    };
    // Each row stops at a later stage: no maker, a version below 10, a movie that does not load,
    // and a full start. Version 10 is the lowest one accepted.
    const Case cases[] = {
        {false, 11, true, OVFlashMgr::kCreateFailed},
        {true, 9, true, OVFlashMgr::kPlayerMissing},
        {true, 10, false, OVFlashMgr::kNotStarted},
        {true, 10, true, OVFlashMgr::kStarted},
    };
    for (const Case& c : cases) {
        auto log = std::make_shared<TestPlayer::Log>();
        log->version = c.version;
        log->movieLoads = c.movieLoads;
        FlashControlMaker maker;
        if (c.installed)
            maker = [log] { return std::make_unique<TestPlayer>(log); };
        auto overlays = std::make_shared<OverlayImages>();
        FlashOverlayControl flash(overlays, maker);
        flash.start("/movies/m.swf", false);
        EXPECT_EQ(flash.lastStartResult(), c.result);
        if (c.result == OVFlashMgr::kStarted) {
            // The list is compared whole, so an added, dropped or moved call fails. Embedding is
            // switched off before show and on again before the load; loop off comes from the false
            // given to start.
            const std::vector<std::string> expected {"advise", "wmode transparent", "scale showAll", "background",
                "embed off", "show", "embed on", "load /movies/m.swf", "rewind", "loop off", "play"};
            EXPECT_EQ(log->calls, expected);
        }
    }
}

TEST_F(TextOverlays, FlashPicturesBecomeOneFullFrameOverlay)
{
    auto log = std::make_shared<TestPlayer::Log>();
    auto overlays = std::make_shared<OverlayImages>();
    FlashOverlayControl flash(overlays, [log] { return std::make_unique<TestPlayer>(log); });
    std::vector<QImage> received;
    flash.setReceiver([&](const std::uint8_t* bits, std::int32_t w, std::int32_t h) {
        // A QImage built over foreign bits does not own them, so copy is needed to keep the
        // picture after the callback returns.
        received.push_back(QImage(bits, w, h, w * 4, QImage::Format_ARGB32).copy());
    });
    flash.start("m.swf", true);
    ASSERT_NE(log->site, nullptr);
    EXPECT_TRUE(overlays->entries().empty()) << "no picture yet, no overlay";
    log->site->invalidateRect();
    log->colour = qRgba(0, 0, 255, 255);
    log->site->invalidateRect();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].size(), QSize(320, 240));

    // The red picture goes in first and the blue one replaces it in the same entry. The null
    // picture after them neither adds an entry nor wipes the blue one.
    for (const QImage& picture : received)
        flash.receive(picture);
    flash.receive(QImage());
    ASSERT_EQ(overlays->entries().size(), 1u);
    EXPECT_EQ(flash.flashOverlayId(), overlays->entries().front().id);
    QImage frame = black(640, 480);
    overlays->draw(frame, true);
    // Row 479 is the visible top in the bottom-up frame. The 320 x 240 picture is stretched over
    // all of 640 x 480, so its painted half covers the upper 240 rows.
    EXPECT_EQ(frame.pixel(320, 479), qRgb(0, 0, 255)) << "the newest picture, its painted top upright";
    EXPECT_EQ(frame.pixel(320, 10), qRgb(0, 0, 0)) << "the transparent half shows the video";

    // A second start replaces the host; after the removal its pictures go to
    // a new entry.
    VideoDataProcess::ImageInfo sticker;
    // An entry that does not belong to Flash: it has to survive each removeOverlay, and it makes
    // the new Flash entry the second in the list.
    overlays->add(sticker, black(4, 4), false);
    flash.removeOverlay();
    EXPECT_EQ(flash.flashOverlayId(), -1);
    flash.start("n.swf", true);
    flash.receive(received[0]);
    ASSERT_EQ(overlays->entries().size(), 2u);
    EXPECT_EQ(overlays->entries().back().id, flash.flashOverlayId());
    flash.stop();
    EXPECT_FALSE(flash.hostRunning());
    flash.removeOverlay();
    // With its id already given up, another removal must leave the sticker alone, hence the one
    // entry at the end.
    flash.removeOverlay(); // nothing left to remove
    EXPECT_EQ(overlays->entries().size(), 1u);
}
