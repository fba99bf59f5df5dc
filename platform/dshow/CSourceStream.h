#pragma once

#include "platform/dshow/CBaseOutputPin.h"
#include "platform/dshow/CSource.h"

#include <condition_variable>
#include <mutex>
#include <thread>

// An output stream of a CSource with its streaming thread ("dshow-stream").
// The thread is made when the filter leaves the stopped state and takes
// commands (init, pause, run, stop, exit) from the filter; between them it
// runs DoBufferProcessingLoop, which fills and delivers samples.
class CSourceStream : public CBaseOutputPin {
public:
    enum Command { CMD_INIT, CMD_PAUSE, CMD_RUN, CMD_STOP, CMD_EXIT };

    CSourceStream(const char* objectName, HRESULT* phr, CSource* source, const char16_t* pinName);
    ~CSourceStream() override;

    // Fills one sample: S_OK to deliver it, S_FALSE to end the stream,
    // a failure to end it with EC_ERRORABORT.
    virtual HRESULT FillBuffer(IMediaSample* sample) = 0;
    virtual HRESULT OnThreadCreate() { return S_OK; }
    virtual HRESULT OnThreadDestroy() { return S_OK; }
    virtual HRESULT OnThreadStartPlay() { return S_OK; }
    virtual HRESULT DoBufferProcessingLoop();

    // Single-type streams override this one; position 0 is that type.
    virtual HRESULT GetMediaType(CMediaType* type);
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT CheckMediaType(const CMediaType* type) override;

    HRESULT Active() override;
    HRESULT Inactive() override;

protected:
    // The command channel between the filter's thread and the stream's.
    HRESULT CallWorker(Command command);
    Command GetRequest();
    bool CheckRequest(Command* command);
    void Reply(HRESULT result);
    bool ThreadExists() const { return thread_.joinable(); }

    CSource* m_pFilter;

private:
    void ThreadProc();

    std::thread thread_;
    std::mutex commandMutex_;
    std::condition_variable commandChanged_;
    bool requestPending_ = false;
    bool replyReady_ = false;
    Command request_ = CMD_INIT;
    HRESULT reply_ = S_OK;
    std::mutex callerMutex_;
};
