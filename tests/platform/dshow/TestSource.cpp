/*
 * Supplies the source that the kit tests connect and run. Its pin proposes three fixed video
 * types, sizes its buffers from the type agreed on, and fills numbered samples on the streaming
 * thread. The counter filled drives the pattern, the time stamps and the points where filling
 * fails or ends, and it restarts with each thread.
 */
#include "tests/platform/dshow/TestSource.h"

#include <cstring>
#include <thread>

CMediaType makeVideoType(const GUID& subtype, int width, int height)
{
    CMediaType type;
    type.SetType(&MEDIATYPE_Video);
    type.SetSubtype(&subtype);
    type.SetFormatType(&FORMAT_VideoInfo);
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    info->AvgTimePerFrame = 100000;
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    if (subtype == MEDIASUBTYPE_I420) {
        info->bmiHeader.biBitCount = 12;
        info->bmiHeader.biCompression = MAKEFOURCC('I', '4', '2', '0');
    } else {
        info->bmiHeader.biBitCount = subtype == MEDIASUBTYPE_RGB32 ? 32 : 24;
        info->bmiHeader.biCompression = BI_RGB;
    }
    // Needs the size and bit count set above, as it is computed from them.
    info->bmiHeader.biSizeImage = GetBitmapSize(&info->bmiHeader);
    type.SetSampleSize(info->bmiHeader.biSizeImage);
    return type;
}

TestStream::TestStream(HRESULT* phr, TestSource* source)
    : CSourceStream("test stream", phr, source, u"Out")
{
    offered = {makeVideoType(MEDIASUBTYPE_RGB24, 64, 48), makeVideoType(MEDIASUBTYPE_RGB32, 32, 24),
        makeVideoType(MEDIASUBTYPE_I420, 16, 12)};
}

HRESULT TestStream::GetMediaType(int position, CMediaType* type)
{
    if (position < 0)
        return E_INVALIDARG;
    if (position >= int(offered.size()))
        return VFW_S_NO_MORE_ITEMS;
    *type = offered[position];
    return S_OK;
}

HRESULT TestStream::CheckMediaType(const CMediaType* type)
{
    // The whole type is compared, format block included, so RGB24 in a size other than 64x48 is
    // refused.
    for (const CMediaType& mine : offered)
        if (mine == *type)
            return S_OK;
    return E_INVALIDARG;
}

HRESULT TestStream::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    request->cBuffers = 2;
    // m_mt is the connected type; for RGB24 at 64x48 this asks for 9216 bytes.
    request->cbBuffer = long(m_mt.lSampleSize);
    ALLOCATOR_PROPERTIES actual {};
    const HRESULT hr = allocator->SetProperties(request, &actual);
    if (FAILED(hr))
        return hr;
    return actual.cbBuffer < request->cbBuffer ? E_FAIL : S_OK;
}

HRESULT TestStream::OnThreadCreate()
{
    ++threadsCreated;
    filled = 0;
    return S_OK;
}

HRESULT TestStream::FillBuffer(IMediaSample* sample)
{
    // Calls that fail or end the stream are counted too, so with endAt = 2 the counter reaches 3.
    const int index = filled++;
    if (index == failAt)
        return E_FAIL;
    if (index == endAt)
        return S_FALSE;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const long size = long(m_mt.lSampleSize);
    // The pattern wraps at 256: in sample 1, byte 255 is 0 again.
    for (long i = 0; i < size; ++i)
        data[i] = BYTE(index + i);
    sample->SetActualDataLength(size);
    // Times are in units of 100 ns, so each sample lasts 10 ms and sample 2 runs from 20 to 30 ms.
    REFERENCE_TIME start = REFERENCE_TIME(index) * 100000, end = start + 100000;
    sample->SetTime(&start, &end);
    sample->SetSyncPoint(TRUE);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return S_OK;
}

TestSource::TestSource()
    : CSource("test source", nullptr, CLSID_TestSource)
{
    HRESULT hr = S_OK;
    stream_ = new TestStream(&hr, this);
}

TestSource* TestSource::create()
{
    auto* source = new TestSource();
    source->AddRef();
    return source;
}
