/*
 * Offers two ways to run an HTTP request. http_send() numbers a request and queues it on the
 * shared HttpWorker, which client::start() and client::stop() control. http_request() instead
 * performs a JSON POST with its own curl handle on the calling thread, borrowing only the worker's
 * static helpers for common options and status mapping. Both start paths go through
 * tools::start(), so libcurl's global setup runs once however many threads arrive together.
 */
#include "platform/netpull/HttpTools.h"
#include "platform/netpull/HttpWorker.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <curl/curl.h>

namespace ov::http::tools {

int start()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return 0;
}

int http_send(unsigned& id, const http_info& info)
{
    static std::atomic<unsigned> next {1};
    // The number is used up even when submit() refuses the request, so numbers can have gaps; `id`
    // is then left unchanged.
    const unsigned number = next.fetch_add(1);
    const int result = HttpWorker::instance().submit(number, info);
    if (result == 0)
        id = number;
    return result;
}

} // namespace ov::http::tools

namespace ov::http::client {

int start()
{
    tools::start();
    HttpWorker::instance().start();
    return 0;
}

void stop()
{
    HttpWorker::instance().stop();
}

} // namespace ov::http::client

namespace ov::http::client {

namespace {

size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* reply = static_cast<std::vector<char>*>(user);
    const size_t bytes = size * count;
    // Returning fewer bytes than were offered makes libcurl abort the transfer. A reply of exactly
    // 16 MiB still passes.
    if (reply->size() + bytes > tools::http_max_text_bytes)
        return 0;
    reply->insert(reply->end(), data, data + bytes);
    return bytes;
}

constexpr long kRequestTimeoutSeconds = 120;

} // namespace

int http_request(const std::string& url, const std::string& body, const tools::http_callback& callback, void* user,
    const char* proxy, long timeout_ms, int retries)
{
    tools::start();
    int status = tools::http_send_bad_request;
    std::string message = "not an http or https address";
    auto reply = std::make_shared<std::vector<char>>();
    // The prefix match is case-sensitive; any other address skips the loop and reports
    // http_send_bad_request.
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    // With `retries` at 2 there are at most three attempts; a negative value still gives one.
    for (int attempt = 0; web && attempt <= std::max(retries, 0); ++attempt) {
        CURL* easy = curl_easy_init();
        if (!easy) {
            status = tools::http_status_transport + CURLE_OUT_OF_MEMORY;
            break;
        }
        char error[CURL_ERROR_SIZE] = {};
        // Drops what a failed attempt had already received, so bodies of two attempts never run
        // together.
        reply->clear();
        HttpWorker::applyCommonOptions(easy, url, kRequestTimeoutSeconds);
        // Set after the common options so that the caller's limit replaces theirs. It applies to
        // each attempt anew.
        if (timeout_ms > 0)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeout_ms);
        if (proxy && *proxy)
            curl_easy_setopt(easy, CURLOPT_PROXY, proxy);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl keeps only the pointer, so `body` must stay unchanged until the transfer ends;
        // the explicit size lets it contain zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, reply.get());
        const CURLcode result = curl_easy_perform(easy);
        status = HttpWorker::statusOf(easy, result, error, message);
        // The header list must outlive the transfer, hence its release only here.
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
        // Only a failure to reach the server is worth another try.
        if (status < tools::http_status_transport)
            break;
    }
    if (status == tools::http_status_ok)
        message.clear();
    if (callback) {
        tools::http_body replyBody = reply->empty() ? nullptr : reply;
        callback(tools::http_result {status, 0u, user, std::make_shared<std::string>(message)}, replyBody);
    }
    return status;
}

} // namespace ov::http::client
