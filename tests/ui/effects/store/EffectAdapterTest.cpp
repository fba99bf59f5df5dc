/*
 * Feeds effects and slider values into an EffectAdapter and compares the exact calls, overlay
 * descriptions and pictures that reach a recording pipeline. The fixture connects the two through
 * hooks. An added overlay is answered later with an identifier, which travels through the poster
 * and arrives only while an event loop runs. Tests about ordering therefore hold the answers,
 * release one, wait with answered(), and then read the record. Taking the recorded calls also
 * empties them, so an expectation covers what happened since the last take.
 */
#include "ui/effects/store/EffectAdapter.h"
#include "ui/effects/store/WeirdPictureBlend.h"

#include "tests/ui/effects/store/RecordingPipeline.h"
#include "tests/support/TempXdgEnv.h"

#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Creates the application on first use and leaves it alive for the rest of the process, so tests
// can run in any order or alone. The platform variable has to be set before the constructor,
// because Qt chooses its platform plugin there.
void ensureApp()
{
    // QGuiApplication keeps a reference to argc and the argv pointer for its whole life, so all
    // three must be static rather than locals of this call.
    static int argc = 1;
    static char name[] = "effect_adapter_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }
}

using Calls = std::vector<std::string>;

// An empty name falls back to the path. Sticker tests rely on this: they later move, remove or
// look for a sticker under its path. The flips do the opposite and pass an empty path with a name.
EffectMan effect(int type, const QString& path, const QString& name = {})
{
    EffectMan e;
    e.type = type;
    e.path = path;
    e.name = name.isEmpty() ? path : name;
    e.realname = e.name;
    return e;
}

// A type 1 effect with such values is expected to become setter calls, whereas effect(1, path),
// with the values left at their defaults, is expected to be added as a picture.
EffectMan colourFilter(int cyan, int magenta, int yellow, int contrast, int saturation, int hue)
{
    EffectMan e = effect(1, QStringLiteral("/f/colour.png"));
    e.CyanValue = cyan;
    e.MagentaValue = magenta;
    e.YellowValue = yellow;
    e.ContrastValue = contrast;
    e.SaturationValue = saturation;
    e.HueValue = hue;
    return e;
}

// Fixture that owns both ends of the adapter: what it reads (cell roles, page colours, live mode)
// and what it drives (pipeline, poster). The hooks capture the fixture itself, so a test can
// change these members after SetUp and the next hook call sees the change.
class Adapter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApp();
        make();
    }

    // Calling this again within a test replaces the adapter, dropping its memory of filters, flips
    // and open requests, while the pipeline, the poster and the role values stay as they are.
    void make()
    {
        EffectAdapter::Hooks hooks;
        // A null pipeline is how live mode appears to the adapter. The flag is read at each call,
        // not when the hook is built.
        hooks.pipeline = [this]() -> EffectPipeline* { return live ? nullptr : &pipeline; };
        hooks.post = [this](std::function<void()> handler) { poster.post(std::move(handler)); };
        // Any cell other than fakeCell, null included, yields an invalid QVariant, and so does a
        // role the test has not set.
        hooks.cellData = [this](const QTableWidgetItem* cell, int role) {
            return cell == fakeCell ? cellRoles.value(role) : QVariant();
        };
        hooks.currentColourValues = [this] { return pageColour; };
        adapter = std::make_unique<EffectAdapter>(hooks);
    }

    // Waits until `n` identifiers have reached the adapter.
    void answered(int n)
    {
        // The spy counts deliveries from this point on, so an answer delivered by an earlier event
        // loop run would not be counted and the wait would run into its timeout.
        QSignalSpy ran(&poster, &GuiPoster::ran);
        // One wait may end after a single delivery, hence the loop. A failed assertion leaves only
        // this helper; the calling test carries on with its next line.
        while (ran.count() < n)
            ASSERT_TRUE(ran.wait(5000)) << "no identifier reached the adapter";
    }

    // The pipeline's thread posts its answers: it ends before the poster goes.
    GuiPoster poster;
    RecordingPipeline pipeline;
    bool live = false;
    // An identity to compare against in the cellData hook, not a real object. It must not be
    // dereferenced, so this works only as long as cells are read through that hook.
    QTableWidgetItem* const fakeCell = reinterpret_cast<QTableWidgetItem*>(0x10);
    QHash<int, QVariant> cellRoles;
    // The colour page's own values, which the adapter is expected to put back when a filter is
    // removed.
    video_setting_effect pageColour;
    // Declared last and so destroyed first, while the pipeline, the poster and the members its
    // hooks refer to still exist.
    std::unique_ptr<EffectAdapter> adapter;
};

