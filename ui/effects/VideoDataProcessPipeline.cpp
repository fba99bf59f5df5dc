/*
 * Carries effect settings, banner text and overlay images over to the engine's video pipeline. The
 * plain setters pass their values on unchanged, while text and image descriptions are first copied
 * field by field into the engine's own structs. Images are then changed or removed by id, and a
 * new image's id comes back through a callback. The adapter keeps no list of ids, so the caller
 * has to remember them.
 */
#include "ui/effects/VideoDataProcessPipeline.h"

#include "src/pipeline/VideoDataProcess.h"

// The pointer must not be null, because the methods use it without a check.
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

// All three flags go over in one call. They are plain bools, so the compiler would not notice if
// two were swapped.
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

namespace {

// Several fields change their name on the way: plain becomes lumaAlpha, keyed keyTransparent,
// weird facePendant, filter blendImage, background matBackground and stickerFlag packaged. A field
// added to the description has no effect on the engine until it is copied here too.
VideoDataProcess::ImageInfo engineImageInfo(const EffectImageInfo& info)
{
    VideoDataProcess::ImageInfo out;
    out.path = info.path;
    out.x = info.x;
    out.y = info.y;
    out.width = info.width;
    out.height = info.height;
    out.fullFrame = info.fullFrame;
    out.lumaAlpha = info.plain;
    out.keyTransparent = info.keyed;
    out.facePendant = info.weird;
    out.keyColor = info.keyColour;
    out.hue = info.hue;
    out.saturation = info.saturation;
    out.cyan = info.cyan;
    out.magenta = info.magenta;
    out.yellow = info.yellow;
    out.contrast = info.contrast;
    out.blendImage = info.filter;
    out.matBackground = info.background;
    out.kind = info.kind;
    out.packaged = info.stickerFlag;
    // The order of the four parameters is fixed: width scale, height scale, x offset, y offset.
    // With 2, 3, 4, 5 the engine gets scales 2 and 3 and offsets 4 and 5.
    out.pendantWidthScale = info.parameters[0];
    out.pendantHeightScale = info.parameters[1];
    out.pendantOffsetX = info.parameters[2];
    out.pendantOffsetY = info.parameters[3];
    return out;
}

} // namespace

// The position is split into x and y, fillColour becomes backColor, and fill decides showBand.
// Whether the text is shown at all is set separately through setShowText.
void VideoDataProcessPipeline::setTextInfo(const EffectTextInfo& info)
{
    VideoDataProcess::TextInfo out;
    out.x = info.position.x();
    out.y = info.position.y();
    out.textColor = info.textColour;
    out.backColor = info.fillColour;
    out.font = info.font;
    out.text = info.text;
    out.scrollMode = info.scrollMode;
    out.speed = info.speed;
    out.showBand = info.fill;
    m_pipeline->setTextInfo(out);
}

void VideoDataProcessPipeline::setShowText(bool show)
{
    m_pipeline->setShowText(show);
}

void VideoDataProcessPipeline::addOverImage(
    const IdCallback& done, const EffectImageInfo& info, const QImage& picture, bool atFront)
{
    // The wrapper holds its own copy of the callback, so it stays usable even if the engine calls
    // it after this method has returned.
    m_pipeline->addOverImage(
        [done](int id) {
            // Callers may pass an empty callback if they do not need the id. Calling it unchecked
            // would throw.
            if (done)
                done(id);
        },
        engineImageInfo(info), picture, atFront);
}

// The full description is sent each time, not just the changes, so the caller has to fill in the
// fields that stay the same as well.
void VideoDataProcessPipeline::modifyImageInfo(int id, const EffectImageInfo& info, const QImage& picture)
{
    m_pipeline->modifyImageInfo(id, engineImageInfo(info), picture);
}

void VideoDataProcessPipeline::deleteOverImage(int id)
{
    m_pipeline->deleteOverImage(id);
}
