#include "filter/CameraNode.h"

#include "filter/CameraName.h"
#include "filter/CaptureFormats.h"
#include "filter/FrameFitter.h"
#include "filter/FramePace.h"
#include "platform/threads/ThreadName.h"
#include "platform/tracewell/Logger.h"
#include "platform/basekit/TextCodec.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

constexpr const char* kLogSource = "filter\\cameranode";
// The longest the pacing thread sleeps before it looks whether the
// consumers still stream. Its sleeps end by a frame and a half anyway (the
// next picture is due by then); each wake-up more is a system call, which
// costs as much as a good part of a picture's copy.
constexpr std::int64_t kStreamCheckNs = 100'000'000;
// No picture made yet: any picture is new.
constexpr std::uint64_t kNothingDelivered = ~std::uint64_t(0);

std::int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FrameFitter::Format pinFormat(VideoBufferLayout::Format format)
{
    return format == VideoBufferLayout::Format::I420 ? FrameFitter::Format::I420 : FrameFitter::Format::Rgb32;
}

void copyRows(const std::uint8_t* src, std::ptrdiff_t srcStride, std::uint8_t* dst, std::ptrdiff_t dstStride,
    int rowBytes, int rows)
{
    for (int y = 0; y < rows; ++y)
        std::memcpy(dst + y * dstStride, src + y * srcStride, std::size_t(rowBytes));
}

} // namespace

CameraNode::CameraNode() = default;

CameraNode::~CameraNode()
{
    {
        std::lock_guard<std::mutex> lock(paceMutex_);
        stopping_ = true;
    }
    paceChanged_.notify_all();
    if (pacer_.joinable())
        pacer_.join();
    source_.reset();
}

std::vector<PipeWireVideoSource::Size> CameraNode::offeredSizes()
{
    std::vector<PipeWireVideoSource::Size> sizes;
    const CaptureFormats::Size first = CaptureFormats::size(CaptureFormats::kDefaultIndex);
    sizes.push_back({first.width, first.height});
    for (int i = 0; i < CaptureFormats::kCount; ++i) {
        if (i == CaptureFormats::kDefaultIndex)
            continue;
        const CaptureFormats::Size size = CaptureFormats::size(i);
        sizes.push_back({size.width, size.height});
    }
    return sizes;
}

std::unique_ptr<CameraNode> CameraNode::start()
{
    std::unique_ptr<CameraNode> node(new CameraNode);
    // The name's folder must be there for the node to hear of renames; the
    // default name is stored in it as well.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(CameraName::iniPath()).parent_path(), ignored);
    node->description_ = ov::common::tools::utf16_to_utf8(CameraName::read(true));
    std::string mapError;
    std::string notice;
    node->section_ = SharedSection::attach(&mapError, &notice);
    if (!notice.empty())
        OV_LOG(ov::logger::kWarning, kLogSource, __LINE__, "camera node: " << notice);
    if (node->section_)
        node->area_ = std::make_unique<SharedAreaAccess>(*node->section_->area(), node->frameLock_, node->flagLock_);
    else
        OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
            "camera node: cannot map the shared frame area, splash only: " << mapError);
    // A write under way takes about a millisecond; sleeping through it costs
    // the processor less than yielding through it, as the pin does.
    const auto sleep = [] { std::this_thread::sleep_for(std::chrono::microseconds(100)); };
    node->direct_
        = std::make_unique<FrameDelivery>(node->area_.get(), sleep, FrameDelivery::LastPicture::HeldByCaller);
    node->delivery_ = std::make_unique<FrameDelivery>(node->area_.get(), sleep);

    PipeWireVideoSource::Options options;
    options.nodeName = kNodeName;
    options.description = node->description_;
    options.sizes = offeredSizes();
    options.framesPerSecond = int(10000000 / CaptureFormats::kFrameTime);
    options.watchedFile = CameraName::iniPath();
    node->framesPerSecond_ = options.framesPerSecond;
    std::string error;
    node->source_ = PipeWireVideoSource::start(options, *node, &error);
    if (!node->source_) {
        OV_LOG(ov::logger::kNotice, kLogSource, __LINE__, "camera node not created: " << error);
        return nullptr;
    }
    node->pacer_ = std::thread([raw = node.get()] { raw->pace(); });
    OV_LOG(ov::logger::kNotice, kLogSource, __LINE__,
        "camera node " << node->source_->nodeId() << " \"" << node->description_ << "\"");
    return node;
}

std::uint32_t CameraNode::nodeId() const
{
    return source_->nodeId();
}