// Format_ARGB32 stores colour channels that are not multiplied by alpha, so pixels can be compared
// directly with the qRgba values a test filled in.
QImage solid(int width, int height, QRgb argb)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(argb);
    return image;
}

} // namespace

TEST_F(Adapter, EachKindMakesItsPipelineCalls)
{
    struct Case {
        const char* what;
        EffectMan e;
        Calls calls;
    };
    // Shares type 4 with the background picture; the videoBackground flag is what makes the
    // expected source 1 instead of 0 and leaves out the overlay.
    EffectMan video = effect(4, "/bg/clip.mp4");
    video.videoBackground = true;
    // An empty call list means the effect must be ignored without touching the pipeline: a visual
    // with an unknown name, a default EffectMan, and the kinds 3 and 9.
    const Case cases[] = {
        {"colour filter", colourFilter(1, 2, 3, 4, 5, 6),
         {"setCyanValue 1", "setMagentaValue 2", "setYellowValue 3", "setContrast 4", "setSaturationValue 5",
          "setHueValue 6"}},
        {"picture filter", effect(1, "/f/old.png"), {"addOverImage /f/old.png"}},
        {"vertical flip", effect(2, "", QStringLiteral("垂直翻转")), {"SetRevolve 101"}},
        {"horizontal flip", effect(2, "", QStringLiteral("水平翻转")), {"SetRevolve 110"}},
        {"mirror", effect(2, "", QStringLiteral("镜像翻转")), {"SetDoubleSidedMirror 1"}},
        {"unknown visual", effect(2, "", QStringLiteral("旋转")), {}},
        {"background picture", effect(4, "/bg/beach.jpg"), {"setMatEffectSource 0", "addOverImage /bg/beach.jpg"}},
        {"background video", video, {"setMatEffectSource 1"}},
        {"scene", effect(6, "/s/flower.png"), {"addOverImage /s/flower.png"}},
        {"sticker", effect(7, "/p/cat.png"), {"addOverImage /p/cat.png"}},
        {"light", effect(8, "/l/sun.png"), {"addOverImage /l/sun.png"}},
        {"no effect", EffectMan(), {}},
        {"kind 3", effect(3, "/x.png"), {}},
        {"kind 9", effect(9, "/x.png"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs an adapter without memory. With a shared one, the horizontal flip would
        // follow the vertical one and give SetRevolve 111 instead of 110.
        make();
        adapter->onAddEffectSlot(c.e);
        EXPECT_EQ(pipeline.takeCalls(), c.calls);
    }
}

TEST_F(Adapter, OverlayDescriptionsCarryTheKindsFlags)
{
    EffectMan scene = effect(6, "/s/key.png");
    // With showtype 0 the overlay is expected to be keyed on transparentColor, which shows up
    // below as keyed and keyColour.
    scene.showtype = 0;
    scene.transparentColor = QColor(0, 255, 0);
    adapter->onAddEffectSlot(scene);
    EffectMan light = effect(8, "/l/sun.png");
    light.cell = fakeCell;
    // The light's flag is not part of the effect; it comes from the cell through the cellData
    // hook.
    cellRoles[EffectAdapter::kStickerFlagRole] = false;
    adapter->onAddEffectSlot(light);
    adapter->onAddEffectSlot(effect(4, "/bg/beach.jpg"));
    adapter->onAddEffectSlot(effect(1, "/f/old.png"));
    // All four requests are out although no event loop has run to deliver an identifier, so
    // overlays of different kinds do not wait for one another.
    const auto infos = pipeline.takeInfos();
    ASSERT_EQ(infos.size(), 4u);

    // Each expectation starts from a default description and sets only the members that
    // distinguish its kind, so a flag set for the wrong kind makes the comparison fail.
    EffectImageInfo expectScene;
    expectScene.path = "/s/key.png";
    expectScene.keyed = true;
    expectScene.keyColour = QColor(0, 255, 0);
    EXPECT_EQ(infos[0], expectScene);

    EffectImageInfo expectLight;
    expectLight.path = "/l/sun.png";
    expectLight.plain = true;
    expectLight.kind = 8;
    expectLight.stickerFlag = false;
    EXPECT_EQ(infos[1], expectLight);

    EffectImageInfo expectBackground;
    expectBackground.path = "/bg/beach.jpg";
    expectBackground.fullFrame = false;
    expectBackground.background = true;
    EXPECT_EQ(infos[2], expectBackground);

    EffectImageInfo expectFilter;
    expectFilter.path = "/f/old.png";
    expectFilter.filter = true;
    EXPECT_EQ(infos[3], expectFilter);
}

TEST_F(Adapter, ValueSlotsPassTheirValues)
{
    EffectTextInfo text;
    text.text = QStringLiteral("字幕");
    // The second argument picks the setter: 0 leads to setStretchRate2 and 1 to setStretchRate.
    adapter->onFaceModiyEffect(7, 0);
    adapter->onFaceModiyEffect(-3, 1);
    adapter->onLightnessModiyEffect(24);
    adapter->onDistinctModiyEffect(80);
    adapter->onDermaModiyEffect(60);
    adapter->onSimilarityModiyEffect(-1);
    adapter->onBlendModiyEffect(5);
    adapter->onReduceFlowModiyEffect(6);
    // Values pass through without clamping, so 300 has to arrive as 300.
    adapter->onEdgeSmoothEffect(300);
    adapter->onTextModiyEffect(text);
    adapter->onTextShow(true);
    // Hue is the one value here whose sign is turned round: 30 arrives as -30, while the
    // saturation of -20 below stays -20.
    adapter->onHueModiyEffect(30);
    adapter->onSaturationModiyEffect(-20);
    EXPECT_EQ(pipeline.takeCalls(),
              (Calls{"setStretchRate2 7", "setStretchRate -3", "setLightnessValue 24", "SetSharpening 80",
                     "setDermaValue 60", "setSimilarityValue -1", "setBlendValue 5", "setReduceFlowValue 6",
                     "setBroderSmoothValue 300", "setTextInfo 字幕", "setShowText 1", "setHueValue -30",
                     "setSaturationValue -20"}));
}

TEST_F(Adapter, ColourSlidersAddTheActiveFiltersValues)
{
    adapter->onContrastChange(-1); // no filter: the slider's own value, -1 included
    // Sets the base for the sliders to contrast 10 and hue 20. The filter's own hue is sent
    // unchanged; the negation belongs to the slider path only.
    adapter->onAddEffectSlot(colourFilter(0, 0, 0, 10, 0, 20));
    // Discards the calls made so far, so the expected list starts with the slider moves.
    pipeline.takeCalls();
    // The three contrasts become 10 + 5 = 15, 10 - 1 = 9 and 10 - 11 = -1, which shows that -1 is
    // an ordinary value. The hue becomes -(20 + 3) = -23.
    adapter->onContrastChange(5);
    adapter->onContrastChange(-1);
    adapter->onContrastChange(-11);
    adapter->onHueModiyEffect(3);
    // A second colour filter reaches the pipeline and becomes the base.
    adapter->onAddEffectSlot(colourFilter(1, 1, 1, 1, 1, 1));
    // 1 + 4 = 5: the sum uses the second filter's cyan, not the 0 of the first.
    adapter->onCyanModiyEffect(4);
    // The members run hue, saturation, cyan, magenta, yellow, contrast, as the expected calls
    // show: cyan gets 9 and hue gets -7.
    pageColour = {7, 8, 9, 10, 11, 12, QString()};
    adapter->onDelEffectSlot(1);
    // With the filter gone its base must be gone too: the result is -1, where a leftover contrast
    // of 1 would give 0.
    adapter->onContrastChange(-1);
    EXPECT_EQ(pipeline.takeCalls(),
              (Calls{"setContrast 15", "setContrast 9", "setContrast -1", "setHueValue -23", "setCyanValue 1",
                     "setMagentaValue 1", "setYellowValue 1", "setContrast 1", "setSaturationValue 1",
                     "setHueValue 1", "setCyanValue 5",
                     // the page's values come back as its slots send them: hue negated
                     "setCyanValue 9", "setMagentaValue 10", "setYellowValue 11", "setContrast 12",
                     "setSaturationValue 8", "setHueValue -7", "setContrast -1"}));
}

TEST_F(Adapter, PictureFilterOverlayIsRemovedWithTheFilter)
{
    adapter->onAddEffectSlot(effect(1, "/f/old.png"));
    // The identifier has to arrive before the removal, so that deleteOverImage can name overlay 0
    // at once.
    answered(1);
    adapter->onAddEffectSlot(effect(1, "/f/new.png")); // waits until the first is removed
    // Removing the filter deletes its overlay first and then sends the page's colours, which are
    // zeros because pageColour was left untouched.
    adapter->onDelEffectSlot(1);
    EXPECT_EQ(pipeline.takeCalls(),
              (Calls{"addOverImage /f/old.png", "deleteOverImage 0", "setCyanValue 0", "setMagentaValue 0",
                     "setYellowValue 0", "setContrast 0", "setSaturationValue 0", "setHueValue 0"}));
}

// The digits of SetRevolve stand for any flip, horizontal and vertical: 101 is vertical alone, 110
// horizontal alone, 111 both and 000 none. Removing one flip must keep the other. The mirror has a
// setter of its own, which is called on removal even though no mirror was added.
TEST_F(Adapter, FlipsCombineAndRemoveInOrder)
{
    adapter->onAddEffectSlot(effect(2, "", QStringLiteral("垂直翻转")));
    adapter->onAddEffectSlot(effect(2, "", QStringLiteral("水平翻转")));
    adapter->onDelWeirdVisual(effect(2, "", QStringLiteral("垂直翻转")));
    adapter->onDelWeirdVisual(effect(2, "", QStringLiteral("水平翻转")));
    adapter->onDelWeirdVisual(effect(2, "", QStringLiteral("镜像翻转")));
    EXPECT_EQ(pipeline.takeCalls(),
              (Calls{"SetRevolve 101", "SetRevolve 111", "SetRevolve 110", "SetRevolve 000", "SetDoubleSidedMirror 0"}));
}

TEST_F(Adapter, ThreeStickersAreRequestedOneAfterAnotherInIdOrder)
{
    QSignalSpy added(adapter.get(), &EffectAdapter::eAddPendantNotifyUi);
    // Held answers keep the first request open, which makes the queue behind it visible.
    pipeline.holdAnswers(true);
    for (const char* path : {"/p/1.png", "/p/2.png", "/p/3.png", "/p/1.png"})
        adapter->onAddEffectSlot(effect(7, path));
    EXPECT_EQ(pipeline.takeCalls(), (Calls{"addOverImage /p/1.png"}));
    for (const char* next : {"addOverImage /p/2.png", "addOverImage /p/3.png"}) {
        // One answer lets exactly one waiting sticker go out, so the identifiers 0, 1 and 2 follow
        // the order in which the stickers were added.
        pipeline.releaseOne();
        answered(1);
        EXPECT_EQ(pipeline.takeCalls(), (Calls{next}));
    }
    pipeline.releaseOne();
    answered(1);
    EXPECT_TRUE(pipeline.takeCalls().empty()); // the repeated /p/1.png does nothing
    // Four additions give three notifications, because the repeated path is not announced again.
    ASSERT_EQ(added.count(), 3);
    EXPECT_EQ(added[2][0].value<PendantMoveInfo>().name, "/p/3.png");

    for (const char* path : {"/p/1.png", "/p/2.png", "/p/3.png"})
        adapter->movePendant(PendantMoveInfo{path, 10, 20, 30, 40});
    // A name that belongs to no sticker must not lead to a call, least of all one with another
    // sticker's identifier.
    adapter->movePendant(PendantMoveInfo{"/p/none.png", 1, 1, 1, 1});
    EXPECT_EQ(pipeline.takeCalls(), (Calls{"modifyImageInfo 0 /p/1.png", "modifyImageInfo 1 /p/2.png",
                                           "modifyImageInfo 2 /p/3.png"}));
    const auto infos = pipeline.takeInfos();
    EXPECT_EQ(infos.back().x, 10);
    EXPECT_EQ(infos.back().height, 40);
    // Once moved, a sticker has a place and size of its own and no longer covers the whole frame.
    EXPECT_FALSE(infos.back().fullFrame);
    EXPECT_EQ(infos.back().kind, 7);

    // The last sticker added is the one a modification changes.
    adapter->onModifyEffectSlot(effect(7, "/p/other.png"));
    EXPECT_EQ(pipeline.takeCalls(), (Calls{"modifyImageInfo 2 /p/other.png"}));
}

TEST_F(Adapter, StickerSizeComesFromTheCellCopiedOnArrival)
{
    QSignalSpy added(adapter.get(), &EffectAdapter::eAddPendantNotifyUi);
    pipeline.holdAnswers(true);
    adapter->onAddEffectSlot(effect(7, "/p/1.png"));
    EffectMan second = effect(7, "/p/2.png");
    // The second sticker waits behind the first, whose answer is held, so its size and flag must
    // be read from the cell now and kept until its request goes out.
    second.cell = fakeCell;
    cellRoles[EffectAdapter::kStickerFlagRole] = true;
    cellRoles[EffectAdapter::kStickerSizeRole] = QSize(120, 80);
    adapter->onAddEffectSlot(second);
    cellRoles.clear(); // the grid is rebuilt while the sticker waits
    // A single answer is enough: the first sticker's identifier sends the second request, and its
    // notification comes with it.
    pipeline.releaseOne();
    answered(1);
    ASSERT_EQ(added.count(), 2);
    const PendantMoveInfo info = added[1][0].value<PendantMoveInfo>();
    EXPECT_EQ(info.width, 120);
    EXPECT_EQ(info.height, 80);
    EXPECT_TRUE(pipeline.takeInfos().back().stickerFlag);
}

TEST_F(Adapter, RemovingAPendingStickerNeverTouchesAnotherOverlay)
{
    adapter->onAddEffectSlot(effect(6, "/s/scene.png"));
    answered(1); // the scene holds identifier 0
    pipeline.holdAnswers(true);
    QSignalSpy removed(adapter.get(), &EffectAdapter::eDelPendantNotifyUi);
    adapter->onAddEffectSlot(effect(7, "/p/1.png"));
    adapter->onAddEffectSlot(effect(7, "/p/2.png"));
    adapter->onAddEffectSlot(effect(7, "/p/3.png"));
    adapter->onDelWeirdVisual(effect(7, "/p/2.png")); // waiting: simply dropped
    adapter->onDelWeirdVisual(effect(7, "/p/1.png")); // pending: the next one goes
    // Only /p/1.png, already requested, is reported as removed. The waiting /p/2.png goes without
    // a signal, and /p/3.png is requested without waiting for the outstanding answer.
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][0].toString(), "/p/1.png");
    EXPECT_EQ(pipeline.takeCalls(), (Calls{"addOverImage /s/scene.png", "addOverImage /p/1.png", "addOverImage /p/3.png"}));

    pipeline.releaseOne(); // /p/1.png's answer, identifier 1, comes after its removal
    answered(1);
    EXPECT_EQ(pipeline.takeCalls(), (Calls{"deleteOverImage 1"}));
    // Identifier 1 is free again after the deletion, so /p/3.png receives it. The calls below with
    // identifier 1 therefore concern the new overlay, not the removed one.
    pipeline.releaseOne();
    answered(1);
    adapter->movePendant(PendantMoveInfo{"/p/3.png", 0, 0, 5, 5});
    adapter->onDelWeirdVisual(effect(7, "/p/3.png"));
    adapter->onModifyEffectSlot(effect(7, "/p/3.png")); // the last sticker is gone: nothing to change
    EXPECT_EQ(pipeline.takeCalls(), (Calls{"modifyImageInfo 1 /p/3.png", "deleteOverImage 1"}));
}

