#pragma once

#include "platform/netpull/HttpTools.h"

#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <curl/curl.h>

namespace ov::http {

// Runs every request of the process on one thread ("netpull") that drives a
// libcurl multi handle. Requests are handed over through a queue; completions
// are called on the worker thread, never while a lock is held.
class HttpWorker {
public:
    HttpWorker() = default;
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    static HttpWorker& instance();

    bool start();
    void stop();
    // 0 when queued; otherwise one of the http_send_* results.
    int submit(unsigned id, const tools::http_info& info);

    struct Transfer;

    // The options every transfer runs with: TLS verification, protocol and
    // redirect limits, time limits. Body handling is up to the caller.
    static void applyCommonOptions(CURL* easy, const std::string& url, long timeoutSeconds);
    // Maps a finished transfer to a completion status; `message` says why it failed.
    static int statusOf(CURL* easy, int curlResult, const char* error, std::string& message);
    // The completion status for a final reply's HTTP status code.
    static int replyStatus(long code, std::string& message);

private:
    void run(CURLM* multi);
    void adopt(CURLM* multi, std::unique_ptr<Transfer> transfer, std::vector<std::unique_ptr<Transfer>>& active);
    void finish(Transfer& transfer, int curlResult);
    static int outcomeOf(Transfer& transfer, int curlResult, std::string& message);

    std::mutex control_; // serialises start() and stop()
    std::mutex mutex_; // guards the queue, running_ and multi_
    std::deque<std::unique_ptr<Transfer>> queued_;
    bool running_ = false;
    CURLM* multi_ = nullptr;
    std::thread thread_;
};

} // namespace ov::http
