#pragma once

#include <boost/shared_ptr.hpp>

struct VideoData;
struct AudioData;

// The sink every source delivers to. Sources hold it only through a
// boost::weak_ptr and call it on their own capture threads, holding none of
// their locks. No virtual destructor: an implementation is always owned and
// destroyed through a shared pointer of its own concrete type.
class SourceDataCallBack {
public:
    virtual void onVideoSource(boost::shared_ptr<VideoData>& data) = 0;
    virtual void onAudioSource(boost::shared_ptr<AudioData>& data) = 0;

protected:
    ~SourceDataCallBack() = default;
};
