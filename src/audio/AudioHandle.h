#pragma once

#include "src/base/HalvaneExport.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

struct AudioData;
class Record;

// The engine's mixing stage: every sound block of every source is moved to
// the stage's thread ("mixer-stage"), collected per source type into pieces
// and written into one sound mixer opened at 2 channels, 16 bits, 32000 Hz
// with 8192-byte blocks, each piece at its place on the mix's timeline (when
// its sound was taken, as the source tells or as counted from when its
// blocks came). Each mixed block goes to the recorder, with when its sound
// was taken, while a recording runs unpaused or a live push runs. Copies
// share one stage.
class HALVANE_API AudioHandle {
public:
    AudioHandle();
    AudioHandle(const AudioHandle& other);
    AudioHandle& operator=(const AudioHandle& other);
    ~AudioHandle();

    // Set once, before sound flows.
    void setRecorder(boost::weak_ptr<Record>& recorder);
    // Any thread: posts the block to the stage and returns at once.
    void onAudioSource(boost::shared_ptr<AudioData> block);

    class Impl;

private:
    boost::shared_ptr<Impl> impl_;
};
