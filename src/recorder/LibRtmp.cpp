#include "src/recorder/LibRtmp.h"
#include "platform/threads/ThreadName.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/make_shared.hpp>

#include <librtmp/rtmp.h>

#include <csignal>
#include <cstring>
#include <mutex>
#include <memory>
#include <thread>

namespace {
// Placeholder page addresses on the local machine; servers that ask get
// these.
char kSwfUrl[] = "http://127.0.0.1/vantiro/live.swf";
char kPageUrl[] = "http://127.0.0.1/vantiro/live.html";
char kSwfName[] = "swfUrl";
char kPageName[] = "pageUrl";
constexpr int kBufferMs = 300;
constexpr int kChunkStream = 4;
} // namespace

struct LibRtmp::Impl {
    boost::asio::io_context io;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
    std::thread thread;
    RTMP* rtmp = nullptr;
    char url[LibRtmp::kMaxUrlLength + 1] = {};
    bool firstPacket = true;
    std::int64_t baseTime = 0;

    Impl()
    {
        work = std::make_unique<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
            io.get_executor());
        thread = std::thread([this] {
            setThreadName("rtmp-send");
            io.run();
        });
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
    if (!d->rtmp || !address)
        return false;
    // librtmp parses the address in place and keeps pointers into it; one
    // that does not fit whole is refused rather than cut.
    const std::size_t length = std::strlen(address);
    if (length > std::size_t(kMaxUrlLength))
        return false;
    std::memset(d->url, 0, sizeof(d->url));
    std::memcpy(d->url, address, length);

    AVal swfName = {kSwfName, int(sizeof(kSwfName) - 1)};
    AVal swfValue = {kSwfUrl, int(sizeof(kSwfUrl) - 1)};
    AVal pageName = {kPageName, int(sizeof(kPageName) - 1)};
    AVal pageValue = {kPageUrl, int(sizeof(kPageUrl) - 1)};
    RTMP_SetOpt(d->rtmp, &swfName, &swfValue);
    RTMP_SetOpt(d->rtmp, &pageName, &pageValue);
    if (RTMP_SetupURL(d->rtmp, d->url) <= 0)
        return false;
    RTMP_EnableWrite(d->rtmp);
    if (RTMP_Connect(d->rtmp, nullptr) <= 0)
        return false;
    return RTMP_ConnectStream(d->rtmp, 0) > 0;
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
}

void LibRtmp::destroy()
{
    if (d->rtmp) {
        RTMP_Close(d->rtmp);
        RTMP_Free(d->rtmp);
        d->rtmp = nullptr;
    }
}