TEST_F(Adapter, AStickerWithoutAnswerDoesNotHoldUpTheNext)
{
    pipeline.setAnswering(false);
    // A short timeout, so the test need not sit through the default one. It must be set before the
    // first sticker is added.
    adapter->setStickerAnswerTimeout(20);
    QSignalSpy added(adapter.get(), &EffectAdapter::eAddPendantNotifyUi);
    adapter->onAddEffectSlot(effect(7, "/p/silent.png"));
    adapter->onAddEffectSlot(effect(7, "/p/next.png"));
    // The notification comes with the request rather than the answer: the silent sticker is
    // already announced, while the next one is announced only when the timeout lets it go.
    ASSERT_EQ(added.count(), 1);
    ASSERT_TRUE(added.wait(5000));
    EXPECT_EQ(added[1][0].value<PendantMoveInfo>().name, "/p/next.png");
    EXPECT_EQ(pipeline.takeCalls(), (Calls{"addOverImage /p/silent.png", "addOverImage /p/next.png"}));
}

TEST_F(Adapter, ChangesWhileARequestIsOpenWaitForItsIdentifier)
{
    adapter->onAddEffectSlot(effect(6, "/s/a.png"));
    answered(1); // identifier 0
    pipeline.holdAnswers(true);
    adapter->onAddEffectSlot(effect(8, "/l/a.png"));
    // Neither change can be sent yet, since /l/a.png has no identifier. The removal cancels the
    // change to /l/b.png, which therefore appears in no list below.
    adapter->onModifyEffectSlot(effect(8, "/l/b.png"));
    adapter->onDelEffectSlot(8);
    adapter->onAddEffectSlot(effect(8, "/l/c.png"));
    // Belongs to the open request for /l/c.png and must be kept until that one is answered, not
    // applied to the answer for /l/a.png, which arrives first.
    adapter->onModifyEffectSlot(effect(8, "/l/d.png"));
    EXPECT_EQ(pipeline.takeCalls(), (Calls{"addOverImage /s/a.png", "addOverImage /l/a.png", "addOverImage /l/c.png"}));
    pipeline.releaseOne(); // /l/a.png, removed meanwhile: identifier 1 goes again
    answered(1);
    pipeline.releaseOne(); // /l/c.png gets 1 and its change follows
    answered(1);
    EXPECT_EQ(pipeline.takeCalls(), (Calls{"deleteOverImage 1", "modifyImageInfo 1 /l/d.png"}));
    adapter->onDelEffectSlot(6);
    // With no scene left the removal is still sent, this time with -1 as the identifier.
    adapter->onDelEffectSlot(6);
    EXPECT_EQ(pipeline.takeCalls(), (Calls{"deleteOverImage 0", "deleteOverImage -1"}));
}

