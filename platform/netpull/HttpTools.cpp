#include "HttpTools.h"
#include "HttpWorker.h"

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
