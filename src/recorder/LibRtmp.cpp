#include "src/recorder/LibRtmp.h"

#include "platform/threads/ThreadName.h"
#include "platform/tracewell/Logger.h"
#include "src/recorder/ConnectionStopper.h"
#include "src/recorder/Record.h"
#include "src/recorder/RtmpAddress.h"
#include "src/recorder/RtmpServerReplies.h"
#include "src/recorder/TlsTunnel.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/make_shared.hpp>

#include <librtmp/log.h>
#include <librtmp/rtmp.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

static_assert(LibRtmp::kMaxUrlLength == Record::kMaxAddressLength);
static_assert(LibRtmp::kMaxUrlLength == RtmpAddress::kMaxLength);

namespace {
// Placeholder page addresses on the local machine; servers that ask get
// these.
char kSwfUrl[] = "http://127.0.0.1/vantiro/live.swf";
char kPageUrl[] = "http://127.0.0.1/vantiro/live.html";
char kSwfName[] = "swfUrl";
char kPageName[] = "pageUrl";
constexpr int kBufferMs = 300;
constexpr int kChunkStream = 4;
constexpr const char* kSource = "src\\rtmp";
// A connect that has not reached publishing by then fails.
constexpr int kConnectBoundMs = 15000;
// How long a close waits for the server to acknowledge the goodbye before
// it resets the connection (a push's own end cuts it sooner).
constexpr int kCloseBoundMs = 1000;
// What the system may hold of a push that it has not sent yet. The send
// buffer itself is left to the system, which grows it with what the path
// carries: a far path needs a whole round trip's bytes in flight (over a
// 300-ms round trip the highest rate the Live page takes, 10000 kb/s, is
// 375 KB), and a fixed buffer of 256 KB held the push below its rate there.
// What is not sent yet is bounded instead: left to grow it would be
// megabytes, tens of seconds of a push, so a server that stops reading
// would be noticed only that much later, and the push's own queue, which
// drops whole pictures when it falls behind, would never act.
constexpr int kUnsentBytes = 128 * 1024;

using Clock = std::chrono::steady_clock;

// The connect bound; tests may shorten it (never lengthen it) through
// VANTIRO_PUSH_CONNECT_MS.
int connectBoundMs()
{
    if (const char* value = std::getenv("VANTIRO_PUSH_CONNECT_MS"); value && *value) {
        char* end = nullptr;
        const long ms = std::strtol(value, &end, 10);
        if (*end == '\0' && ms > 0 && ms < kConnectBoundMs)
            return int(ms);
    }
    return kConnectBoundMs;
}

// librtmp's HTTP tunnel and its own encryption decode the server's bytes
// inside its reading, and it negotiates a SOCKS proxy itself: there the
// replies could be neither checked before librtmp reads them nor stopped.
bool directTransport(const RTMP* r)
{
    return (r->Link.protocol & (RTMP_FEATURE_HTTP | RTMP_FEATURE_ENC | RTMP_FEATURE_MFP)) == 0
        && r->Link.socksport == 0;
}

// Why an address was refused before anything was looked up or connected to,
// in a line of the log that holds nothing of the address itself.
void logRefusal(const RtmpAddress& address)
{
    const char* why = "";
    switch (address.fault) {
    case RtmpAddress::Fault::None:
        return;
    case RtmpAddress::Fault::BlankBeforePath:
        why = "it holds a blank or a control character in front of its path, where librtmp would read another "
              "server than the one written";
        break;
    case RtmpAddress::Fault::Login:
        why = "it carries a login (a user name, maybe a password, before an '@' in front of the host), which the "
              "push does not give";
        break;
    case RtmpAddress::Fault::PortNotWhole:
        why = "its port is not a number from 1 to 65535 alone";
        break;
    case RtmpAddress::Fault::Ipv6:
        why = "it names an IPv6 address, which the push does not support (IPv4 addresses and host names only)";
        break;
    case RtmpAddress::Fault::TooLong:
        OV_LOG(ov::logger::kFailure, kSource, __LINE__,
            "push address refused: it is " << address.text.size() << " bytes long, longer than the "
                                           << RtmpAddress::kMaxLength << " taken");
        return;
    }
    OV_LOG(ov::logger::kFailure, kSource, __LINE__,
        "push address refused: " << why << "; nothing was looked up or connected to");
}

// librtmp writes its own messages to the terminal ("handshake failed" after
// a Stop the user chose, say); they go into our log at debug level, where
// the lines that matter to the user are already written in our words.
void rtmpToLog(int level, const char* format, va_list args)
{
    if (level > RTMP_LOGWARNING
        || !ov::logger::is_log4plus_level_enabled(ov::logger::root_logger(), ov::logger::kDebug))
        return;
    char text[1024];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    if (n <= 0)
        return;
    std::string line = "librtmp: " + std::string(text);
    while (line.back() == '\n' || line.back() == '\r')
        line.pop_back();
    ov::logger::do_log4plus_forced_log(ov::logger::root_logger(), ov::logger::kDebug, line + '\n', kSource, 0);
}

// A look-up of the server's name, on a thread of its own: a name server
// that never answers would hold the connect for as long as the system's
// resolver waits (tens of seconds), past the connect's bound, past Stop push
// and past the end of the program, and every push started after it would
// wait behind it. The connect waits for the answer beside its stop and its
// bound; once it no longer waits, the answer is dropped when it comes.
struct NameLookUp {
    std::mutex lock;
    bool found = false;
    sockaddr_in address {};
    const int ready = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); // readable once answered

