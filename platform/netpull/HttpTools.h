#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace ov::http::tools {

// Outcome of a request: status, request number, the caller's pointer (null for
// http_send) and a short text saying what went wrong (empty on success).
using http_result = std::tuple<int, unsigned, void*, std::shared_ptr<std::string>>;
// Reply body of a kind-1 request; null for downloads and when nothing arrived.
using http_body = std::shared_ptr<std::vector<char>>;
using http_callback = std::function<void(http_result, http_body)>;

enum http_kind : int {
    http_kind_text = 1, // GET; the reply body goes to the completion
    http_kind_download = 2, // GET into the target file
};

// Completion statuses. 0 and 105 mean success (this library only ever reports
// 0); a final reply outside 2xx is reported with its own HTTP status code;
// a transport failure as http_status_transport + the libcurl error code.
constexpr int http_status_ok = 0;
constexpr int http_status_ok_cached = 105;
constexpr int http_status_file_error = 3; // the target file could not be written or put in place
constexpr int http_status_too_large = 4; // a reply text or file larger than its kind allows
constexpr int http_status_transport = 1000;

// Results of http_send other than 0.
constexpr int http_send_not_running = 1; // ov::http::client::start() was not called or stop() was
constexpr int http_send_bad_request = 2; // the record is not one this library can run

constexpr std::size_t http_max_text_bytes = 16u << 20;

// The largest file a kind-2 request accepts, by what it fetches; a reply
// past it ends with http_status_too_large and leaves nothing behind.
// A whole library (the effect catalogue package, the live-sound package).
constexpr std::uint64_t http_max_catalogue_bytes = 512ull << 20;
// One effect package or one sound: the default of a download. (Program
// updates come through the updater's own download, with its own limit.)
constexpr std::uint64_t http_max_package_bytes = 64ull << 20;

struct http_info {
    int first = 1; // record layout mark; only 1 is accepted
    int kind = http_kind_text;
    std::vector<std::string> urls; // the first entry is fetched (http or https only)
    http_callback callback; // called once on the library's thread, unless the client is stopped first
    std::string folder; // working folder named by the caller; nothing is written there
    std::string file; // kind 2: absolute UTF-8 path where the file stands after success
    long timeout_ms = 0; // bounds the whole request when above 0; else the library's own limit
    std::string ca_file; // the authorities a secure peer must chain to; empty: the system's
    std::uint64_t max_bytes = 0; // kind 2: the largest file accepted; 0: http_max_package_bytes
};

// Prepares the transfer library; safe to call more than once. Returns 0.
int start();

// Starts the request asynchronously and returns at once; 0 means started, and
// `id` then holds its number (unique for the life of the process).
int http_send(unsigned& id, const http_info& info);

} // namespace ov::http::tools

namespace ov::http::client {

// Starts the worker thread "netpull"; returns 0 (also when already running).
int start();
// Cancels every request still in flight and ends the worker. No completion is
// called once stop() has returned; an unfinished download leaves nothing behind.
void stop();

// Posts `body` to `url` on the calling thread and returns when done (the worker
// is not involved, so this works whether or not start() was called). The
// completion, when set, is called on the calling thread with the status and
// the reply body. `proxy` may be null; `timeout_ms` bounds the whole exchange
// (0: the library's own limit); a transport failure is tried again up to
// `retries` times. Returns the same status as the completion gets.
int http_request(const std::string& url, const std::string& body, const tools::http_callback& callback, void* user,
    const char* proxy, long timeout_ms, int retries);

} // namespace ov::http::client