TEST_F(Adapter, WeirdPicturesAreCombinedWhateverTheirSize)
{
    TempXdgEnv env;
    const QString big = QString::fromStdString(env.root() + "/big.png");
    const QString wide = QString::fromStdString(env.root() + "/wide.png");
    // An opaque picture and a half transparent one of another shape, so that both the blending and
    // the area outside the overlap can be checked.
    solid(500, 500, qRgba(200, 0, 0, 255)).save(big);
    solid(640, 360, qRgba(0, 0, 200, 128)).save(wide);
    const QString missing = QString::fromStdString(env.root() + "/missing.png");

    adapter->onAddEffectSlot(effect(5, missing)); // nothing loadable: no overlay
    EXPECT_TRUE(pipeline.takeCalls().empty());
    EffectMan first = effect(5, big);
    first.cell = fakeCell;
    // The cell holds the parameters as text; they must arrive as four floats in the same order.
    cellRoles[EffectAdapter::kWeirdParametersRole] = QStringList{"0.5", "1", "2", "-3"};
    adapter->onAddEffectSlot(first);
    answered(1);
    adapter->onAddEffectSlot(effect(5, wide));
    // Adding the same picture twice must not blend it twice, so only one modifyImageInfo is
    // expected.
    adapter->onAddEffectSlot(effect(5, wide));
    EXPECT_EQ(pipeline.takeCalls(), (Calls{"addOverImage " + big.toStdString(), "modifyImageInfo 0 " + wide.toStdString()}));
    EXPECT_EQ(pipeline.takeInfos().front().parameters, (std::array<float, 4>{0.5f, 1, 2, -3}));
    const auto pictures = pipeline.takePictures();
    ASSERT_EQ(pictures.size(), 2u);
    // The combined picture keeps the size of the first one; the wider picture is cut at 500
    // columns.
    EXPECT_EQ(pictures[1].size(), QSize(500, 500));
    // With alpha 128, red is (200 * 256 - 200 * 128) >> 8 = 100 and blue is also 100. Alpha is
    // (255 * 256 - 127 * 128) >> 8 = 191.
    EXPECT_EQ(pictures[1].pixel(10, 10), qRgba(100, 0, 100, 191));
    EXPECT_EQ(pictures[1].pixel(499, 400), qRgba(200, 0, 0, 255)); // below the wide picture

    // The combination is rebuilt from what remains, so the picture takes the wide one's own size
    // and is sent with an empty path. Removing the last picture deletes the overlay.
    adapter->onDelWeirdVisual(effect(5, big));
    adapter->onDelWeirdVisual(effect(5, wide));
    EXPECT_EQ(pipeline.takeCalls(), (Calls{"modifyImageInfo 0 ", "deleteOverImage 0"}));
    EXPECT_EQ(pipeline.takePictures().front().size(), QSize(640, 360));
}

