#pragma once

#include "platform/dshow/CBaseFilter.h"
#include "platform/dshow/CBaseInputPin.h"

#include <memory>
#include <string>

namespace ov::v4l2 {

inline constexpr IID IID_IConfigAsfWriter {
    0x45086030, 0xF7E4, 0x486A, {0xB5, 0x04, 0x82, 0x6B, 0xB5, 0x79, 0x2A, 0x3B}};

// The settings of a Windows Media system profile that a recording changes:
// its video stream's size, rate and bit rate.
struct AsfProfile {
    int version = 0;
    int index = -1;
    long videoBitrate = 0;
    int width = 0;
    int height = 0;
    long imageSize = 0;
    std::int64_t frameDuration = 0;
};

// Profiles of a profile version: the count, and a profile by number.
int asfSystemProfileCount(int version);
HRESULT loadAsfSystemProfile(int version, int index, AsfProfile* profile);

class IConfigAsfWriter : public IUnknown {
public:
    virtual HRESULT ConfigureFilterUsingProfile(const AsfProfile& profile) = 0;

protected:
    ~IConfigAsfWriter() = default;
};

class AsfWriterPin;

// The ASF file writer as far as a recording graph needs it: a video input
// and an audio input and its profile. It writes no file of its own: no ASF
// muxer exists here, so a run reports that it cannot start.
class AsfWriter final : public CBaseFilter, public IConfigAsfWriter {
public:
    static IBaseFilter* make(const char16_t* file);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    int GetPinCount() override { return 2; }
    CBasePin* GetPin(int n) override;
    HRESULT Pause() override;
    HRESULT ConfigureFilterUsingProfile(const AsfProfile& profile) override;

private:
    AsfWriter(const char16_t* file);
    ~AsfWriter() override;

    CCritSec lock_;
    std::u16string file_;
    AsfProfile profile_;
    std::unique_ptr<AsfWriterPin> video_;
    std::unique_ptr<AsfWriterPin> audio_;
};

} // namespace ov::v4l2
