/*
 * Drives the request library end to end against servers on the loopback interface: one with plain
 * HTTP routes, one with a self-signed certificate and one that sends raw bytes. The fixture starts
 * the library and its client before a test and stops the client afterwards. Most tests send a
 * record through run(), which blocks on a promise that the completion fulfils from the library's
 * thread, then compare the outcome with what stands on disk in a temporary data home. Others call
 * http_send or the blocking http_request directly. A test that stops the client has to start it
 * again before it can send more.
 */
#include "platform/netpull/HttpTools.h"
#include "tests/platform/netpull/LoopbackHttpServer.h"
#include "tests/platform/netpull/LoopbackTlsServer.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>
#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <thread>
#include <pthread.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ov::http::tools;

namespace {

// What one completion delivered, copied out of its arguments. The defaults describe a completion
// that never came, so a timeout in run() cannot pass for a reply.
struct Outcome {
    bool arrived = false;
    int status = -1;
    unsigned id = 0;
    // Tells a null body from an empty one; both leave `body` empty.
    bool bodyPresent = false;
    std::string body;
    std::string message;
    std::string threadName;
};

// Makes content in which a lost or shifted piece shows. i * 131 alone repeats every 256 bytes; i /
// 977 moves the sequence on by one at each 977th byte. Byte 977 is thus 244 where the plain
// sequence gives 243.
std::string bytePattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
    return bytes;
}

// Sorted, because directory_iterator promises no order. With the error_code overload a folder that
// is missing reads as empty instead of throwing, so an empty result does not prove that the folder
// exists.
std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Covers both success codes, so a failure test cannot take a cached reply for a failure.
bool isSuccess(int status)
{
    return status == http_status_ok || status == http_status_ok_cached;
}

class NetpullTest : public ::testing::Test {
protected:
    // A fatal failure in either start makes gtest skip the test body; TearDown still runs.
    void SetUp() override
    {
        ASSERT_EQ(start(), 0);
        ASSERT_EQ(ov::http::client::start(), 0);
        server.route("/home/version/2", {200, "4.2.0", {}, false});
        server.route("/moved", {302, "", "/home/version/2", false});
        // Points at itself, so a client that follows it runs into its redirect limit.
        server.route("/loop", {302, "", "/loop", false});
        server.route("/broken", {500, "oops", {}, false});
        // The last flag holds the reply open: the text goes out but the body never ends. The stop
        // test and the stalling direct request depend on it.
        server.route("/hold", {200, "partial", {}, true});
        // Neither folder is created here. Tests that need an older copy create configDir
        // themselves; the others rely on the download to make its target's folder.
        cacheDir = env.dataHome() + "/vantiro/cache";
        configDir = env.dataHome() + "/vantiro/config";
    }
    // Runs while the server and the temporary folders still exist, since gtest destroys the
    // fixture only afterwards.
    void TearDown() override { ov::http::client::stop(); }

    // A minimal record that http_send takes. `first` has to be 1: the refusal test sets it to 2
    // and gets a bad request.
    http_info textRequest(const std::string& url)
    {
        http_info info;
        info.first = 1;
        info.kind = http_kind_text;
        info.urls = {url};
        return info;
    }
    // `file` is the absolute path of the target, not a name inside `folder`. `folder` is the
    // cache, which a finished download has to leave empty.
    http_info downloadRequest(const std::string& url, const std::string& file)
    {
        http_info info = textRequest(url);
        info.kind = http_kind_download;
        info.folder = cacheDir;
        info.file = file;
        return info;
    }

