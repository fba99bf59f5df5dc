#include "src/face/FaceShapingStep.h"
#include "tests/src/pipeline/PipelineFixture.h"
#include "tests/support/PortraitPicture.h"

#include <atomic>
#include <future>
#include <memory>

namespace {

constexpr int kLoadTimeoutMs = 60000;

// The face step inside the pipeline, 1280 x 720 frames to a 1280 x 720
// client, nothing else changing the picture.
class FaceInPipeline : public PipelineTest {
protected:
    void startWith(FaceModelSources sources)
    {
        face = std::make_shared<FaceShapingStep>(std::move(sources));
        PipelineParts parts;
        parts.face = face;
        restart(parts);
        filter->request(1280, 720);
        vdp->setEyesRange(1.0f);
        vdp->setCheekboneRange(40);
        vdp->setEyesEnable(true);
        vdp->setCheekboneEnable(true);
    }

    // The frame the client received for one record of this source.
    QImage through(const QImage& picture, int sourceType)
    {
        process(picture, sourceType);
        return filter->lastFrame();
    }

    std::shared_ptr<FaceShapingStep> face;
};

TEST_F(FaceInPipeline, OnlyCameraFramesAreShapedAndOnlyOnceTheModelsAreIn)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    FaceModelSources sources;
    sources.installedModel = FaceModelSources::kInstalledModel;
    sources.makeTracker = [released](const std::string& path, const FaceModelSources::Abandoned& abandoned) {
        released.wait();
        return FaceModelSources::loadTracker(path, abandoned);
    };
    startWith(sources);
    const QImage portrait = portraitPicture(QStringLiteral(VANTIRO_FACE_PHOTO));

    // The first camera frame with a face effect on asks for the models;
    // while they load, camera frames pass untouched.
    EXPECT_FALSE(vdp->isLoadStatus());
    EXPECT_TRUE(through(portrait, 0) == portrait);
    EXPECT_TRUE(vdp->isLoadStatus());
    EXPECT_TRUE(through(portrait, 0) == portrait);

    release.set_value();
    ASSERT_TRUE(face->loader().waitUntilDone(kLoadTimeoutMs));
    EXPECT_FALSE(vdp->isLoadStatus());
    through(portrait, 0); // starts the detection
    ASSERT_TRUE(face->loader().tracker().waitForDetection(kLoadTimeoutMs));
    EXPECT_FALSE(through(portrait, 0) == portrait);
    EXPECT_TRUE(face->faceFound());

    // Media, screen and picture frames are never shaped.
    for (const int type : {1, 2, 3})
        EXPECT_TRUE(through(portrait, type) == portrait) << type;
}

TEST_F(FaceInPipeline, ModelsThatFailToLoadLeaveCameraFramesAlone)
{
    FaceModelSources sources;
    sources.installedModel = "/nonexistent/model.dat";
    startWith(sources);
    const QImage portrait = portraitPicture(QStringLiteral(VANTIRO_FACE_PHOTO));
    EXPECT_TRUE(through(portrait, 0) == portrait);
    ASSERT_TRUE(face->loader().waitUntilDone(kLoadTimeoutMs));
    EXPECT_FALSE(vdp->isLoadStatus());
    EXPECT_TRUE(through(portrait, 0) == portrait);
}

TEST_F(FaceInPipeline, TheModelsAreReadOnlyOnceAFaceEffectIsOn)
{
    auto reads = std::make_shared<std::atomic<int>>(0);
    FaceModelSources sources;
    sources.installedModel = "/nonexistent/model.dat";
    sources.makeTracker = [reads](const std::string&, const FaceModelSources::Abandoned&) {
        ++*reads;
        return std::unique_ptr<LandmarkTracker>();
    };
    startWith(sources);
    vdp->setEyesEnable(false);
    vdp->setCheekboneEnable(false);
    const QImage portrait = portraitPicture(QStringLiteral(VANTIRO_FACE_PHOTO));
    // Camera frames with every face effect off, and frames of other
    // sources with it on, read nothing.
    for (int frame = 0; frame < 3; ++frame)
        through(portrait, 0);
    vdp->setChinEnable(true);
    for (const int type : {1, 2, 3})
        through(portrait, type);
    EXPECT_FALSE(face->loader().requested());
    // The first camera frame with a face effect reads the models, once.
    through(portrait, 0);
    ASSERT_TRUE(face->loader().waitUntilDone(kLoadTimeoutMs));
    through(portrait, 0);
    EXPECT_EQ(*reads, 1);
}

} // namespace