    ~NameLookUp()
    {
        if (ready >= 0)
            ::close(ready);
    }

    static std::shared_ptr<NameLookUp> start(const std::string& host)
    {
        auto lookUp = std::make_shared<NameLookUp>();
        if (lookUp->ready < 0)
            return nullptr;
        try {
            std::thread([lookUp, host] {
                setThreadName("push-lookup");
                addrinfo hints {};
                hints.ai_family = AF_INET; // as librtmp connects
                hints.ai_socktype = SOCK_STREAM;
                addrinfo* found = nullptr;
                const bool ok = getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found
                    && found->ai_addrlen >= sizeof(sockaddr_in);
                {
                    std::lock_guard<std::mutex> guard(lookUp->lock);
                    lookUp->found = ok;
                    if (ok)
                        std::memcpy(&lookUp->address, found->ai_addr, sizeof lookUp->address);
                }
                if (found)
                    freeaddrinfo(found);
                const std::uint64_t one = 1;
                [[maybe_unused]] const ssize_t written = ::write(lookUp->ready, &one, sizeof one);
            }).detach();
        } catch (const std::system_error&) {
            return nullptr;
        }
        return lookUp;
    }
};

} // namespace

struct LibRtmp::Impl {
    boost::asio::io_context io;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
    boost::asio::steady_timer deadline {io};
    std::thread thread;
    RTMP* rtmp = nullptr;
    char url[LibRtmp::kMaxUrlLength + 1] = {};
    bool firstPacket = true;
    std::int64_t baseTime = 0;
    ConnectionStopper stopper;
    std::atomic<bool> timedOut {false};
    bool loginAsked = false;
    bool notTrusted = false;
    RtmpAddress::Fault addressFault = RtmpAddress::Fault::None;
    bool streamRefused = false;
    // The stream's name as librtmp sends it, in memory of our own: librtmp
    // points into a copy it frees when its connection closes, which a write
    // that fails does in the middle of handling a reply, before the reply's
    // next message names the stream again.
    std::string playpath;
    // The status code of a stream the server refused, as the log may show it.
    std::string refusal;
    // rtmps://: the TLS between librtmp and the server.
    std::unique_ptr<TlsTunnel> tunnel;