    // Sends one request and waits for its completion.
    Outcome run(http_info info)
    {
        // Shared, because the callback can outlive this call: after a timeout run() returns while
        // the library may still hold the lambda and fulfil the promise later.
        auto done = std::make_shared<std::promise<Outcome>>();
        info.callback = [done](http_result result, http_body body) {
            Outcome o;
            o.arrived = true;
            // The result is a tuple: status at 0, the request's number at 1 and a message at 3
            // that may be null.
            o.status = std::get<0>(result);
            o.id = std::get<1>(result);
            o.message = std::get<3>(result) ? *std::get<3>(result) : "";
            o.bodyPresent = body != nullptr;
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            o.threadName = name;
            // Copied, so that the test can read the bytes after the callback has returned.
            if (body)
                o.body.assign(body->begin(), body->end());
            // A promise takes one value, so a second completion of the same request would throw
            // std::future_error here.
            done->set_value(o);
        };
        unsigned id = 0;
        EXPECT_EQ(http_send(id, info), 0);
        auto future = done->get_future();
        if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "no completion for " << info.urls.front();
            return {};
        }
        Outcome outcome = future.get();
        // The number http_send gave out has to be the one the completion carries.
        EXPECT_EQ(outcome.id, id);
        return outcome;
    }

    // Members are destroyed in reverse order, so the server goes before the temporary folders.
    TempXdgEnv env;
    LoopbackHttpServer server;
    std::string cacheDir;
    std::string configDir;
};

TEST_F(NetpullTest, TextRequestHandsTheReplyBodyToTheCompletion)
{
    // /moved answers 302 to the first path. The same status and text for both show that redirects
    // are followed and only the final reply is reported.
    for (const char* path : {"/home/version/2", "/moved"}) {
        const Outcome outcome = run(textRequest(server.url(path)));
        EXPECT_EQ(outcome.status, http_status_ok) << path << ": " << outcome.message;
        EXPECT_TRUE(outcome.bodyPresent) << path;
        EXPECT_EQ(outcome.body, "4.2.0") << path;
        // Shows that the completion ran on the library's thread and not on the one that sent the
        // request.
        EXPECT_EQ(outcome.threadName, "netpull") << path;
    }
}

TEST_F(NetpullTest, DownloadStandsByteExactAtTheTargetWithNothingBeside)
{
    // 716817 bytes, an odd number, so the last piece is a short one for a buffer of any even size.
    const std::string package = bytePattern(700 * 1024 + 17);
    server.route("/static/config/LiveEffect.zip", {200, package, {}, false});
    const std::string target = configDir + "/Gestures/LiveEffect.zip";

    const Outcome outcome = run(downloadRequest(server.url("/static/config/LiveEffect.zip"), target));

    EXPECT_EQ(outcome.status, http_status_ok) << outcome.message;
    EXPECT_FALSE(outcome.bodyPresent);
    // Compared inside EXPECT_TRUE, so a mismatch does not print both packages in full.
    EXPECT_TRUE(readWholeFile(target) == package);
    // Together with the next check this shows that no temporary file stays behind, neither beside
    // the target nor in the cache.
    EXPECT_EQ(folderEntries(configDir + "/Gestures"), std::vector<std::string> {"LiveEffect.zip"});
    EXPECT_TRUE(folderEntries(cacheDir).empty());
}

TEST_F(NetpullTest, DownloadReplacesAnOlderCopy)
{
    server.route("/new.zip", {200, "new package", {}, false});
    fs::create_directories(configDir);
    const std::string target = configDir + "/VideoEffect.zip";
    // The old copy has 27 bytes and the new one 11, so writing over it without cutting it short
    // would leave an old tail behind.
    writeWholeFile(target, "old package that was longer");

    EXPECT_EQ(run(downloadRequest(server.url("/new.zip"), target)).status, http_status_ok);
    EXPECT_EQ(readWholeFile(target), "new package");
}

