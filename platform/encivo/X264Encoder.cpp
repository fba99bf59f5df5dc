/*
 * Turns I420 pictures into Annex B H.264 bytes through libx264, one picture per call. A successful
 * open fixes the size from which encode works out its plane offsets and restarts the timestamp
 * counter. Without an open encoder, headers leaves its list alone and encode returns false. The
 * two share one flag, by which a request for parameter sets makes the next picture an IDR.
 */
#include "platform/encivo/X264Encoder.h"

#include <cstring>

extern "C" {
#include <x264.h>
}

namespace {
constexpr float kDefaultQuality = 23.0f;
}

X264Encoder::~X264Encoder()
{
    close();
}

bool X264Encoder::open(int width, int height, int threads, int fps, int keyMin, int keyMax, int rate)
{
    // Any earlier encoder goes first, so a refused or failed open leaves none behind.
    close();
    // The 4:2:0 chroma planes have half the width and height, so both must be even: 18x16 passes
    // with 9x8 chroma, 17x16 is refused.
    if (width < 16 || height < 16 || width % 2 || height % 2 || fps <= 0)
        return false;
    x264_param_t param;
    if (x264_param_default_preset(&param, "veryfast", "zerolatency") < 0)
        return false;
    param.i_width = width;
    param.i_height = height;
    param.i_csp = X264_CSP_I420;
    param.i_threads = threads;
    param.i_fps_num = fps;
    param.i_fps_den = 1;
    param.i_keyint_max = keyMax;
    param.i_keyint_min = keyMin;
    param.i_bframe = 0; // players and the push expect pictures in decode order
    if (rate > 0) {
        param.rc.i_rc_method = X264_RC_ABR;
        param.rc.i_bitrate = rate;
        param.rc.i_vbv_max_bitrate = rate;
        // A buffer equal to the peak rate holds one second of stream: a rate of 1000 gives 1000
        // kbit, refilled at 1000 kbit/s.
        param.rc.i_vbv_buffer_size = rate;
    } else {
        // No rate given (a bit-rate field of 0): constant quality instead.
        param.rc.i_rc_method = X264_RC_CRF;
        param.rc.f_rf_constant = kDefaultQuality;
    }
    param.b_repeat_headers = 1;
    param.b_annexb = 1;
    param.i_log_level = X264_LOG_NONE;
    // Comes after the other settings, because it restricts what they and the preset chose to what
    // the profile allows.
    if (x264_param_apply_profile(&param, "main") < 0)
        return false;
    encoder_ = x264_encoder_open(&param);
    if (!encoder_)
        return false;
    width_ = width;
    height_ = height;
    pts_ = 0;
    forceKey_ = false;
    return true;
}

void X264Encoder::headers(std::list<nal_out>* out)
{
    if (!encoder_ || !out)
        return;
    x264_nal_t* nals = nullptr;
    int count = 0;
    if (x264_encoder_headers(encoder_, &nals, &count) < 0)
        return;
    // Whoever asks for the parameter sets starts a stream with them (a file
    // during a push): the next picture is made a key frame, so that the
    // stream can be decoded from its start.
    forceKey_ = true;
    for (int i = 0; i < count; ++i) {
        nal_out unit;
        unit.type = nals[i].i_type;
        // The payload is libx264's memory and contains zero bytes, so it is copied by its length.
        unit.data.assign(reinterpret_cast<const char*>(nals[i].p_payload), std::size_t(nals[i].i_payload));
        out->push_back(std::move(unit));
    }
}

void X264Encoder::close()
{
    if (encoder_) {
        x264_encoder_close(encoder_);
        encoder_ = nullptr;
    }
}

bool X264Encoder::encode(const unsigned char* i420, char** data, int* length, bool* key, std::list<int>* nalTypes)
{
    if (!encoder_ || !i420)
        return false;
    x264_picture_t in;
    x264_picture_t out;
    x264_picture_init(&in);
    in.img.i_csp = X264_CSP_I420;
    in.img.i_plane = 3;
    // Widened before multiplying, so that the product is not computed in int. For 1920x1080 the
    // luma takes 2073600 bytes, U starts there and V at 2592000.
    const std::size_t lumaSize = std::size_t(width_) * height_;
    in.img.plane[0] = const_cast<unsigned char*>(i420);
    in.img.plane[1] = in.img.plane[0] + lumaSize;
    in.img.plane[2] = in.img.plane[1] + lumaSize / 4;
    in.img.i_stride[0] = width_;
    in.img.i_stride[1] = width_ / 2;
    in.img.i_stride[2] = width_ / 2;
    // One tick per picture keeps the timestamps strictly rising.
    in.i_pts = pts_++;
    if (forceKey_) {
        in.i_type = X264_TYPE_IDR;
        forceKey_ = false;
    }
    x264_nal_t* nals = nullptr;
    int count = 0;
    const int size = x264_encoder_encode(encoder_, &nals, &count, &in, &out);
    if (size <= 0 || count <= 0)
        return false;
    // The units of one picture lie back to back in the encoder's buffer.
    output_.assign(
        reinterpret_cast<const char*>(nals[0].p_payload), reinterpret_cast<const char*>(nals[0].p_payload) + size);
    // Types are appended; the caller clears a list it uses again.
    if (nalTypes)
        for (int i = 0; i < count; ++i)
            nalTypes->push_back(nals[i].i_type);
    if (data)
        *data = output_.data();
    if (length)
        *length = size;
    if (key)
        *key = out.b_keyframe != 0;
    return true;
}