TEST(WeirdPictureBlend, BlendStaysWithinBothPictures)
{
    struct Case {
        QSize combined;
        QSize picture;
    };
    // The sizes cover a picture that is larger in one direction only, either way round, and a null
    // picture, which must leave the target unchanged.
    const Case cases[] = {{{500, 500}, {640, 360}}, {{640, 360}, {500, 500}}, {{3, 1}, {1, 3}}, {{1, 1}, {0, 0}}};
    for (const Case& c : cases) {
        QImage combined = solid(c.combined.width(), c.combined.height(), qRgba(10, 20, 30, 40));
        const QImage picture = c.picture.isEmpty() ? QImage() : solid(c.picture.width(), c.picture.height(),
                                                                       qRgba(255, 255, 255, 255));
        WeirdPictureBlend::blendOver(combined, picture);
        // Only the rectangle common to both pictures may change; every pixel beyond it must keep
        // its old value.
        const int w = std::min(c.combined.width(), c.picture.width());
        const int h = std::min(c.combined.height(), c.picture.height());
        for (int y = 0; y < combined.height(); ++y) {
            for (int x = 0; x < combined.width(); ++x) {
                // A fully opaque white moves each channel 255/256 of the way.
                const QRgb expected = x < w && y < h ? qRgba(254, 254, 254, 254) : qRgba(10, 20, 30, 40);
                // For the channel holding 10 the result is (10 * 256 + 245 * 255) >> 8 = 254; 20,
                // 30 and 40 also end at 254.
                ASSERT_EQ(combined.pixel(x, y), expected) << x << "," << y;
            }
        }
    }
    // (c * 256 + (n - c) * a) >> 8 per channel, alpha included; odd widths blend their last column too.
    QImage combined = solid(3, 1, qRgba(100, 50, 200, 255));
    WeirdPictureBlend::blendOver(combined, solid(3, 1, qRgba(0, 150, 100, 64)));
    // Red: (100 * 256 - 100 * 64) >> 8 = 75. Alpha: (255 * 256 - 191 * 64) >> 8 = 207.
    EXPECT_EQ(combined.pixel(2, 0), qRgba(75, 75, 175, 207));
    QImage empty;
    // A null target has no pixels to blend into and must stay null rather than take on the other
    // picture's size.
    WeirdPictureBlend::blendOver(empty, combined);
    EXPECT_TRUE(empty.isNull());
}