TEST_F(NetpullTest, FailuresReachTheCompletionAndLeaveTheTargetAlone)
{
    const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/x";
    // Speaks TLS to the plain HTTP port, so the handshake fails. The case accepts any failure, as
    // it does not pin down which curl code comes back.
    const std::string plainAsTls = "https://127.0.0.1:" + std::to_string(server.port()) + "/home/version/2";
    // HTTP errors come back as their own status. Transport failures are http_status_transport plus
    // curl's code, so a refused connection is the base plus 7.
    const struct {
        const char* name;
        std::string url;
        int expected; // -1: any failure
    } cases[] = {
        {"missing", server.url("/static/config/none.zip"), 404},
        {"server error", server.url("/broken"), 500},
        {"refused", refused, http_status_transport + CURLE_COULDNT_CONNECT},
        {"redirect loop", server.url("/loop"), http_status_transport + CURLE_TOO_MANY_REDIRECTS},
        {"no TLS on the other side", plainAsTls, -1},
    };
    fs::create_directories(configDir);
    const std::string target = configDir + "/VideoEffect.zip";
    writeWholeFile(target, "the copy we already had");

    for (const auto& c : cases) {
        // Both kinds run against the same older copy. A text request has no business with the
        // target, and a failed download must neither replace it nor leave a partial file next to
        // it.
        for (int kind : {http_kind_text, http_kind_download}) {
            const Outcome outcome = run(kind == http_kind_text ? textRequest(c.url) : downloadRequest(c.url, target));
            EXPECT_TRUE(outcome.arrived) << c.name;
            EXPECT_FALSE(isSuccess(outcome.status)) << c.name << " kind " << kind;
            if (c.expected != -1) {
                EXPECT_EQ(outcome.status, c.expected) << c.name << " kind " << kind;
            }
            EXPECT_FALSE(outcome.message.empty()) << c.name;
            EXPECT_EQ(readWholeFile(target), "the copy we already had") << c.name;
            EXPECT_EQ(folderEntries(configDir), std::vector<std::string> {"VideoEffect.zip"}) << c.name;
        }
    }
}

// The two replies lie on either side of the limit: one byte over is refused and its body withheld,
// while exactly http_max_text_bytes arrives whole. The limit is therefore inclusive.
TEST_F(NetpullTest, OversizedReplyTextIsAFailureWithoutABody)
{
    server.route("/huge", {200, std::string(http_max_text_bytes + 1, 'x'), {}, false});
    server.route("/largest", {200, std::string(http_max_text_bytes, 'y'), {}, false});

    const Outcome huge = run(textRequest(server.url("/huge")));
    EXPECT_EQ(huge.status, http_status_too_large);
    EXPECT_FALSE(huge.bodyPresent);

    const Outcome largest = run(textRequest(server.url("/largest")));
    EXPECT_EQ(largest.status, http_status_ok);
    EXPECT_EQ(largest.body.size(), http_max_text_bytes);
}

