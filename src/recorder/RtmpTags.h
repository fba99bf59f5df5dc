#pragma once

#include <cstdint>
#include <vector>

// Bodies of the RTMP messages of a live push, in FLV tag form.
namespace RtmpTags {

constexpr int kScriptData = 18;
constexpr int kVideo = 9;
constexpr int kAudio = 8;

constexpr int kMetadataSize = 107;
constexpr int kVideoHeaderSize = 5;
constexpr int kAudioHeaderSize = 2;

// The AudioSpecificConfig of the recorder's AAC frames: low complexity,
// 32000 Hz, two channels, with the explicit "no SBR" extension the encoder
// itself reports.
inline constexpr std::uint8_t kAacConfig[] = {0x12, 0x90, 0x56, 0xE5, 0x00};

// "@setDataFrame" "onMetaData" with width, height, framerate 10 and "avc1".
void metadata(std::uint8_t* out, unsigned width, unsigned height);
// Configuration version 1, profile/compatibility/level from the SPS, 4-byte
// lengths, one SPS and one PPS.
std::vector<std::uint8_t> avcSequenceHeader(
    const std::uint8_t* sps, int spsLength, const std::uint8_t* pps, int ppsLength);
// 17 (key) or 27, then AVC packet type 1 and composition time 0.
void videoHeader(std::uint8_t* out, bool key);
// AF 00 and the AudioSpecificConfig.
std::vector<std::uint8_t> aacSequenceHeader();
// AF 01.
void audioHeader(std::uint8_t* out);

} // namespace RtmpTags