TEST_F(Adapter, LiveModeLeavesThePipelineAlone)
{
    // Takes effect on the adapter built in SetUp, since its pipeline hook reads this flag and now
    // returns null.
    live = true;
    QSignalSpy added(adapter.get(), &EffectAdapter::eAddPendantNotifyUi);
    // The name is that of a known flip, so type 2 would reach the pipeline if live mode did not
    // prevent it.
    for (int type : {1, 2, 4, 5, 6, 7, 8})
        adapter->onAddEffectSlot(effect(type, "/x.png", QStringLiteral("垂直翻转")));
    adapter->onHueModiyEffect(4);
    adapter->onDelEffectSlot(6);
    adapter->onDelEffectSlot(1);
    adapter->onDelWeirdVisual(effect(7, "/x.png"));
    adapter->movePendant(PendantMoveInfo{"/x.png", 0, 0, 1, 1});
    EXPECT_TRUE(pipeline.takeCalls().empty());
    // Stickers must not be announced to the interface either, because no overlay stands behind
    // them.
    EXPECT_EQ(added.count(), 0);
}

TEST_F(Adapter, AnswerAfterTheAdapterIsGoneIsDropped)
{
    pipeline.holdAnswers(true);
    adapter->onAddEffectSlot(effect(6, "/s/a.png"));
    // The request is still open here, so its answer will find no adapter.
    adapter.reset();
    pipeline.releaseOne();
    // Waits until the late answer has really been run; without this the test could end before the
    // case it is about occurs.
    answered(1);
    pipeline.takeCalls();
    // There is nothing left to compare: the test passes by getting here without a crash.
    SUCCEED();
}