// A server that never ends its body, or announces more than the kind of
// download may bring, is cut off at the kind's limit: an error, nothing on
// disk, an older copy kept.
TEST_F(NetpullTest, DownloadsStopAtTheirKindsLimitWithAnError)
{
    // 1 MiB: the announced reply has 1048577 bytes and fails, the exact one has 1048576 and
    // passes.
    constexpr std::uint64_t limit = 1u << 20;
    server.routeEndless("/endless.zip");
    server.route("/announced.zip", {200, std::string(limit + 1, 'a'), {}, false});
    server.route("/exact.zip", {200, std::string(limit, 'e'), {}, false});
    fs::create_directories(configDir);
    const std::string target = configDir + "/VideoEffect.zip";
    const struct {
        const char* path;
        std::uint64_t maxBytes;
        int status;
    } cases[] = {
        {"/endless.zip", limit, http_status_too_large},
        {"/endless.zip", 0, http_status_too_large}, // the default: one package's limit
        {"/announced.zip", limit, http_status_too_large},
        {"/exact.zip", limit, http_status_ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Written anew for each case, so that a download which succeeds cannot change what a later
        // case finds.
        writeWholeFile(target, "the copy we already had");
        http_info info = downloadRequest(server.url(c.path), target);
        info.max_bytes = c.maxBytes;
        const Outcome outcome = run(info);
        EXPECT_EQ(outcome.status, c.status) << outcome.message;
        EXPECT_EQ(folderEntries(configDir), std::vector<std::string> {"VideoEffect.zip"});
        if (c.status == http_status_ok) {
            EXPECT_EQ(fs::file_size(target), limit);
        } else {
            EXPECT_EQ(readWholeFile(target), "the copy we already had");
            EXPECT_NE(outcome.message.find("larger than"), std::string::npos) << outcome.message;
        }
    }
    // The 64 MiB on top leave room for bytes the server has already handed to the sockets when the
    // client hangs up.
    EXPECT_LT(server.endlessBytesSent(), http_max_package_bytes + (64u << 20)) << "the endless body was cut off";
}

TEST_F(NetpullTest, SecureRequestsRefuseAnUntrustedServer)
{
    LoopbackTlsServer tls(env.root());
    // Without a running server the requests below would fail for want of a connection, not because
    // of the certificate.
    ASSERT_TRUE(tls.ready());
    fs::create_directories(configDir);
    const std::string target = configDir + "/VideoEffect.zip";

    const Outcome text = run(textRequest(tls.url("/home/version/2")));
    EXPECT_EQ(text.status, http_status_transport + CURLE_PEER_FAILED_VERIFICATION) << text.message;
    EXPECT_FALSE(text.bodyPresent);

    const Outcome download = run(downloadRequest(tls.url("/static/config/VideoEffect.zip"), target));
    EXPECT_EQ(download.status, http_status_transport + CURLE_PEER_FAILED_VERIFICATION) << download.message;
    // No older copy was written here, so the folder has to stay empty: no target and no partial
    // file.
    EXPECT_TRUE(folderEntries(configDir).empty());
}

// http_send checks a record before it takes it on. A refusal shows in the return value alone: the
// id stays as it was and the callback is not called.
TEST_F(NetpullTest, SendRefusesRecordsItCannotRun)
{
    const std::string url = server.url("/home/version/2");
    const struct {
        const char* name;
        http_info info;
    } cases[] = {
        {"first word not 1",
            [&] {
                // Each of these starts from a good record and spoils one field, so the refusal can
                // only come from that field.
                auto i = textRequest(url);
                i.first = 2;
                return i;
            }()},
        {"unknown kind",
            [&] {
                auto i = textRequest(url);
                i.kind = 3;
                return i;
            }()},
        {"no URL",
            [&] {
                auto i = textRequest(url);
                i.urls.clear();
                return i;
            }()},
        {"file scheme", textRequest("file:///etc/passwd")},
        {"ftp scheme", textRequest("ftp://127.0.0.1/x")},
        {"download without target", downloadRequest(url, "")},
        {"relative target", downloadRequest(url, "vantiro/config/x.zip")},
        {"target is a folder", downloadRequest(url, configDir + "/")},
    };
    // Atomic, because completions run on the library's thread while the test reads the count.
    std::atomic<int> calls {0};
    for (const auto& c : cases) {
        http_info info = c.info;
        info.callback = [&calls](http_result, http_body) { ++calls; };
        // A marker value that shows whether a refused send wrote to the id.
        unsigned id = 12345;
        EXPECT_EQ(http_send(id, info), http_send_bad_request) << c.name;
        EXPECT_EQ(id, 12345u) << c.name;
    }
    // A good request afterwards completes; none of the refused ones ever did.
    EXPECT_EQ(run(textRequest(url)).status, http_status_ok);
    EXPECT_EQ(calls.load(), 0);
}

TEST_F(NetpullTest, SendWithoutARunningClientIsRefused)
{
    ov::http::client::stop();
    unsigned id = 0;
    EXPECT_EQ(http_send(id, textRequest(server.url("/home/version/2"))), http_send_not_running);
    // Stopping is not final: the client can be started again in the same process.
    ASSERT_EQ(ov::http::client::start(), 0);
    EXPECT_EQ(run(textRequest(server.url("/home/version/2"))).status, http_status_ok);
}

TEST_F(NetpullTest, EveryRequestGetsItsOwnNumberAndCompletion)
{
    constexpr int count = 24;
    std::mutex mutex;
    // A multiset, because a set would swallow a second completion with the same number.
    std::multiset<unsigned> completed;
    std::promise<void> allDone;
    std::set<unsigned> sent;
    for (int i = 0; i < count; ++i) {
        // With 24 requests the remainders give eight downloads, eight good texts and eight 404s.
        // Each download has its own target, from 0.zip to 21.zip.
        http_info info = i % 3 == 0
            ? downloadRequest(server.url("/home/version/2"), configDir + "/many/" + std::to_string(i) + ".zip")
            : textRequest(server.url(i % 3 == 1 ? "/home/version/2" : "/missing"));
        info.callback = [&](http_result result, http_body) {
            // The callbacks use the test's locals by reference, so the test has to wait for all of
            // them before it returns.
            std::lock_guard lock(mutex);
            completed.insert(std::get<1>(result));
            // Equality holds once, at the 24th completion. One more would make the size 25 and not
            // fulfil the promise twice; the size check at the end would show it.
            if (completed.size() == count)
                allDone.set_value();
        };
        unsigned id = 0;
        ASSERT_EQ(http_send(id, info), 0);
        sent.insert(id);
    }
    EXPECT_EQ(sent.size(), static_cast<std::size_t>(count));
    ASSERT_EQ(allDone.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    // Still needed after the wait, as a surplus completion could be inserting at this moment.
    std::lock_guard lock(mutex);
    EXPECT_EQ(std::set<unsigned>(completed.begin(), completed.end()), sent);
    EXPECT_EQ(completed.size(), sent.size());
}

TEST_F(NetpullTest, StopCancelsRequestsInFlightAndLeavesNoPartialFiles)
{
    fs::create_directories(configDir);
    const std::string target = configDir + "/LiveEffect.zip";
    writeWholeFile(target, "previous");
    std::atomic<int> calls {0};
    auto counting = [&calls](http_info info) {
        info.callback = [&calls](http_result, http_body) { ++calls; };
        return info;
    };
    unsigned textId = 0;
    unsigned downloadId = 0;
    ASSERT_EQ(http_send(textId, counting(textRequest(server.url("/hold")))), 0);
    ASSERT_EQ(http_send(downloadId, counting(downloadRequest(server.url("/hold"), target))), 0);
    // Waits until the server holds both requests. Without it stop() might find them not yet sent,
    // and the test would not cover transfers under way.
    ASSERT_TRUE(server.waitHeld(2));

    ov::http::client::stop();

    // Cancelled requests get no completion, not even one with an error. The same check at the end
    // of the test rules out a late one after the restart.
    EXPECT_EQ(calls.load(), 0);
    EXPECT_EQ(readWholeFile(target), "previous");
    EXPECT_EQ(folderEntries(configDir), std::vector<std::string> {"LiveEffect.zip"});

    // The client starts again and works as before.
    ASSERT_EQ(ov::http::client::start(), 0);
    EXPECT_EQ(run(textRequest(server.url("/home/version/2"))).status, http_status_ok);
    EXPECT_EQ(calls.load(), 0);
}

// http_request blocks, calls the completion on the caller's own thread and returns the same status
// it passed to it. A URL that is not http or https still reaches the completion, unlike with
// http_send.
TEST_F(NetpullTest, DirectRequestPostsTheBodyAndReturnsWhenDone)
{
    const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::closedPort()) + "/x";
    const struct {
        const char* name;
        std::string url;
        // Decides the stalling case: after one second the transfer ends as timed out, and the part
        // of the body that had come is still handed over.
        long timeoutMs;
        int expected;
        const char* reply;
    } cases[] = {
        {"accepted", server.url("/home/version/2"), 1000, http_status_ok, "4.2.0"},
        {"missing", server.url("/ovelacamera_x/ovelacamera_x/1"), 1000, 404, "not here"},
        {"refused", refused, 1000, http_status_transport + CURLE_COULDNT_CONNECT, ""},
        {"server stalls", server.url("/hold"), 1000, http_status_transport + CURLE_OPERATION_TIMEDOUT, "partial"},
        {"not a web address", "file:///etc/passwd", 1000, http_send_bad_request, ""},
    };
    for (const auto& c : cases) {
        // -1 means the completion was not called; likewise a default thread id equals that of no
        // running thread.
        int seen = -1;
        std::string reply;
        std::thread::id calledOn;
        auto completion = [&](http_result result, http_body body) {
            seen = std::get<0>(result);
            calledOn = std::this_thread::get_id();
            if (body)
                reply.assign(body->begin(), body->end());
        };
        const int status = ov::http::client::http_request(
            c.url, "{\"user_type\":\"start\"}", completion, nullptr, nullptr, c.timeoutMs, 0);
        EXPECT_EQ(status, c.expected) << c.name;
        EXPECT_EQ(seen, c.expected) << c.name;
        EXPECT_EQ(calledOn, std::this_thread::get_id()) << c.name;
        EXPECT_EQ(reply, c.reply) << c.name;
    }
    const std::vector<std::string> received = server.received();
    ASSERT_FALSE(received.empty());
    // Requests are recorded in order, so the front is the first case's. It shows the POST method
    // and the body unchanged.
    EXPECT_EQ(received.front(), "POST /home/version/2 {\"user_type\":\"start\"}");
}

namespace {

// Answers every connection with the same raw bytes, whatever was asked.
class RawReplyServer {
public:
    // The port is left at 0, so the system picks a free one and getsockname reads it back. The
    // socket listens before the constructor returns, so a client can connect to url() at once. The
    // thread starts last, when all it reads is set.
    explicit RawReplyServer(std::string reply)
        : reply_(std::move(reply))
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 4);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~RawReplyServer()
    {
        // Wakes a thread blocked in accept(), which then fails and ends serve(). Closing alone
        // would not wake it on Linux, and join() would hang.
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

private:
    // Serves one connection at a time until accept() fails, which the destructor brings about.
    void serve()
    {
        for (;;) {
            const int peer = accept(listener_, nullptr, nullptr);
            if (peer < 0)
                return;
            // The request ends with its body; the client sends it at once.
            std::string request;
            char buffer[4096];
            pollfd wait {peer, POLLIN, 0};
            // Reads up to the end of the JSON the test posts. Closing a socket with unread input
            // can reset the connection and lose the reply. The two-second poll keeps a silent
            // client from blocking the thread for good.
            while (request.find("start\"}") == std::string::npos && poll(&wait, 1, 2000) > 0) {
                const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, std::size_t(n));
            }
            // MSG_NOSIGNAL turns a client that has already hung up into an error return instead of
            // a SIGPIPE that would end the test program.
            send(peer, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            shutdown(peer, SHUT_WR);
            close(peer);
        }
    }

    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

} // namespace

// A status line no server may send is a bad reply, never read as one of the
// library's own statuses (3 a file error, 105 success, 1000 and up transport).
TEST_F(NetpullTest, StatusesOutsideHttpAreABadReply)
{
    // -1: a bad reply, a transport failure with curl's code (below 100).
    const struct {
        const char* reply;
        int expected;
    } cases[] = {
        {"HTTP/2 3\r\n\r\n", -1},
        {"HTTP/2 2001\r\n\r\n", -1},
        {"HTTP/2 105\r\n\r\n", -1},
        {"HTTP/1.1 2001 Odd\r\nContent-Length: 0\r\n\r\n", -1},
        {"HTTP/1.1 105 Odd\r\nContent-Length: 0\r\n\r\n", -1},
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", 404},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", http_status_ok},
    };
    for (const auto& c : cases) {
        RawReplyServer raw(c.reply);
        const int status = ov::http::client::http_request(
            raw.url(), "{\"user_type\":\"start\"}", nullptr, nullptr, nullptr, 2000, 0);
        if (c.expected == -1) {
            EXPECT_GE(status, http_status_transport) << c.reply;
            // The upper bound matters for 2001: taken as a status it would pass the check above,
            // but it lies beyond the hundred codes reserved for curl.
            EXPECT_LT(status, http_status_transport + 100) << c.reply;
        } else {
            EXPECT_EQ(status, c.expected) << c.reply;
        }
    }
}

// The completion runs on the library's thread, so stop() is called from the very thread it has to
// bring to an end. Waiting for that thread there would deadlock.
TEST_F(NetpullTest, CompletionMayStopTheClient)
{
    std::promise<int> done;
    http_info info = textRequest(server.url("/home/version/2"));
    info.callback = [&done](http_result result, http_body) {
        ov::http::client::stop();
        // Set after stop() has returned, so a ready future also proves that stop() came back.
        done.set_value(std::get<0>(result));
    };
    unsigned id = 0;
    ASSERT_EQ(http_send(id, info), 0);
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(future.get(), http_status_ok);
    EXPECT_EQ(http_send(id, textRequest(server.url("/home/version/2"))), http_send_not_running);
    ASSERT_EQ(ov::http::client::start(), 0);
    EXPECT_EQ(run(textRequest(server.url("/home/version/2"))).status, http_status_ok);
}

} // namespace
