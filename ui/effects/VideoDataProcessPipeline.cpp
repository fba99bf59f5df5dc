#include "ui/effects/VideoDataProcessPipeline.h"

#include "platform/tracewell/Logger.h"
#include "src/pipeline/VideoDataProcess.h"

namespace {
constexpr const char* kLogSource = "ui\\effectadapter";
}

VideoDataProcessPipeline::VideoDataProcessPipeline(boost::shared_ptr<VideoDataProcess> pipeline)
    : m_pipeline(std::move(pipeline))
{
}

VideoDataProcessPipeline::~VideoDataProcessPipeline() = default;

void VideoDataProcessPipeline::setCyanValue(std::int32_t v)
{
    m_pipeline->setCyanValue(v);
}

void VideoDataProcessPipeline::setMagentaValue(std::int32_t v)
{
    m_pipeline->setMagentaValue(v);
}

void VideoDataProcessPipeline::setYellowValue(std::int32_t v)
{
    m_pipeline->setYellowValue(v);
}

void VideoDataProcessPipeline::setContrast(std::int32_t v)
{
    m_pipeline->setContrast(v);
}

void VideoDataProcessPipeline::setSaturationValue(std::int32_t v)
{
    m_pipeline->setSaturationValue(v);
}

void VideoDataProcessPipeline::setHueValue(std::int32_t v)
{
    m_pipeline->setHueValue(v);
}

void VideoDataProcessPipeline::setStretchRate(std::int32_t v)
{
    m_pipeline->setStretchRate(v);
}

void VideoDataProcessPipeline::setStretchRate2(std::int32_t v)
{
    m_pipeline->setStretchRate2(v);
}

void VideoDataProcessPipeline::setLightnessValue(std::int32_t v)
{
    m_pipeline->setLightnessValue(v);
}

void VideoDataProcessPipeline::SetSharpening(std::int32_t v)
{
    m_pipeline->SetSharpening(v);
}

void VideoDataProcessPipeline::setDermaValue(std::int32_t v)
{
    m_pipeline->setDermaValue(v);
}

void VideoDataProcessPipeline::setSimilarityValue(std::int32_t v)
{
    m_pipeline->setSimilarityValue(v);
}

void VideoDataProcessPipeline::setBlendValue(std::int32_t v)
{
    m_pipeline->setBlendValue(v);
}

void VideoDataProcessPipeline::setReduceFlowValue(std::int32_t v)
{
    m_pipeline->setReduceFlowValue(v);
}

void VideoDataProcessPipeline::setBroderSmoothValue(std::int32_t v)
{
    m_pipeline->setBroderSmoothValue(v);
}

void VideoDataProcessPipeline::SetRevolve(bool enable, bool horizontal, bool vertical)
{
    m_pipeline->SetRevolve(enable, horizontal, vertical);
}

void VideoDataProcessPipeline::SetDoubleSidedMirror(bool on)
{
    m_pipeline->SetDoubleSidedMirror(on);
}

void VideoDataProcessPipeline::setMatEffectSource(std::int32_t source)
{
    m_pipeline->setMatEffectSource(source);
}

// The pipeline's overlay and caption steps are not reachable through its
// class yet; until they are, these calls are logged and change nothing, and
// an overlay request is never answered (the adapter does not wait for it
// without bound).
void VideoDataProcessPipeline::overlaysMissing(const char* call)
{
    OV_LOG(ov::logger::kWarning, kLogSource, __LINE__, call << ": the pipeline has no overlay steps");
}

void VideoDataProcessPipeline::setTextInfo(const EffectTextInfo&)
{
    overlaysMissing("setTextInfo");
}

void VideoDataProcessPipeline::setShowText(bool)
{
    overlaysMissing("setShowText");
}

void VideoDataProcessPipeline::addOverImage(const IdCallback&, const EffectImageInfo&, const QImage&, bool)
{
    overlaysMissing("addOverImage");
}

void VideoDataProcessPipeline::modifyImageInfo(int, const EffectImageInfo&, const QImage&)
{
    overlaysMissing("modifyImageInfo");
}

void VideoDataProcessPipeline::deleteOverImage(int)
{
    overlaysMissing("deleteOverImage");
}
