/*
 * Runs one worker thread per output pin that fills samples and delivers them. Active starts the
 * thread and sends CMD_INIT and CMD_PAUSE; Inactive sends CMD_STOP and CMD_EXIT and joins it.
 * CallWorker posts a command and blocks until the worker calls Reply. A command stays pending
 * until that reply, so the processing loop can see one and leave it for ThreadProc to answer.
 */
#include "platform/dshow/CSourceStream.h"
#include "platform/threads/ThreadName.h"


#include <chrono>

CSourceStream::CSourceStream(const char* objectName, HRESULT* phr, CSource* source, const char16_t* pinName)
    : CBaseOutputPin(objectName, source, source->pStateLock(), phr, pinName)
    , m_pFilter(source)
{
    const HRESULT hr = source->AddPin(this);
    if (phr && FAILED(hr))
        *phr = hr;
}

CSourceStream::~CSourceStream()
{
    if (ThreadExists()) {
        // CMD_STOP has to come first, because the processing loop answers CMD_EXIT with
        // E_UNEXPECTED and carries on.
        CallWorker(CMD_STOP);
        CallWorker(CMD_EXIT);
        thread_.join();
    }
    // CSource's destructor deletes streams until its list is empty, so it relies on this removal
    // to finish.
    m_pFilter->RemovePin(this);
}

HRESULT CSourceStream::GetMediaType(CMediaType*)
{
    return E_UNEXPECTED;
}

HRESULT CSourceStream::GetMediaType(int position, CMediaType* type)
{
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    // One type is offered, at position 0. A stream with several has to override this method and
    // CheckMediaType, which accepts just the single type.
    return GetMediaType(type);
}

HRESULT CSourceStream::CheckMediaType(const CMediaType* type)
{
    CAutoLock lock(m_pFilter->pStateLock());
    CMediaType mine;
    if (FAILED(GetMediaType(&mine)))
        return E_INVALIDARG;
    return mine == *type ? S_OK : E_INVALIDARG;
}

HRESULT CSourceStream::Active()
{
    // The state lock stays held while CallWorker waits for the worker, here and in Inactive.
    // OnThreadCreate and FillBuffer must therefore not wait for that lock.
    CAutoLock lock(m_pFilter->pStateLock());
    if (m_pFilter->IsActive())
        return S_FALSE;
    if (!IsConnected())
        return S_OK;
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr))
        return hr;
    {
        std::lock_guard guard(commandMutex_);
        requestPending_ = replyReady_ = false;
    }
    thread_ = std::thread([this] { ThreadProc(); });
    hr = CallWorker(CMD_INIT);
    // On failure ThreadProc has already replied and is returning, so a join is enough and no
    // CMD_EXIT is needed.
    if (FAILED(hr)) {
        thread_.join();
        return hr;
    }
    return CallWorker(CMD_PAUSE);
}

HRESULT CSourceStream::Inactive()
{
    CAutoLock lock(m_pFilter->pStateLock());
    if (!IsConnected())
        return S_OK;
    // Decommitting first wakes a loop that waits for a free sample.
    const HRESULT hr = CBaseOutputPin::Inactive();
    if (ThreadExists()) {
        CallWorker(CMD_STOP);
        CallWorker(CMD_EXIT);
        thread_.join();
    }
    return hr;
}

HRESULT CSourceStream::CallWorker(Command command)
{
    // Admits one caller at a time, so that a second command cannot overwrite one still waiting for
    // its reply.
    std::lock_guard caller(callerMutex_);
    std::unique_lock lock(commandMutex_);
    if (!thread_.joinable())
        return E_FAIL;
    request_ = command;
    requestPending_ = true;
    replyReady_ = false;
    commandChanged_.notify_all();
    commandChanged_.wait(lock, [this] { return replyReady_; });
    replyReady_ = false;
    return reply_;
}

CSourceStream::Command CSourceStream::GetRequest()
{
    std::unique_lock lock(commandMutex_);
    commandChanged_.wait(lock, [this] { return requestPending_; });
    // The request stays pending here; Reply clears it.
    return request_;
}

bool CSourceStream::CheckRequest(Command* command)
{
    std::lock_guard lock(commandMutex_);
    if (!requestPending_)
        return false;
    if (command)
        *command = request_;
    return true;
}

void CSourceStream::Reply(HRESULT result)
{
    std::lock_guard lock(commandMutex_);
    reply_ = result;
    requestPending_ = false;
    replyReady_ = true;
    commandChanged_.notify_all();
}

void CSourceStream::ThreadProc()
{
    setThreadName("dshow-stream");
    Command command;
    do {
        command = GetRequest();
        if (command != CMD_INIT)
            Reply(E_UNEXPECTED);
    } while (command != CMD_INIT);

    const HRESULT created = OnThreadCreate();
    if (FAILED(created)) {
        OnThreadDestroy();
        Reply(created);
        return;
    }
    Reply(S_OK);

    do {
        command = GetRequest();
        switch (command) {
        case CMD_EXIT:
        case CMD_STOP:
            Reply(S_OK);
            break;
        case CMD_PAUSE:
        case CMD_RUN:
            // The reply goes out before the loop starts. Otherwise the caller would block while
            // streaming lasts, and the loop would find this same command still pending.
            Reply(S_OK);
            DoBufferProcessingLoop();
            break;
        default:
            Reply(E_NOTIMPL);
            break;
        }
    } while (command != CMD_EXIT);
    OnThreadDestroy();
}

HRESULT CSourceStream::DoBufferProcessingLoop()
{
    OnThreadStartPlay();
    Command command;
    do {
        while (!CheckRequest(&command)) {
            IMediaSample* sample = nullptr;
            HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
            if (FAILED(hr)) {
                // A decommitted allocator fails at once, so the short sleep keeps the loop from
                // spinning while it waits for a command.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            hr = FillBuffer(sample);
            // S_OK means a filled sample, S_FALSE the end of the stream, and other results an
            // error that is also reported as EC_ERRORABORT. Each path releases the sample.
            if (hr == S_OK) {
                hr = Deliver(sample);
                sample->Release();
                // Downstream refused or stopped: this stream is done.
                if (hr != S_OK)
                    return S_OK;
            } else if (hr == S_FALSE) {
                sample->Release();
                DeliverEndOfStream();
                return S_OK;
            } else {
                sample->Release();
                DeliverEndOfStream();
                m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
                return hr;
            }
        }
        if (command == CMD_RUN || command == CMD_PAUSE)
            Reply(S_OK);
        else if (command != CMD_STOP)
            Reply(E_UNEXPECTED);
    } while (command != CMD_STOP);
    // CMD_STOP is left unanswered on purpose: ThreadProc's next GetRequest returns it at once and
    // replies, so the caller resumes after the loop has ended.
    return S_FALSE;
}
