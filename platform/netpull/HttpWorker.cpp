/*
 * Runs HTTP downloads and text fetches through libcurl on one background thread. submit() checks a
 * request and queues it; run() takes the queue, lets adopt() set up each transfer, drives them all
 * together, and passes the ended ones to finish(), which settles the status and calls the
 * completion. The queue, running_ and multi_ are shared under mutex_, while the transfers in
 * progress belong to the worker thread alone. start() must come before submit(), and stop() drops
 * what is queued or unfinished without calling its completions.
 */
#include "platform/netpull/HttpWorker.h"
#include "platform/netpull/DownloadFile.h"
#include "platform/threads/ThreadName.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <curl/curl.h>

namespace ov::http {

namespace {

constexpr long kMaxRedirects = 5;
constexpr long kConnectTimeoutSeconds = 20;
// A transfer that moves less than a byte per second for this long is dead.
constexpr long kStallSeconds = 60;
// Limits on the whole transfer, connecting included; a request's own timeout_ms replaces them.
constexpr long kTextTimeoutSeconds = 120;
constexpr long kDownloadTimeoutSeconds = 3600;
constexpr int kPollMilliseconds = 1000;

// Set by run() on its own thread, so start() and stop() can tell when a completion calls them and
// must not join the thread they run on.
thread_local bool tOnWorker = false;

// The user's own proxy exceptions, plus this machine: a proxy never sees loopback traffic.
const std::string& noProxyList()
{
    static const std::string list = [] {
        std::string user;
        // The first variable that is set and not empty wins, so no_proxy hides NO_PROXY. The
        // result is kept for the life of the process.
        for (const char* name : {"no_proxy", "NO_PROXY"}) {
            if (const char* value = std::getenv(name); value && *value) {
                user = value;
                break;
            }
        }
        return user.empty() ? std::string("localhost,127.0.0.1,::1") : user + ",localhost,127.0.0.1,::1";
    }();
    return list;
}

// Only the text is lowered, so the prefix must be given in lower case. A text shorter than the
// prefix does not match.
bool startsWithNoCase(const std::string& text, const char* prefix)
{
    for (std::size_t i = 0; prefix[i] != '\0'; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

bool isRunnable(const tools::http_info& info)
{
    if (info.first != 1)
        return false;
    if (info.kind != tools::http_kind_text && info.kind != tools::http_kind_download)
        return false;
    if (info.urls.empty())
        return false;
    const std::string& url = info.urls.front();
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://"))
        return false;
    if (info.kind == tools::http_kind_download) {
        // "/tmp/a.bin" passes; "a.bin" would depend on the working directory and "/tmp/" names no
        // file, so both are refused.
        const std::filesystem::path file(info.file);
        if (!file.is_absolute() || !file.has_filename())
            return false;
    }
    return true;
}

} // namespace

// One request from submit() to finish(). It is held by unique_ptr so that its address stays the
// same as it moves from the queue to the active list: libcurl keeps pointers to it and to its
// error buffer.
struct HttpWorker::Transfer {
    Transfer(unsigned number, const tools::http_info& request)
        : id(number)
        , info(request)
    {
    }
    // The handle must be off the multi handle by now, which run() sees to before it lets a
    // transfer go.
    ~Transfer()
    {
        if (easy)
            curl_easy_cleanup(easy);
    }

    unsigned id;
    tools::http_info info;
    CURL* easy = nullptr;
    std::shared_ptr<std::vector<char>> body = std::make_shared<std::vector<char>>();
    std::unique_ptr<DownloadFile> file;
    // These flags keep the cause of a failure that libcurl's result code alone would not tell;
    // outcomeOf() reads them before that code.
    bool openFailed = false;
    bool writeFailed = false;
    bool tooLarge = false;
    // Bytes of a download so far, and the most it may bring.
    std::uint64_t received = 0;
    // Built from info, so it must stay declared after it. A max_bytes of 0 takes the general
    // package limit.
    std::uint64_t limit = info.max_bytes > 0 ? info.max_bytes : tools::http_max_package_bytes;
    char error[CURL_ERROR_SIZE] = {};
};

namespace {

// Returning a count other than the bytes offered makes libcurl end the transfer with a write
// error, which is how the limits below take effect.
size_t onData(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<HttpWorker::Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->file) {
        // Counts what really arrives, since a server may announce no length. With a limit of 1000
        // and 900 received, 100 more bytes pass and 101 end the transfer.
        if (transfer->received + bytes > transfer->limit) {
            transfer->tooLarge = true;
            return 0;
        }
        transfer->received += bytes;
        if (!transfer->file->write(data, bytes)) {
            transfer->writeFailed = true;
            return 0;
        }
        return bytes;
    }
    if (transfer->body->size() + bytes > tools::http_max_text_bytes) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->body->insert(transfer->body->end(), data, data + bytes);
    return bytes;
}

} // namespace

HttpWorker::~HttpWorker()
{
    stop();
}

HttpWorker& HttpWorker::instance()
{
    static HttpWorker worker;
    return worker;
}

bool HttpWorker::start()
{
    // The worker cannot join itself, and control_ may be held by a stop() that is waiting for this
    // very thread.
    if (tOnWorker)
        return false;
    std::lock_guard control(control_);
    {
        // Released again before the join below, because the old worker needs mutex_ to see that it
        // should end.
        std::lock_guard lock(mutex_);
        if (running_)
            return true;
    }
    // A worker that stopped itself from a completion is still to be joined.
    if (thread_.joinable())
        thread_.join();
    CURLM* multi = curl_multi_init();
    if (!multi)
        return false;
    // The new thread's first step in its loop takes this lock, so it sees running_ already set.
    // The old thread is joined by now and cannot mistake the new flag for its own.
    std::lock_guard lock(mutex_);
    multi_ = multi;
    running_ = true;
    thread_ = std::thread(&HttpWorker::run, this, multi);
    return true;
}

void HttpWorker::stop()
{
    // Declared ahead of the locks so that the dropped transfers are destroyed after both are
    // released.
    std::deque<std::unique_ptr<Transfer>> dropped;
    auto halt = [&] {
        std::lock_guard lock(mutex_);
        running_ = false;
        if (multi_)
            curl_multi_wakeup(multi_);
        // Cleared under the same lock as running_, so submit() cannot wake a multi handle that the
        // worker is about to clean up.
        multi_ = nullptr;
        dropped.swap(queued_);
    };
    if (tOnWorker) {
        // Called from a completion: the loop ends after it returns.
        halt();
        return;
    }
    std::lock_guard control(control_);
    halt();
    if (thread_.joinable())
        thread_.join();
}

int HttpWorker::submit(unsigned id, const tools::http_info& info)
{
    if (!isRunnable(info))
        return tools::http_send_bad_request;
    // Built before the lock is taken, to keep the copying of the request out of it.
    auto transfer = std::make_unique<Transfer>(id, info);
    std::lock_guard lock(mutex_);
    if (!running_)
        return tools::http_send_not_running;
    queued_.push_back(std::move(transfer));
    curl_multi_wakeup(multi_);
    return 0;
}

void HttpWorker::run(CURLM* multi)
{
    tOnWorker = true;
    setThreadName("netpull");
    std::vector<std::unique_ptr<Transfer>> active;
    for (;;) {
        std::deque<std::unique_ptr<Transfer>> incoming;
        {
            std::lock_guard lock(mutex_);
            if (!running_)
                break;
            // Taking the whole queue in one swap keeps the lock short; libcurl and the completions
            // run without it.
            incoming.swap(queued_);
        }
        for (auto& transfer : incoming)
            adopt(multi, std::move(transfer), active);

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            auto it = std::find_if(active.begin(), active.end(),
                [&](const std::unique_ptr<Transfer>& t) { return t->easy == msg->easy_handle; });
            if (it == active.end())
                continue;
            std::unique_ptr<Transfer> done = std::move(*it);
            active.erase(it);
            // Read before the handle is removed, because removal makes msg invalid.
            const CURLcode result = msg->data.result;
            curl_multi_remove_handle(multi, done->easy);
            finish(*done, result);
        }
        // Returns early on socket activity or a wakeup. A wakeup sent before the call still
        // counts, so a request queued since the swap does not wait out the second.
        curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
    // Cancelled: unfinished downloads remove their temporary files.
    for (auto& transfer : active)
        curl_multi_remove_handle(multi, transfer->easy);
    active.clear();
    curl_multi_cleanup(multi);
}

// A transfer that fails here is finished at once and destroyed on return, without entering the
// active list.
void HttpWorker::adopt(CURLM* multi, std::unique_ptr<Transfer> transfer, std::vector<std::unique_ptr<Transfer>>& active)
{
    Transfer& t = *transfer;
    if (t.info.kind == tools::http_kind_download) {
        t.file = std::make_unique<DownloadFile>(t.info.file);
        if (!t.file->open()) {
            t.openFailed = true;
            // The code passed is not used as the result: outcomeOf() looks at openFailed first.
            finish(t, CURLE_OK);
            return;
        }
    }
    t.easy = curl_easy_init();
    if (!t.easy) {
        finish(t, CURLE_OUT_OF_MEMORY);
        return;
    }
    CURL* e = t.easy;
    applyCommonOptions(e, t.info.urls.front(),
        t.info.kind == tools::http_kind_download ? kDownloadTimeoutSeconds : kTextTimeoutSeconds);
    if (t.file)
        // A length announced past the limit ends the transfer before its body.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.limit));
    // Must follow applyCommonOptions(), as the time limit set last is the one libcurl uses.
    if (t.info.timeout_ms > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t.info.timeout_ms);
    if (!t.info.ca_file.empty())
        curl_easy_setopt(e, CURLOPT_CAINFO, t.info.ca_file.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
        finish(t, CURLE_FAILED_INIT);
        return;
    }
    active.push_back(std::move(transfer));
}

void HttpWorker::applyCommonOptions(CURL* e, const std::string& url, long timeoutSeconds)
{
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, which would be unsafe in a process with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure request is never redirected to plain HTTP.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, startsWithNoCase(url, "https://") ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(e, CURLOPT_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(e, CURLOPT_NOPROXY, noProxyList().c_str());
    curl_easy_setopt(e, CURLOPT_USERAGENT, "vantiro-netpull");
}

int HttpWorker::statusOf(CURL* easy, int curlResult, const char* error, std::string& message)
{
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    // A transport failure outranks the HTTP code, so a 200 whose body broke off is still an error.
    // A timeout, CURLE_OPERATION_TIMEDOUT (28), gives http_status_transport + 28.
    if (curlResult != CURLE_OK) {
        message = error[0] != '\0' ? error : curl_easy_strerror(static_cast<CURLcode>(curlResult));
        return tools::http_status_transport + curlResult;
    }
    return replyStatus(code, message);
}

int HttpWorker::replyStatus(long code, std::string& message)
{
    // A status outside 100 to 599, or an informational one as the final
    // reply, is no answer a server may give: reported as a bad reply, never
    // passed on where it could read as one of this library's own statuses
    // (3 a file error, 105 success, 1000 and up a transport failure).
    if (code < 200 || code >= 300) {
        // 404 is passed on as 404 and an unfollowed 304 as 304, while 0, 101 or 700 become the bad
        // reply status.
        message = "HTTP status " + std::to_string(code);
        return code >= 300 && code <= 599 ? static_cast<int>(code)
                                          : tools::http_status_transport + CURLE_WEIRD_SERVER_REPLY;
    }
    return tools::http_status_ok;
}

// The order matters: the first two cases have no easy handle for statusOf() to ask, and the flags
// give a closer reason than libcurl's write error.
int HttpWorker::outcomeOf(Transfer& t, int curlResult, std::string& message)
{
    if (t.openFailed) {
        message = "cannot create a file beside " + t.info.file;
        return tools::http_status_file_error;
    }
    if (!t.easy) {
        message = curl_easy_strerror(static_cast<CURLcode>(curlResult));
        return tools::http_status_transport + curlResult;
    }
    if (t.tooLarge || (t.file && curlResult == CURLE_FILESIZE_EXCEEDED)) {
        message = t.file ? "the download is larger than " + std::to_string(t.limit) + " bytes"
                         : std::string("reply text too large");
        return tools::http_status_too_large;
    }
    if (t.writeFailed) {
        message = "cannot write beside " + t.info.file;
        return tools::http_status_file_error;
    }
    const int status = statusOf(t.easy, curlResult, t.error, message);
    // Only a 2xx reply received in full is committed, so an error page does not replace the target
    // file.
    if (status == tools::http_status_ok && t.file && !t.file->commit()) {
        message = "cannot put the download in place at " + t.info.file;
        return tools::http_status_file_error;
    }
    return status;
}

void HttpWorker::finish(Transfer& t, int curlResult)
{
    std::string message;
    const int status = outcomeOf(t, curlResult, message);
    if (t.file)
        t.file->discard();

    tools::http_body body;
    // The text of an error reply such as a 404 goes along too; one cut off at the limit does not.
    if (t.info.kind == tools::http_kind_text && !t.tooLarge && !t.body->empty())
        body = t.body;
    {
        // No completion starts once the worker is stopped. The lock is gone before the callback,
        // which may therefore call submit() or stop().
        std::lock_guard lock(mutex_);
        if (!running_)
            return;
    }
    if (!t.info.callback)
        return;
    try {
        t.info.callback(tools::http_result {status, t.id, nullptr, std::make_shared<std::string>(message)}, body);
    } catch (...) {
        // A throwing completion must not end the worker for every other request.
    }
}

} // namespace ov::http
