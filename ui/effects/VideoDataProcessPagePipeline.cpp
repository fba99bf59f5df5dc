/*
 * Passes the effect page's settings on to the engine's video pipeline. Each method makes one call
 * on the shared pipeline object, at once and on the calling thread, and hands its values over
 * without clamping or scaling them. Nothing is stored here, so callers have to supply values in
 * the engine's own ranges.
 */
#include "ui/effects/VideoDataProcessPagePipeline.h"

#include "src/pipeline/VideoDataProcess.h"

// The pointer must not be null, because the methods use it without a check.
VideoDataProcessPagePipeline::VideoDataProcessPagePipeline(boost::shared_ptr<VideoDataProcess> pipeline)
    : m_pipeline(std::move(pipeline))
{
}

VideoDataProcessPagePipeline::~VideoDataProcessPagePipeline() = default;

void VideoDataProcessPagePipeline::setDermaValue(std::int32_t v)
{
    m_pipeline->setDermaValue(v);
}

void VideoDataProcessPagePipeline::SetSharpening(std::int32_t v)
{
    m_pipeline->SetSharpening(v);
}

void VideoDataProcessPagePipeline::setStretchRate(std::int32_t v)
{
    m_pipeline->setStretchRate(v);
}

void VideoDataProcessPagePipeline::setStretchRate2(std::int32_t v)
{
    m_pipeline->setStretchRate2(v);
}

void VideoDataProcessPagePipeline::setCameraDistance(std::int32_t zoom, std::int32_t x, std::int32_t y)
{
    // The three numbers travel in one struct, so the engine gets them in a single call. Only zoom
    // changes its name: (10, 5, 7) arrives as level 10, x 5 and y 7.
    CameraDistance distance;
    distance.level = zoom;
    distance.x = x;
    distance.y = y;
    m_pipeline->setCameraDistance(distance);
}

void VideoDataProcessPagePipeline::setEyesRange(float v)
{
    m_pipeline->setEyesRange(v);
}

void VideoDataProcessPagePipeline::setCheekboneRange(std::int32_t v)
{
    m_pipeline->setCheekboneRange(v);
}

void VideoDataProcessPagePipeline::setCheeksRange(std::int32_t v)
{
    m_pipeline->setCheeksRange(v);
}

void VideoDataProcessPagePipeline::setChinRange(std::int32_t v)
{
    m_pipeline->setChinRange(v);
}

void VideoDataProcessPagePipeline::setEyesEnable(bool on)
{
    m_pipeline->setEyesEnable(on);
}

void VideoDataProcessPagePipeline::setCheekboneEnable(bool on)
{
    m_pipeline->setCheekboneEnable(on);
}

void VideoDataProcessPagePipeline::setCheeksEnable(bool on)
{
    m_pipeline->setCheeksEnable(on);
}

void VideoDataProcessPagePipeline::setChinEnable(bool on)
{
    m_pipeline->setChinEnable(on);
}

void VideoDataProcessPagePipeline::Set16To9(bool on)
{
    m_pipeline->Set16To9(on);
}
