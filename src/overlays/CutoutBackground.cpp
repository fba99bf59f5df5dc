#include "src/overlays/CutoutBackground.h"

#include "src/media/PlayFileControl.h"

#include <boost/make_shared.hpp>

CutoutBackground::CutoutBackground()
    : player_(std::make_unique<PlayFileControl>())
    , sink_(boost::make_shared<cutoutDataCallBack>())
{
    player_->start();
    // The video's sound goes to the mixer with its pictures rather than to a
    // speaker of its own, so recordings and live pushes carry it.
    player_->setSoundToDataCallback(true);
    boost::weak_ptr<SourceDataCallBack> weak = boost::static_pointer_cast<SourceDataCallBack>(sink_);
    player_->setDataCallback(weak);
}

CutoutBackground::~CutoutBackground()
{
    // The player goes first: its threads deliver to the sink.
    player_.reset();
}
