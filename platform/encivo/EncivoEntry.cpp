#include "platform/encivo/X264Encoder.h"

// The two entry points the recorder looks up by name.
extern "C" __attribute__((visibility("default"))) EncivoEncoder* NewVideoEncoder()
{
    return new X264Encoder();
}

extern "C" __attribute__((visibility("default"))) void DeleteVideoEncoder(EncivoEncoder* encoder)
{
    delete static_cast<X264Encoder*>(encoder);
}
