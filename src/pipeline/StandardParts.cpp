/*
 * Assembles the concrete steps of a running engine into one PipelineParts and gives a
 * default-constructed VideoDataProcess an implementation built over them. Each default
 * construction assembles a fresh set, so two objects made that way share no overlay list or effect
 * pass, while copies of one object do.
 */
#include "filter/CameraNode.h"
#include "src/face/FaceShapingStep.h"
#include "src/overlays/CaptionOverlay.h"
#include "src/overlays/CutoutBackground.h"
#include "src/pipeline/EffectPassAdapter.h"
#include "src/overlays/FlashOverlayControl.h"
#include "src/overlays/LyricOverlay.h"
#include "src/overlays/OverlayImages.h"
#include "src/pipeline/PipelineParts.h"
#include "src/pipeline/VideoDataProcess.h"
#include "src/pipeline/VideoDataProcessImpl.h"

#include <QApplication>

#include <boost/make_shared.hpp>

PipelineParts PipelineParts::standard()
{
    PipelineParts parts;
    parts.connector = connectToFilter;
    parts.clock = systemClock;
    parts.effectPass = std::make_shared<EffectPassAdapter>();
    parts.face = std::make_shared<FaceShapingStep>();
    parts.cameraNode = &CameraNode::start;
    // Kept in a local because the pipeline and the flash control below must hold the same list; a
    // second instance would split the entries between two lists.
    auto overlays = std::make_shared<OverlayImages>();
    parts.overlays = overlays;
    parts.caption = std::make_shared<CaptionOverlay>();
    parts.lyric = std::make_shared<LyricOverlay>();
    parts.flash = std::make_shared<FlashOverlayControl>(overlays);
    // The media player lives in a widget; without a widget application the
    // pipeline has no background video and the colour key uses pictures only.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        parts.backgroundVideo = std::make_shared<CutoutBackground>();
    return parts;
}

VideoDataProcess::VideoDataProcess()
    : d(boost::make_shared<Impl>(PipelineParts::standard()))
{
}
