/*
 * Lends out fixed-size samples cut from one memory block. SetProperties stores the sizes, Commit
 * builds the block and the samples, and GetBuffer takes one from the free list, waiting while the
 * list is empty. A sample's last Release puts it back through ReleaseBuffer. The allocator's mutex
 * guards the free list, the commit flag and the count of samples out; that count decides when the
 * memory may go after a Decommit.
 */
#include "platform/dshow/CMemAllocator.h"

#include <cstdint>

CMediaSample::CMediaSample(CMemAllocator* allocator, BYTE* buffer, long size)
    : allocator_(allocator)
    , buffer_(buffer)
    , size_(size)
    , actual_(size)
{
}

CMediaSample::~CMediaSample()
{
    DeleteMediaType(type_);
}

// Clears what the previous user left on the sample, since the same object is lent out again and
// again. The stale times can stay because hasStart_ and hasEnd_ hide them.
void CMediaSample::reset()
{
    actual_ = size_;
    hasStart_ = hasEnd_ = sync_ = preroll_ = discontinuity_ = false;
    DeleteMediaType(type_);
    type_ = nullptr;
}

HRESULT CMediaSample::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMediaSample)
        return GetInterface(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CMediaSample::AddRef()
{
    return ++refs_;
}

ULONG CMediaSample::Release()
{
    // The count is kept in a local because ReleaseBuffer may destroy this sample, when it is the
    // last one back after a Decommit. No member may be touched after that call.
    const ULONG left = --refs_;
    if (left == 0)
        allocator_->ReleaseBuffer(this);
    return left;
}

HRESULT CMediaSample::GetPointer(BYTE** buffer)
{
    if (!buffer)
        return E_POINTER;
    *buffer = buffer_;
    return S_OK;
}

long CMediaSample::GetSize()
{
    return size_;
}

// With a start but no end, the end is made up as one unit later: a start of 500 gives 500 to 501.
HRESULT CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end)
{
    if (!start || !end)
        return E_POINTER;
    if (!hasStart_)
        return VFW_E_NOT_FOUND;
    *start = start_;
    *end = hasEnd_ ? end_ : start_ + 1;
    return hasEnd_ ? S_OK : VFW_S_NO_MORE_ITEMS;
}

HRESULT CMediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end)
{
    // An end without a start is ignored, and a null start clears both times.
    hasStart_ = start != nullptr;
    hasEnd_ = start && end;
    if (start)
        start_ = *start;
    if (start && end)
        end_ = *end;
    return S_OK;
}

HRESULT CMediaSample::IsSyncPoint()
{
    return sync_ ? S_OK : S_FALSE;
}

HRESULT CMediaSample::SetSyncPoint(BOOL sync)
{
    sync_ = sync != FALSE;
    return S_OK;
}

HRESULT CMediaSample::IsPreroll()
{
    return preroll_ ? S_OK : S_FALSE;
}

HRESULT CMediaSample::SetPreroll(BOOL preroll)
{
    preroll_ = preroll != FALSE;
    return S_OK;
}

long CMediaSample::GetActualDataLength()
{
    return actual_;
}

HRESULT CMediaSample::SetActualDataLength(long length)
{
    if (length < 0 || length > size_)
        return E_INVALIDARG;
    actual_ = length;
    return S_OK;
}

// The caller receives its own copy and must free it. S_FALSE with a null pointer means that no
// type is attached to this sample.
HRESULT CMediaSample::GetMediaType(AM_MEDIA_TYPE** type)
{
    if (!type)
        return E_POINTER;
    if (!type_) {
        *type = nullptr;
        return S_FALSE;
    }
    *type = CreateMediaType(type_);
    return *type ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMediaSample::SetMediaType(AM_MEDIA_TYPE* type)
{
    DeleteMediaType(type_);
    type_ = type ? CreateMediaType(type) : nullptr;
    return type && !type_ ? E_OUTOFMEMORY : S_OK;
}

HRESULT CMediaSample::IsDiscontinuity()
{
    return discontinuity_ ? S_OK : S_FALSE;
}

HRESULT CMediaSample::SetDiscontinuity(BOOL discontinuity)
{
    discontinuity_ = discontinuity != FALSE;
    return S_OK;
}

CMemAllocator::CMemAllocator(const char* objectName)
    : CUnknown(objectName, nullptr)
{
}

CMemAllocator::~CMemAllocator() = default;

HRESULT CMemAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMemAllocator)
        return GetInterface(static_cast<IMemAllocator*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual)
{
    if (!request || !actual)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    if (committed_)
        return VFW_E_ALREADY_COMMITTED;
    // Samples still out point into the current block, so the sizes cannot change until they are
    // back.
    if (outstanding_ > 0)
        return VFW_E_BUFFERS_OUTSTANDING;
    if (request->cBuffers < 0 || request->cbBuffer < 0 || request->cbPrefix < 0)
        return E_INVALIDARG;
    props_ = *request;
    // Commit divides by the alignment, so it must be at least 1.
    if (props_.cbAlign <= 0)
        props_.cbAlign = 1;
    freeMemory();
    *actual = props_;
    return S_OK;
}

