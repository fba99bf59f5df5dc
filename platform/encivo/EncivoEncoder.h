#pragma once

#include <list>
#include <string>

// One parameter set (or other header unit) of the encoder, with its start code.
struct nal_out {
    int type = 0;
    std::string data;
};

// The H.264 encoder object that the encoder library's factory hands out. The
// output is an Annex B byte stream, one picture per encode call, never
// reordered; each key frame carries its sequence and picture parameter sets.
class EncivoEncoder {
public:
    // threads caps the encoder's threads; fps is the nominal frame rate; a key
    // frame comes at most every keyMax and at least keyMin frames apart (scene
    // cuts); rate is the target bit rate in kbit/s, 0 or less for constant
    // quality.
    virtual bool open(int width, int height, int threads, int fps, int keyMin, int keyMax, int rate) = 0;
    // Also makes the next picture a key frame, so that a stream that starts
    // with these parameter sets can be decoded from its first picture.
    virtual void headers(std::list<nal_out>* out) = 0;
    virtual void close() = 0;
    // i420 holds one picture of the opened size. *data points into the
    // encoder's own output, valid until the next call; nalTypes gets the type
    // of every unit of the picture.
    virtual bool encode(const unsigned char* i420, char** data, int* length, bool* key, std::list<int>* nalTypes) = 0;

protected:
    virtual ~EncivoEncoder() = default;
};

// The library's two entry points, taken by name after loading it.
extern "C" {
typedef EncivoEncoder* (*NewVideoEncoderFn)();
typedef void (*DeleteVideoEncoderFn)(EncivoEncoder*);
}

// File name of the encoder library beside the engine.
inline constexpr const char* kEncivoLibraryName = "libEncivo.so";
