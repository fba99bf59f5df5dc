/*
 * Checks when the pipeline runs its effect pass, what it hands over and what it does with the
 * result. FakeEffectPass records each call and paints the frame blue, so a test can tell from the
 * outgoing frame whether the pass ran. Each test fills PipelineParts, restarts the pipeline with
 * them, sets values and then feeds frames. The last test puts in the real adapter to see a colour
 * actually change.
 */
#include "tests/src/pipeline/PipelineFixture.h"

#include "src/pipeline/EffectPassAdapter.h"

namespace {

constexpr QRgb kRed = 0xFFFF0000u;

// kind_ is chosen before the restart; the vectors grow by one entry per processed frame, so their
// size is the number of runs.
class FakeEffectPass : public PipelineEffectPass {
public:
    Kind kind() const override { return kind_; }
    void setKeyColour(const QColor& colour) override { key = colour; }
    void setFilter(const QImage& picture) override { filters.push_back(picture); }
    bool process(QImage& frame, const EffectParams& p, const QImage* background) override
    {
        params.push_back(p);
        // A missing background is stored as a null image, which keeps this list in step with
        // params.
        backgrounds.push_back(background ? *background : QImage());
        frame.fill(0xFF0000FFu);
        return true;
    }
    Kind kind_ = Kind::Compute;
    QColor key;
    std::vector<QImage> filters;
    std::vector<EffectParams> params;
    std::vector<QImage> backgrounds;
};

// Its green picture is 320 x 240, unlike the 640 x 480 frames, so a background that arrives can be
// known by its size. player gives its own address, which the test compares with the pointer the
// pipeline hands out.
class StillBackground : public BackgroundVideo {
public:
    QImage newestFrame() override { return solidPicture(320, 240, 0xFF00FF00u); }
    void* player() override { return this; }
};

} // namespace

TEST_F(PipelineTest, EffectPassRunsOnlyForCameraFramesWithAnEffectSet)
{
    auto pass = std::make_shared<FakeEffectPass>();
    PipelineParts parts;
    parts.effectPass = pass;
    parts.backgroundVideo = std::make_shared<StillBackground>();
    restart(parts);

    process(solidPicture(640, 480, kRed), 0);
    EXPECT_TRUE(pass->params.empty()) << "no effect value set";

    vdp->setHueValue(50);
    vdp->setContrast(50);
    vdp->setSimilarityValue(500);
    vdp->setStretchRate2(30);
    vdp->setColorValue(QColor(10, 200, 30));
    // The new values have to be taken in before the next frame is fed, or that frame could still
    // run with the old ones.
    drainWorker();
    // The second argument is the kind of source: 1 for media, 0 for the camera. The same red
    // picture is used for both, so only the source decides.
    process(solidPicture(640, 480, kRed), 1);
    EXPECT_TRUE(pass->params.empty()) << "media frames pass untouched";
    process(solidPicture(640, 480, kRed), 0);
    ASSERT_EQ(pass->params.size(), 1u);
    const EffectParams& p = pass->params[0];
    // The setters use different scales: hue 50 of 100 becomes 180 of 360 degrees, contrast 50
    // becomes 0.5, similarity counts in thousandths, so 500 is 0.5, and stretch 30 becomes 0.3.
    // Blend was not set here and arrives as 0.001.
    EXPECT_FLOAT_EQ(p[EffectParams::Hue], 180.0f);
    EXPECT_FLOAT_EQ(p[EffectParams::Contrast], 0.5f);
    EXPECT_FLOAT_EQ(p[EffectParams::Similarity], 0.5f);
    EXPECT_FLOAT_EQ(p[EffectParams::Blend], 0.001f);
    EXPECT_FLOAT_EQ(p[EffectParams::StretchRate], 0.3f);
    EXPECT_FALSE(p.flag(EffectParams::IsMat));
    EXPECT_TRUE(pass->backgrounds[0].isNull());
    EXPECT_EQ(pass->key, QColor(10, 200, 30));
    EXPECT_EQ(filter->lastFrame().pixel(5, 5), 0xFF0000FFu) << "the pass's result goes out";

    // The colour key with the background video as backdrop.
    vdp->setIsMat(true);
    vdp->setMatEffectSource(1);
    drainWorker();
    process(solidPicture(640, 480, kRed), 0);
    // Exactly one more run: the media frame in between added none.
    ASSERT_EQ(pass->params.size(), 2u);
    EXPECT_TRUE(pass->params[1].flag(EffectParams::IsMat));
    EXPECT_TRUE(pass->params[1].flag(EffectParams::IsBack));
    EXPECT_EQ(pass->backgrounds[1].size(), QSize(320, 240));
    EXPECT_EQ(vdp->GetCutoutImgVideoPtr(), static_cast<void*>(parts.backgroundVideo.get()));
}

TEST_F(PipelineTest, FragmentPassIsReportedAtTheFirstFrame)
{
    auto pass = std::make_shared<FakeEffectPass>();
    pass->kind_ = PipelineEffectPass::Kind::Fragment;
    PipelineParts parts;
    parts.effectPass = pass;
    restart(parts);
    bool fragment = false;
    // Set after the restart and before the first frame, which is early enough, because the kind is
    // reported with that frame.
    vdp->setd3dFaildCallBack([&](boost::shared_ptr<bool> state) { fragment = *state; });
    process(solidPicture(640, 480, kRed), 0);
    EXPECT_TRUE(fragment);
}

TEST_F(PipelineTest, EngineEffectPassTurnsTheHue)
{
    PipelineParts parts;
    parts.effectPass = std::make_shared<EffectPassAdapter>();
    restart(parts);
    vdp->setHueValue(50);
    drainWorker();
    process(solidPicture(640, 480, kRed), 0);
    const QRgb turned = filter->lastFrame().pixel(320, 240);
    // Hue 50 is half a turn, which takes red to cyan: red falls while green and blue rise
    // together. The wide limits leave room for rounding in the pass.
    EXPECT_LT(qRed(turned), 60);
    EXPECT_GT(qGreen(turned), 150);
    EXPECT_GT(qBlue(turned), 150);
}
