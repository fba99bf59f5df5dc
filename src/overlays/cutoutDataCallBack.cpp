/*
 * Takes in pictures and sound: the newest picture waits in newest_ until asked for, while sound
 * goes straight on to the mixer.
 */
#include "src/overlays/cutoutDataCallBack.h"

#include "src/base/AudioData.h"
#include "src/audio/AudioHandle.h"
#include "src/base/VideoData.h"

void cutoutDataCallBack::onVideoSource(boost::shared_ptr<VideoData>& data)
{
    if (!data)
        return;
    std::lock_guard<std::mutex> guard(lock_);
    newest_ = data->image;
}

void cutoutDataCallBack::onAudioSource(boost::shared_ptr<AudioData>& data)
{
    boost::shared_ptr<AudioHandle> mixer;
    {
        // The copied pointer keeps the mixer alive through the call below, which runs unlocked so
        // that a slow mixer does not hold up pictures.
        std::lock_guard<std::mutex> guard(lock_);
        mixer = mixer_;
    }
    if (mixer && data)
        mixer->onAudioSource(data);
}

QImage cutoutDataCallBack::latestPicture()
{
    std::lock_guard<std::mutex> guard(lock_);
    return newest_;
}

void cutoutDataCallBack::setMixer(const boost::shared_ptr<AudioHandle>& mixer)
{
    std::lock_guard<std::mutex> guard(lock_);
    mixer_ = mixer;
}