    Impl()
    {
        work = std::make_unique<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
            io.get_executor());
        thread = std::thread([this] {
            setThreadName("rtmp-send");
            io.run();
        });
        static std::once_flag logged;
        std::call_once(logged, [] { RTMP_LogSetCallback(rtmpToLog); });
        rtmp = RTMP_Alloc();
        if (rtmp) {
            RTMP_Init(rtmp);
            RTMP_SetBufferMS(rtmp, kBufferMs);
        }
    }

    ~Impl()
    {
        work.reset();
        io.stop();
        if (thread.joinable())
            thread.join();
        if (rtmp) {
            RTMP_Close(rtmp);
            RTMP_Free(rtmp);
            rtmp = nullptr;
        }
        tunnel.reset();
        stopper.release();
    }

    // The connection's own thread ends the connect at the bound.
    void armDeadline(int ms)
    {
        boost::asio::post(io, [this, ms] {
            deadline.expires_after(std::chrono::milliseconds(ms));
            deadline.async_wait([this](const boost::system::error_code& error) {
                if (error)
                    return;
                timedOut = true;
                stopper.stopConnecting();
            });
        });
    }

    // A TCP connection to the server, handed to librtmp as its socket; for
    // rtmps:// the TLS over it is ours, and librtmp gets a local socket
    // whose bytes the tunnel carries.
    bool openSocket(Clock::time_point end, bool secure)
    {
        const std::string host(rtmp->Link.hostname.av_val ? rtmp->Link.hostname.av_val : "",
            std::size_t(std::max(rtmp->Link.hostname.av_len, 0)));
        if (host.empty())
            return false;
        sockaddr_in address {};
        if (!lookUp(host, end, address))
            return false;
        unsigned port = rtmp->Link.port;
        if (port == 0)
            port = secure ? 443 : 1935;
        address.sin_port = htons(std::uint16_t(port));

        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
        if (fd < 0)
            return false;
        setsockopt(fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &kUnsentBytes, sizeof kUnsentBytes);
        if (!stopper.watch(fd) || !connectSocket(fd, address, end)) {
            ::close(fd);
            stopper.release();
            return false;
        }
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        int socket = fd;
        if (secure) {
            TlsTunnel::Failure failure = TlsTunnel::Failure::None;
            std::string why;
            tunnel = TlsTunnel::open(fd, host, end, stopper.wakeDescriptor(), failure, why);
            if (!tunnel) {
                stopper.release();
                if (failure == TlsTunnel::Failure::Untrusted) {
                    notTrusted = true;
                    OV_LOG(ov::logger::kFailure, kSource, __LINE__,
                        "push refused: the server's certificate is not trusted for " << host << " (" << why
                            << "); rtmps:// goes only to a server the system's trust store vouches for");
                } else if (!stopper.stopped() && !timedOut) {
                    OV_LOG(ov::logger::kFailure, kSource, __LINE__, "push server's TLS handshake failed: " << why);
                }
                return false;
            }
            OV_LOG(ov::logger::kNotice, kSource, __LINE__, "push connection to " << host << " over " << tunnel->version());
            socket = tunnel->takeClientEnd();
        } else {
            const int flags = fcntl(fd, F_GETFL);
            fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        }
        timeval timeout {};
        timeout.tv_sec = rtmp->Link.timeout;
        setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        rtmp->m_sb.sb_socket = socket;
        rtmp->m_sb.sb_timedout = 0;
        rtmp->m_sb.sb_size = 0;
        rtmp->m_pausing = 0;
        rtmp->m_fDuration = 0.0;
        rtmp->m_bSendCounter = 1;
        return true;
    }

    // The server's address: at once for an address in numbers, else from a
    // look-up waited for beside a stop, until the end.
    bool lookUp(const std::string& host, Clock::time_point end, sockaddr_in& address)
    {
        address.sin_family = AF_INET;
        if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1)
            return true;
        const std::shared_ptr<NameLookUp> lookUp = NameLookUp::start(host);
        if (!lookUp) {
            OV_LOG(ov::logger::kFailure, kSource, __LINE__, "push server's name cannot be looked up: no thread for it");
            return false;
        }
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0 || stopper.stopped())
                break;
            pollfd watched[2] = {{lookUp->ready, POLLIN, 0}, {stopper.wakeDescriptor(), POLLIN, 0}};
            const int ready = poll(watched, 2, int(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0 || watched[1].revents != 0)
                break;
            if (watched[0].revents == 0)
                continue;
            std::lock_guard<std::mutex> guard(lookUp->lock);
            if (!lookUp->found) {
                OV_LOG(ov::logger::kFailure, kSource, __LINE__, "push server's name not found");
                return false;
            }
            address = lookUp->address;
            return true;
        }
        if (!stopper.stopped() || timedOut)
            OV_LOG(ov::logger::kFailure, kSource, __LINE__,
                "push server's name was not looked up in time: the name server does not answer");
        return false;
    }

    // Waits for the TCP connection, beside a stop, until the end.
    bool connectSocket(int fd, const sockaddr_in& address, Clock::time_point end)
    {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        if (errno != EINPROGRESS)
            return false;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd watched[2] = {{fd, POLLOUT, 0}, {stopper.wakeDescriptor(), POLLIN, 0}};
            const int ready = poll(watched, 2, int(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0 || watched[1].revents != 0 || stopper.stopped())
                return false;
            int error = 0;
            socklen_t length = sizeof error;
            return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }

    // Reads the server's replies until it takes the publishing, refuses,
    // breaks the rules or goes quiet.
    RtmpServerReplies::State awaitPublishing()
    {
        RtmpServerReplies replies(rtmp);
        RTMPSockBuf& buffer = rtmp->m_sb;
        for (;;) {
            // What the handshake read beyond its end comes first.
            if (buffer.sb_size > 0) {
                replies.take(reinterpret_cast<const std::uint8_t*>(buffer.sb_start), std::size_t(buffer.sb_size));
                buffer.sb_size = 0;
            }
            if (replies.state() != RtmpServerReplies::State::Waiting) {
                refusal = replies.refusal();
                return replies.state();
            }
            // Closed, stopped, or nothing within librtmp's read time-out.
            if (!RTMP_IsConnected(rtmp) || RTMPSockBuf_Fill(&buffer) <= 0)
                return RtmpServerReplies::State::Closed;
        }
    }
};