void CameraNode::request(const VideoBufferLayout& layout, const std::string& program)
{
    if (!area_)
        return;
    if (!holdsSize_) {
        area_->getRequestedSize(&ownWidth_, &ownHeight_);
        holdsSize_ = true;
    }
    const CaptureFormats::Size engine = CaptureFormats::engineSize(layout.width, layout.height);
    askedWidth_ = engine.width;
    askedHeight_ = engine.height;
    area_->setClientFormat(engine.width, engine.height, ov::common::tools::utf8_to_utf16(program));
}

void CameraNode::consumersLeft()
{
    if (!area_ || !holdsSize_)
        return;
    holdsSize_ = false;
    // Unless another client or the program asked for a size since, the
    // engine goes back to the size it made before: a large picture nobody
    // reads costs the engine its time.
    std::int32_t width = 0, height = 0;
    area_->getRequestedSize(&width, &height);
    if (width == askedWidth_ && height == askedHeight_ && ownWidth_ > 0 && ownHeight_ > 0)
        area_->setRequestedSize(ownWidth_, ownHeight_);
}

void CameraNode::streamingChanged(bool streaming)
{
    {
        std::lock_guard<std::mutex> lock(paceMutex_);
        streaming_ = streaming;
        ++session_;
    }
    paceChanged_.notify_all();
}

void CameraNode::pace()
{
    setThreadName("camera-pace");
    for (;;) {
        std::uint64_t session = 0;
        {
            std::unique_lock<std::mutex> lock(paceMutex_);
            paceChanged_.wait(lock, [this] { return stopping_ || streaming_; });
            if (stopping_)
                return;
            session = session_;
        }
        paceStream(session);
    }
}

bool CameraNode::paceGoesOn(std::uint64_t session)
{
    std::lock_guard<std::mutex> lock(paceMutex_);
    return !stopping_ && streaming_ && session_ == session;
}

// The pin's delivery loop, with the node's send in the place of the pin's
// fill and delivery.
void CameraNode::paceStream(std::uint64_t session)
{
    const std::int64_t frameNs = 1'000'000'000 / std::max(framesPerSecond_, 1);
    FramePace pace(frameNs, monotonicNs());
    // A new consumer takes the picture there is at once.
    delivered_ = kNothingDelivered;
    while (paceGoesOn(session)) {
        const std::int64_t now = monotonicNs();
        const std::uint64_t count = area_ ? area_->writeCount() : 0;
        // Another program cut the area short: the node's mapping holds
        // memory of its own now (SharedSection), with no engine frame in it.
        if (!cutTold_ && section_ && section_->cut()) {
            cutTold_ = true;
            OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
                "camera node: another program cut the shared frame area short; the camera shows no engine "
                "pictures until the program starts again");
        }
        const bool fresh = area_ && count != delivered_;
        if (now < pace.closes() && !(fresh && now >= pace.opens())) {
            const std::int64_t until = std::min(fresh ? pace.opens() : pace.closes(), now + kStreamCheckNs);
            if (area_ && !fresh)
                area_->waitForWrite(count, until - now);
            else
                std::this_thread::sleep_for(std::chrono::nanoseconds(until - now));
            continue;
        }
        // A consumer without a free buffer loses this picture; the next one
        // goes out on the schedule, not sooner.
        source_->sendPicture();
        pace.delivered(monotonicNs(), fresh);
    }
}

void CameraNode::watchedFileChanged()
{
    const std::string name = ov::common::tools::utf16_to_utf8(CameraName::read(false));
    if (name == description_ || !source_)
        return;
    description_ = name;
    source_->setDescription(name);
    OV_LOG(ov::logger::kNotice, kLogSource, __LINE__,
        "camera node renamed \"" << name << "\": made again under the new name");
}

void CameraNode::formatRefused()
{
    layout_ = {};
    OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
        "camera node: a consumer's link settled on a format the node does not offer; that link gets no pictures");
}

void CameraNode::serverLost(const std::string& reason)
{
    layout_ = {};
    waiting_.clear();
    OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
        "camera node gone: " << reason << "; offered again when the server is back");
}

void CameraNode::offeredAgain(std::uint32_t nodeId)
{
    OV_LOG(ov::logger::kNotice, kLogSource, __LINE__,
        "camera node " << nodeId << " \"" << description_ << "\" offered again");
}

void CameraNode::formatChosen(const VideoBufferLayout& layout)
{
    layout_ = layout;
    // Made on the first picture that needs it: BGRx engine frames and packed
    // I420 go straight into the node's buffer, and zeroing a picture's worth
    // of fresh memory for every consumer that joins is not free.
    picture_.clear();
    request(layout, {});
    for (const std::string& program : waiting_)
        request(layout, program);
    waiting_.clear();
}