HRESULT CMemAllocator::GetProperties(ALLOCATOR_PROPERTIES* props)
{
    if (!props)
        return E_POINTER;
    std::lock_guard lock(mutex_);
    *props = props_;
    return S_OK;
}

HRESULT CMemAllocator::Commit()
{
    std::lock_guard lock(mutex_);
    if (committed_)
        return S_OK;
    if (props_.cBuffers <= 0 || props_.cbBuffer <= 0)
        return VFW_E_SIZENOTSET;
    // The block is still here if samples were out at the last Decommit and have not all returned.
    // It is reused as it stands; SetProperties cannot have changed the sizes meanwhile.
    if (!memory_) {
        const std::size_t align = std::size_t(props_.cbAlign);
        // Each slot holds prefix and buffer, rounded up to the alignment. With cbBuffer 100,
        // cbPrefix 8 and cbAlign 16 this is (100 + 8 + 15) / 16 * 16 = 112. The extra `align`
        // bytes below cover the shift of the first buffer to an aligned address.
        const std::size_t stride = (std::size_t(props_.cbBuffer) + props_.cbPrefix + align - 1) / align * align;
        memory_.reset(new (std::nothrow) BYTE[stride * props_.cBuffers + align]);
        if (!memory_)
            return E_OUTOFMEMORY;
        // The prefix is added before rounding, so the buffer itself is aligned and its prefix lies
        // just in front of it. If the block began at address 1000 with the sizes above, the
        // buffers would start at 1008, 1120 and so on.
        auto base = reinterpret_cast<std::uintptr_t>(memory_.get()) + props_.cbPrefix;
        base = (base + align - 1) / align * align;
        for (long i = 0; i < props_.cBuffers; ++i) {
            samples_.push_back(
                std::make_unique<CMediaSample>(this, reinterpret_cast<BYTE*>(base + i * stride), props_.cbBuffer));
            free_.push_back(samples_.back().get());
        }
    }
    committed_ = true;
    return S_OK;
}

HRESULT CMemAllocator::Decommit()
{
    std::lock_guard lock(mutex_);
    committed_ = false;
    // While samples are out the memory must stay; the last ReleaseBuffer then frees it.
    if (outstanding_ == 0)
        freeMemory();
    freed_.notify_all();
    return S_OK;
}

void CMemAllocator::freeMemory()
{
    free_.clear();
    samples_.clear();
    memory_.reset();
}

HRESULT CMemAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*, DWORD)
{
    if (!sample)
        return E_POINTER;
    *sample = nullptr;
    CMediaSample* taken = nullptr;
    {
        std::unique_lock lock(mutex_);
        // Decommit ends the wait too, so the commit flag has to be tested again before taking a
        // sample.
        freed_.wait(lock, [this] { return !committed_ || !free_.empty(); });
        if (!committed_)
            return VFW_E_NOT_COMMITTED;
        taken = free_.back();
        free_.pop_back();
        ++outstanding_;
    }
    // This reference pairs with the release at the end of ReleaseBuffer.
    NonDelegatingAddRef();
    taken->reset();
    // Set directly rather than through AddRef, because a sample in the free list has a count of 0.
    taken->refs_ = 1;
    *sample = taken;
    return S_OK;
}

HRESULT CMemAllocator::ReleaseBuffer(IMediaSample* sample)
{
    {
        std::lock_guard lock(mutex_);
        free_.push_back(static_cast<CMediaSample*>(sample));
        --outstanding_;
        // This destroys the sample being returned, along with the others.
        if (!committed_ && outstanding_ == 0)
            freeMemory();
        freed_.notify_one();
    }
    // This may be the last reference to the allocator, so it is dropped outside the block above,
    // after the mutex has been unlocked.
    NonDelegatingRelease();
    return S_OK;
}