LibRtmp::LibRtmp()
    : d(boost::make_shared<Impl>())
{
    // librtmp writes to its socket without MSG_NOSIGNAL: a server that drops
    // the connection would end the whole program (and its recording) with
    // SIGPIPE instead of failing the write. The process ignores it once.
    static std::once_flag ignored;
    std::call_once(ignored, [] { std::signal(SIGPIPE, SIG_IGN); });
}

LibRtmp::~LibRtmp() = default;

bool LibRtmp::connect(const char* address)
{
    d->loginAsked = false;
    d->notTrusted = false;
    d->addressFault = RtmpAddress::Fault::None;
    d->streamRefused = false;
    if (!d->rtmp || !address)
        return false;
    const RtmpAddress reading = RtmpAddress::read(address);
    if (reading.fault != RtmpAddress::Fault::None) {
        d->addressFault = reading.fault;
        logRefusal(reading);
        return false;
    }
    const std::size_t length = reading.text.size();
    // librtmp parses the address in place and keeps pointers into it.
    std::memset(d->url, 0, sizeof(d->url));
    std::memcpy(d->url, reading.text.data(), length);

    AVal swfName = {kSwfName, int(sizeof(kSwfName) - 1)};
    AVal swfValue = {kSwfUrl, int(sizeof(kSwfUrl) - 1)};
    AVal pageName = {kPageName, int(sizeof(kPageName) - 1)};
    AVal pageValue = {kPageUrl, int(sizeof(kPageUrl) - 1)};
    RTMP_SetOpt(d->rtmp, &swfName, &swfValue);
    RTMP_SetOpt(d->rtmp, &pageName, &pageValue);
    if (RTMP_SetupURL(d->rtmp, d->url) <= 0)
        return false;
    AVal& playpath = d->rtmp->Link.playpath;
    if (playpath.av_val) {
        d->playpath.assign(playpath.av_val, std::size_t(std::max(playpath.av_len, 0)));
        playpath.av_val = d->playpath.data();
    }
    if (!directTransport(d->rtmp)) {
        OV_LOG(ov::logger::kFailure, kSource, __LINE__,
            "push address refused: only rtmp:// and rtmps:// without a proxy are pushed to");
        return false;
    }
    RTMP_EnableWrite(d->rtmp);
    // librtmp's own TLS is never used: the connection's is ours.
    const bool secure = (d->rtmp->Link.protocol & RTMP_FEATURE_SSL) != 0;
    d->rtmp->Link.protocol &= ~RTMP_FEATURE_SSL;

    const int boundMs = connectBoundMs();
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(boundMs);
    d->armDeadline(boundMs);
    const RtmpServerReplies::State state = d->openSocket(end, secure) && RTMP_Connect1(d->rtmp, nullptr)
        ? d->awaitPublishing()
        : RtmpServerReplies::State::Closed;
    if (state == RtmpServerReplies::State::Publishing) {
        d->stopper.connected();
        return true;
    }
    if (d->timedOut) {
        OV_LOG(
            ov::logger::kFailure, kSource, __LINE__, "push server did not take the stream within " << boundMs << " ms");
    } else if (state == RtmpServerReplies::State::Refused) {
        OV_LOG(ov::logger::kFailure, kSource, __LINE__, "push server's reply refused: it breaks the protocol");
    } else if (state == RtmpServerReplies::State::Rejected) {
        OV_LOG(ov::logger::kFailure, kSource, __LINE__, "push server refused the connection (an error reply to connect)");
    } else if (state == RtmpServerReplies::State::StreamRefused) {
        d->streamRefused = true;
        OV_LOG(ov::logger::kFailure, kSource, __LINE__,
            "push server refused the stream (" << d->refusal
                                               << "): the stream key is wrong, or a stream of that key is already live");
    } else if (state == RtmpServerReplies::State::LoginAsked) {
        d->loginAsked = true;
        OV_LOG(ov::logger::kFailure, kSource, __LINE__,
            "push refused: the server asks for a login (user name and password), which this program does not "
            "support");
    } else if (d->stopper.stopped()) {
        OV_LOG(ov::logger::kNotice, kSource, __LINE__, "push connect stopped");
    }
    RTMP_Close(d->rtmp);
    d->tunnel.reset();
    d->stopper.release();
    return false;
}

