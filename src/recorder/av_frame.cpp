/*
 * Gives a newly made frame base its own empty shared block.
 */
#include "src/recorder/av_frame.h"

#include <boost/make_shared.hpp>

av_frame::av_frame()
    : base_(boost::make_shared<impl>())
{
}
