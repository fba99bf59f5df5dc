/*
 * Creates the filter's COM object in process and wraps two of its interfaces in a FilterLink.
 * TrsData_buf is required, and without it no link is made; TrsFrameRows is optional, and its
 * absence shows only as E_NOTIMPL from SetFrameRows. The link forwards its calls to these pointers
 * and gives back their references when it is destroyed.
 */
#include "src/pipeline/FilterLink.h"

#include "platform/com/ComRuntime.h"
#include "platform/dshow/IBaseFilter.h"
#include "filter/TrsData_buf.h"
#include "filter/TrsFrameRows.h"

namespace {

// The filter's private interface as the pipeline holds it; the only
// reference the pipeline keeps to the filter object.
class TrsDataBufLink : public FilterLink {
public:
    // Takes over one reference to each interface, without an AddRef of its own. buffer must not be
    // null; rows may be.
    TrsDataBufLink(TrsData_buf* buffer, TrsFrameRows* rows)
        : buffer_(buffer)
        , rows_(rows)
    {
    }
    ~TrsDataBufLink() override
    {
        if (rows_)
            rows_->Release();
        buffer_->Release();
    }
    TrsDataBufLink(const TrsDataBufLink&) = delete;
    TrsDataBufLink& operator=(const TrsDataBufLink&) = delete;

    HRESULT SetFrameData(const void* record, std::int32_t length) override
    {
        return buffer_->SetFrameData(record, length);
    }
    HRESULT SetFrameRows(const FrameHeader& header, const std::uint8_t* rows, std::int32_t rowBytes,
        std::int32_t rowCount, std::int32_t stride, const RowsWriter& writer) override
    {
        if (!rows_)
            return E_NOTIMPL;
        // An empty writer goes over as a null callback, because calling an empty std::function
        // would throw.
        if (!writer)
            return rows_->SetFrameRows(&header, rows, rowBytes, rowCount, stride, nullptr, nullptr);
        // The interface takes a plain function pointer and a context, so a lambda without captures
        // serves as the callback and the writer's address as the context. That address is good
        // only as long as the caller's writer lives. The lambda casts it back to const, so the
        // const_cast leads to no change of the writer.
        return rows_->SetFrameRows(
            &header, rows, rowBytes, rowCount, stride,
            [](void* context, std::uint8_t* destination, std::size_t bytes) {
                (*static_cast<const RowsWriter*>(context))(destination, bytes);
            },
            const_cast<RowsWriter*>(&writer));
    }
    HRESULT GetRequestedSize(std::int32_t* width, std::int32_t* height) override
    {
        return buffer_->GetRequestedSize(width, height);
    }
    HRESULT SetRequestedSize(std::int32_t width, std::int32_t height) override
    {
        return buffer_->SetRequestedSize(width, height);
    }
    HRESULT GetUsedApplist(char16_t* names, std::int32_t* count) override
    {
        return buffer_->GetUsedApplist(names, count);
    }

private:
    TrsData_buf* buffer_;
    TrsFrameRows* rows_; // null for a filter without the rows write
};

static_assert(TrsData_buf::kRecordBytes == 8294448, "the engine's output buffer holds a whole record");
static_assert(TrsData_buf::kNameUnits * 2 == FilterLink::kNameEntryBytes, "client list entries");

} // namespace

std::unique_ptr<FilterLink> connectToFilter(HRESULT& hr)
{
    IUnknown* filter = nullptr;
    hr = CoCreateInstance(
        CLSID_OvFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    if (FAILED(hr) || !filter) {
        // A success code without an object becomes a failure, so that hr agrees with the null
        // result.
        if (SUCCEEDED(hr))
            hr = E_FAIL;
        return nullptr;
    }
    TrsData_buf* buffer = nullptr;
    hr = filter->QueryInterface(IID_TrsData_buf, reinterpret_cast<void**>(&buffer));
    TrsFrameRows* rows = nullptr;
    // This result is kept out of hr, so a filter lacking the rows interface still connects.
    if (SUCCEEDED(hr) && buffer && FAILED(filter->QueryInterface(IID_TrsFrameRows, reinterpret_cast<void**>(&rows))))
        rows = nullptr;
    // The queried interfaces hold references of their own, so the one from creation can go.
    // Releasing before the test covers the failure path as well.
    filter->Release();
    if (FAILED(hr) || !buffer) {
        if (SUCCEEDED(hr))
            hr = E_NOINTERFACE;
        return nullptr;
    }
    return std::make_unique<TrsDataBufLink>(buffer, rows);
}