bool LibRtmp::loginAsked() const
{
    return d->loginAsked;
}

bool LibRtmp::notTrusted() const
{
    return d->notTrusted;
}

RtmpAddress::Fault LibRtmp::addressFault() const
{
    return d->addressFault;
}

bool LibRtmp::streamRefused() const
{
    return d->streamRefused;
}

std::uint64_t LibRtmp::bytesAcknowledged() const
{
    return d->stopper.bytesAcknowledged();
}

void LibRtmp::abortConnect()
{
    d->stopper.stopConnecting();
}

void LibRtmp::abort()
{
    d->stopper.stop();
}

std::uint32_t LibRtmp::relativeTime(std::int64_t timestamp)
{
    if (d->firstPacket) {
        d->firstPacket = false;
        d->baseTime = timestamp;
    }
    return timestamp > d->baseTime ? std::uint32_t(timestamp - d->baseTime) : 0;
}

int LibRtmp::send_packet(std::uint8_t* body, int size, int type, std::int64_t timestamp, bool freeBody)
{
    const std::uint32_t time = relativeTime(timestamp);
    if (!d->rtmp)
        return 0;
    RTMPPacket packet;
    std::memset(&packet, 0, sizeof(packet));
    RTMPPacket_Reset(&packet);
    packet.m_headerType = RTMP_PACKET_SIZE_LARGE;
    packet.m_packetType = std::uint8_t(type);
    packet.m_hasAbsTimestamp = 1;
    packet.m_nChannel = kChunkStream;
    packet.m_nTimeStamp = time;
    packet.m_nInfoField2 = d->rtmp->m_stream_id;
    packet.m_nBodySize = std::uint32_t(size);
    packet.m_body = reinterpret_cast<char*>(body);
    const int result = RTMP_SendPacket(d->rtmp, &packet, 0);
    if (freeBody) {
        // RTMPPacket_Free releases the block the body was allocated in,
        // header room included.
        RTMPPacket_Free(&packet);
    }
    return result;
}

void LibRtmp::close()
{
    if (d->rtmp)
        RTMP_Close(d->rtmp);
    d->tunnel.reset();
    // The goodbye reaches a server that reads; one that reads nothing gets
    // a reset, so that its side of the push ends too.
    d->stopper.closeGracefully(kCloseBoundMs);
}

void LibRtmp::destroy()
{
    if (d->rtmp) {
        RTMP_Close(d->rtmp);
        RTMP_Free(d->rtmp);
        d->rtmp = nullptr;
    }
    d->tunnel.reset();
    d->stopper.release();
}
