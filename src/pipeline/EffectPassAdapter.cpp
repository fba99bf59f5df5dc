/*
 * Translates the pipeline's QImage and QColor arguments into the raw pointers and numbers that
 * EffectPass takes. Filter and background pictures are brought to a 32-bit format first, while the
 * frame is handed over in its own memory and format.
 */
#include "src/pipeline/EffectPassAdapter.h"

#include "src/effects/EffectPass.h"

namespace {

// The result only points into the image, which must stay alive and unchanged while it is used.
EffectPicture pictureOf(const QImage& image)
{
    return EffectPicture {image.constBits(), image.width(), image.height(), static_cast<int>(image.bytesPerLine())};
}

// The pass reads 32-bit pixels B, G, R, A.
QImage asFramePixels(const QImage& image)
{
    if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

EffectPassAdapter::EffectPassAdapter()
    : pass_(std::make_unique<EffectPass>())
{
}

// Defined here because the header only forward-declares EffectPass, and unique_ptr needs the
// complete type to delete it.
EffectPassAdapter::~EffectPassAdapter() = default;

PipelineEffectPass::Kind EffectPassAdapter::kind() const
{
    switch (pass_->runnerKind()) {
    case EffectRunnerKind::Compute:
        return Kind::Compute;
    case EffectRunnerKind::Fragment:
        return Kind::Fragment;
    // Both processor runners report as the one Processor kind.
    case EffectRunnerKind::Cpu:
    case EffectRunnerKind::FastCpu:
        break;
    }
    return Kind::Processor;
}

void EffectPassAdapter::setKeyColour(const QColor& colour)
{
    pass_->setKeyColour(colour.red(), colour.green(), colour.blue(), colour.alpha());
}

void EffectPassAdapter::setFilter(const QImage& picture)
{
    // A named local keeps converted pixels alive until the pass has been called.
    const QImage pixels = asFramePixels(picture);
    pass_->setFilter(pictureOf(pixels));
}

bool EffectPassAdapter::process(QImage& frame, const EffectParams& params, const QImage* background)
{
    if (frame.isNull())
        return false;
    // Declared outside the if because backdropPicture points into its pixels until process
    // returns.
    QImage backdrop;
    EffectPicture backdropPicture;
    if (background && !background->isNull()) {
        backdrop = asFramePixels(*background);
        backdropPicture = pictureOf(backdrop);
    }
    return pass_->process(frame.bits(), frame.width(), frame.height(), static_cast<int>(frame.bytesPerLine()), params,
        backdrop.isNull() ? nullptr : &backdropPicture);
}
