#pragma once

#include "platform/dshow/CUnknown.h"
#include "platform/dshow/IMemAllocator.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class CMemAllocator;

// A sample of a CMemAllocator: when its last reference goes it returns to
// the allocator's free list.
class CMediaSample final : public IMediaSample {
public:
    CMediaSample(CMemAllocator* allocator, BYTE* buffer, long size);
    ~CMediaSample();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetPointer(BYTE** buffer) override;
    long GetSize() override;
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
    HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
    HRESULT IsSyncPoint() override;
    HRESULT SetSyncPoint(BOOL sync) override;
    HRESULT IsPreroll() override;
    HRESULT SetPreroll(BOOL preroll) override;
    long GetActualDataLength() override;
    HRESULT SetActualDataLength(long length) override;
    HRESULT GetMediaType(AM_MEDIA_TYPE** type) override;
    HRESULT SetMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT IsDiscontinuity() override;
    HRESULT SetDiscontinuity(BOOL discontinuity) override;

private:
    friend class CMemAllocator;
    void reset();

    CMemAllocator* allocator_;
    BYTE* buffer_;
    long size_;
    long actual_;
    std::atomic<ULONG> refs_ {0};
    REFERENCE_TIME start_ = 0;
    REFERENCE_TIME end_ = 0;
    bool hasStart_ = false;
    bool hasEnd_ = false;
    bool sync_ = false;
    bool preroll_ = false;
    bool discontinuity_ = false;
    AM_MEDIA_TYPE* type_ = nullptr;
};

// A pool of samples in one block of memory. Each sample out of the pool holds
// a reference on the allocator, so the memory outlives every sample.
class CMemAllocator final : public CUnknown, public IMemAllocator {
public:
    explicit CMemAllocator(const char* objectName);
    ~CMemAllocator() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
    HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) override;
    HRESULT Commit() override;
    // Wakes every waiting GetBuffer; the memory goes once all samples are back.
    HRESULT Decommit() override;
    HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end, DWORD flags) override;
    HRESULT ReleaseBuffer(IMediaSample* sample) override;

private:
    void freeMemory();

    std::mutex mutex_;
    std::condition_variable freed_;
    ALLOCATOR_PROPERTIES props_ {};
    bool committed_ = false;
    long outstanding_ = 0;
    std::unique_ptr<BYTE[]> memory_;
    std::vector<std::unique_ptr<CMediaSample>> samples_;
    std::vector<CMediaSample*> free_;
};
