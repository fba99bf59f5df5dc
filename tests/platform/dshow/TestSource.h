#pragma once

#include "platform/dshow/CSource.h"
#include "platform/dshow/CSourceStream.h"

#include <atomic>
#include <vector>

// A source whose pin proposes a few RGB and I420 sizes and fills each
// sample with a counter pattern; it can be told to fail at a given sample.
inline constexpr CLSID CLSID_TestSource {0x7A1E0001, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};

CMediaType makeVideoType(const GUID& subtype, int width, int height);

class TestSource;

class TestStream final : public CSourceStream {
public:
    TestStream(HRESULT* phr, TestSource* source);

    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    HRESULT FillBuffer(IMediaSample* sample) override;
    HRESULT OnThreadCreate() override;

    std::vector<CMediaType> offered;
    std::atomic<int> filled {0};
    std::atomic<int> threadsCreated {0};
    int failAt = -1; // sample index whose filling fails with E_FAIL
    int endAt = -1; // sample index whose filling ends the stream
};

class TestSource final : public CSource {
public:
    TestSource();
    TestStream* stream() { return stream_; }
    static TestSource* create();

private:
    TestStream* stream_;
};