void CameraNode::consumerJoined(const std::string& program)
{
    if (layout_.size == 0)
        waiting_.push_back(program);
    else
        request(layout_, program);
}

void CameraNode::fillPicture(std::uint8_t* data, const VideoBufferLayout& layout, const std::uint8_t* last)
{
    std::unique_lock<std::mutex> lock(frameLock_);
    if (area_) {
        // A write under way ends at the next count; the fill waits for it.
        const std::uint64_t before = area_->writeCount();
        delivered_ = before + (before & 1u);
    }
    // One pass into the node's buffer wherever its layout allows: the
    // buffer is shared with the consumer and costly to write twice.
    if (layout.format == VideoBufferLayout::Format::BGRx && copyFreshFrame(data, layout, last))
        return;
    if (layout.format == VideoBufferLayout::Format::I420 && packedI420(layout)) {
        direct_->fill(data, layout.size, layout.width, layout.height, FrameFitter::Format::I420, last);
        return;
    }
    const std::size_t pictureBytes = FrameFitter::outputBytes(pinFormat(layout.format), layout.width, layout.height);
    if (picture_.size() != pictureBytes)
        picture_.assign(pictureBytes, 0);
    delivery_->fill(picture_.data(), picture_.size(), layout.width, layout.height, pinFormat(layout.format));
    lock.unlock();
    copyToLayout(picture_.data(), layout, data);
}

bool CameraNode::packedI420(const VideoBufferLayout& layout)
{
    const int w = layout.width, h = layout.height;
    const std::size_t luma = std::size_t(w) * h;
    return w % 2 == 0 && h % 2 == 0 && layout.strides[0] == w && layout.strides[1] == w / 2
        && layout.strides[2] == w / 2 && layout.offsets[0] == 0 && layout.offsets[1] == luma
        && layout.offsets[2] == luma + luma / 4 && layout.size >= FrameFitter::outputBytes(FrameFitter::Format::I420, w, h);
}

bool CameraNode::copyFreshFrame(std::uint8_t* data, const VideoBufferLayout& layout, const std::uint8_t* last)
{
    // Read as the pin reads a frame, with the same stand-in for one that a
    // write under way leaves torn, so that no consumer gets a mixed picture.
    const int row = layout.width * 4;
    const FrameDelivery::Output output {layout.width, layout.height, FrameFitter::Format::Rgb32, layout.strides[0]};
    return direct_->deliverFrame(
        data, layout.size, output,
        [&](const SharedAreaAccess::Frame& frame) {
            if (frame.width != layout.width || frame.height != layout.height
                || frame.payloadBytes < std::size_t(row) * layout.height)
                return false;
            // The engine's rows run bottom-up; the node's top-down.
            copyRows(
                frame.pixels + std::size_t(layout.height - 1) * row, -row, data, layout.strides[0], row, layout.height);
            return true;
        },
        last);
}

void CameraNode::copyToLayout(const std::uint8_t* picture, const VideoBufferLayout& layout, std::uint8_t* out)
{
    const int w = layout.width, h = layout.height;
    if (layout.format == VideoBufferLayout::Format::BGRx) {
        // The pin's RGB rows run bottom-up; the node's run top-down.
        const int row = w * 4;
        copyRows(picture + std::size_t(h - 1) * row, -row, out, layout.strides[0], row, h);
        return;
    }
    // The pin's chroma planes hold (w × h) / 4 bytes each, in rows of a
    // byte per two pixels: where an odd size cuts the last row short there,
    // the rest of it repeats the row above (a picture of one row of blocks
    // is grey there).
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    const std::size_t plane = std::size_t(w) * h / 4;
    const std::uint8_t* u = picture + std::size_t(w) * h;
    copyRows(picture, w, out + layout.offsets[0], layout.strides[0], w, h);
    for (int p = 1; p <= 2; ++p) {
        const std::uint8_t* src = u + (p - 1) * plane;
        std::uint8_t* dst = out + layout.offsets[p];
        for (int r = 0; r < ch; ++r) {
            const std::size_t start = std::size_t(r) * cw;
            const std::size_t have = start < plane ? std::min(std::size_t(cw), plane - start) : 0;
            std::uint8_t* row = dst + std::size_t(r) * layout.strides[p];
            std::memcpy(row, src + start, have);
            if (have < std::size_t(cw) && r > 0)
                std::memcpy(row + have, row - layout.strides[p] + have, cw - have);
            else if (have < std::size_t(cw))
                std::memset(row + have, 128, cw - have);
        }
    }
}
