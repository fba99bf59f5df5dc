#pragma once

#include "platform/encivo/EncivoEncoder.h"

#include <cstdint>
#include <vector>

struct x264_t;

// EncivoEncoder on libx264: zero-latency settings so that every picture
// comes out of the call that took it, annex B output with the parameter sets
// repeated before each key frame.
class X264Encoder final : public EncivoEncoder {
public:
    X264Encoder() = default;
    ~X264Encoder() override;

    bool open(int width, int height, int threads, int fps, int keyMin, int keyMax, int rate) override;
    void headers(std::list<nal_out>* out) override;
    void close() override;
    bool encode(const unsigned char* i420, char** data, int* length, bool* key, std::list<int>* nalTypes) override;

private:
    x264_t* encoder_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::int64_t pts_ = 0;
    bool forceKey_ = false;
    std::vector<char> output_;
};
