/*
 * Drives one capture device through a V4l2Io: open checks the node, setFormat programs it, start
 * maps and queues the buffers and launches the capture thread, and stop undoes that in reverse.
 * The capture thread dequeues a filled buffer, passes it to the handler and queues it again. The
 * owner and the thread share the descriptor, the mappings and the handler without a lock, which
 * works because these are set before the thread starts and released only after it has been joined.
 * Two atomic flags carry the stop request one way and the loss of the device the other.
 */
#include "platform/v4l2/V4l2Camera.h"
#include "platform/threads/ThreadName.h"

#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>

namespace ov::v4l2 {

namespace {

// A request only: the driver may grant another number, and start works with what was granted.
constexpr std::uint32_t kBufferCount = 4;
// Bounds how long `stop` waits for the capture thread to notice.
constexpr int kWaitSliceMs = 100;

// The kernel structures contain unions and reserved fields that must be zero. Clearing the raw
// bytes covers them whichever union member is used later.
template <typename T> T zeroed()
{
    T value;
    std::memset(&value, 0, sizeof(value));
    return value;
}

} // namespace

V4l2Camera::V4l2Camera(std::shared_ptr<V4l2Io> io)
    : io_(std::move(io))
{
}

V4l2Camera::~V4l2Camera()
{
    close();
}

// Closes a device opened earlier first. fd_ is set only after the node has passed its checks, so a
// failed open leaves the camera closed.
int V4l2Camera::open(const std::string& path)
{
    close();
    const int fd = io_->open(path);
    if (fd < 0)
        return errno ? errno : ENODEV;
    auto cap = zeroed<v4l2_capability>();
    if (io_->ioctl(fd, VIDIOC_QUERYCAP, &cap) < 0) {
        // Read before the close below, which may change errno.
        const int e = errno;
        io_->close(fd);
        return e;
    }
    // On drivers that set V4L2_CAP_DEVICE_CAPS, capabilities describes the whole physical device
    // and device_caps just this node, so the latter decides.
    const std::uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    // Metadata and output nodes of a camera share its name; only the node
    // that streams pictures counts.
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
        io_->close(fd);
        return ENODEV;
    }
    fd_ = fd;
    path_ = path;
    card_ = reinterpret_cast<const char*>(cap.card);
    busInfo_ = reinterpret_cast<const char*>(cap.bus_info);
    auto fmt = zeroed<v4l2_format>();
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    // Picks up the format the device already holds. Failure is not an error, and the rate stays 0
    // because this query does not report one.
    if (io_->ioctl(fd_, VIDIOC_G_FMT, &fmt) == 0)
        format_
            = {fmt.fmt.pix.pixelformat, static_cast<int>(fmt.fmt.pix.width), static_cast<int>(fmt.fmt.pix.height), 0};
    return 0;
}

void V4l2Camera::close()
{
    // The capture thread uses fd_ and the mappings, so it must have ended before the descriptor is
    // closed. Calling close again is harmless, since both steps are skipped.
    stop();
    if (fd_ >= 0)
        io_->close(fd_);
    fd_ = -1;
}

// Walks formats and, within each, frame sizes; a failing query marks the end of either list. The
// result is empty when no device is open.
std::vector<V4l2Capability> V4l2Camera::capabilities()
{
    std::vector<V4l2Capability> result;
    if (fd_ < 0)
        return result;
    for (std::uint32_t f = 0;; ++f) {
        auto desc = zeroed<v4l2_fmtdesc>();
        desc.index = f;
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (io_->ioctl(fd_, VIDIOC_ENUM_FMT, &desc) < 0)
            break;
        for (std::uint32_t s = 0;; ++s) {
            auto size = zeroed<v4l2_frmsizeenum>();
            size.index = s;
            size.pixel_format = desc.pixelformat;
            if (io_->ioctl(fd_, VIDIOC_ENUM_FRAMESIZES, &size) < 0)
                break;
            V4l2Capability c {desc.pixelformat, 0, 0, 0};
            if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                c.width = static_cast<int>(size.discrete.width);
                c.height = static_cast<int>(size.discrete.height);
            } else {
                c.width = static_cast<int>(size.stepwise.max_width);
                c.height = static_cast<int>(size.stepwise.max_height);
            }
            // Only index 0 is asked for, which is the first interval listed for this size.
            auto ival = zeroed<v4l2_frmivalenum>();
            ival.pixel_format = desc.pixelformat;
            ival.width = static_cast<std::uint32_t>(c.width);
            ival.height = static_cast<std::uint32_t>(c.height);
            if (io_->ioctl(fd_, VIDIOC_ENUM_FRAMEINTERVALS, &ival) == 0) {
                // Drivers list time per frame, not frames per second. For a range, the shortest
                // interval is taken, which is the highest rate.
                const v4l2_fract& t = ival.type == V4L2_FRMIVAL_TYPE_DISCRETE ? ival.discrete : ival.stepwise.min;
                if (t.numerator)
                    c.fps = static_cast<int>(t.denominator / t.numerator);
            }
            result.push_back(c);
            // A stepwise or continuous range is a single entry, so there is no next index to ask
            // for.
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                break;
        }
    }
    return result;
}

bool V4l2Camera::queryControl(std::uint32_t id, V4l2ControlRange& range)
{
    if (fd_ < 0)
        return false;
    auto q = zeroed<v4l2_queryctrl>();
    q.id = id;
    // A control the driver marks as disabled is treated as missing. The range is left untouched on
    // failure.
    if (io_->ioctl(fd_, VIDIOC_QUERYCTRL, &q) < 0 || (q.flags & V4L2_CTRL_FLAG_DISABLED))
        return false;
    range = {q.minimum, q.maximum, q.step, q.default_value};
    return true;
}

bool V4l2Camera::getControl(std::uint32_t id, std::int32_t& value)
{
    if (fd_ < 0)
        return false;
    auto c = zeroed<v4l2_control>();
    c.id = id;
    if (io_->ioctl(fd_, VIDIOC_G_CTRL, &c) < 0)
        return false;
    value = c.value;
    return true;
}

bool V4l2Camera::setControl(std::uint32_t id, std::int32_t value)
{
    if (fd_ < 0)
        return false;
    auto c = zeroed<v4l2_control>();
    c.id = id;
    c.value = value;
    return io_->ioctl(fd_, VIDIOC_S_CTRL, &c) == 0;
}

// Must come before start. It gives EBUSY until stop has joined the thread, even if the device was
// lost in the meantime.
int V4l2Camera::setFormat(std::uint32_t fourcc, int width, int height, int fps)
{
    if (fd_ < 0)
        return EBADF;
    if (thread_.joinable())
        return EBUSY;
    auto fmt = zeroed<v4l2_format>();
    fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    fmt.fmt.pix.pixelformat = fourcc;
    fmt.fmt.pix.width = static_cast<std::uint32_t>(width);
    fmt.fmt.pix.height = static_cast<std::uint32_t>(height);
    fmt.fmt.pix.field = V4L2_FIELD_NONE;
    if (io_->ioctl(fd_, VIDIOC_S_FMT, &fmt) < 0)
        return errno;
    // The driver writes back what it really chose. If 1000x700 was asked for and 960x720 granted,
    // 960x720 is stored and 0 is still returned, so callers that need an exact size must compare.
    format_ = {fmt.fmt.pix.pixelformat, static_cast<int>(fmt.fmt.pix.width), static_cast<int>(fmt.fmt.pix.height), 0};
    if (fps > 0) {
        auto parm = zeroed<v4l2_streamparm>();
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // The rate is set as an interval: 30 frames per second becomes 1/30 s. What the driver
        // grants is turned back the same way, and fps stays 0 if the request fails.
        parm.parm.capture.timeperframe.numerator = 1;
        parm.parm.capture.timeperframe.denominator = static_cast<std::uint32_t>(fps);
        // Not every driver lets the rate be chosen; the size still holds.
        if (io_->ioctl(fd_, VIDIOC_S_PARM, &parm) == 0 && parm.parm.capture.timeperframe.numerator)
            format_.fps = static_cast<int>(
                parm.parm.capture.timeperframe.denominator / parm.parm.capture.timeperframe.numerator);
    }
    return 0;
}

// When streaming already runs, this returns 0 and keeps the current handler; the new one is
// dropped.
int V4l2Camera::start(FrameHandler handler)
{
    if (fd_ < 0)
        return EBADF;
    if (thread_.joinable())
        return 0;
    auto req = zeroed<v4l2_requestbuffers>();
    req.count = kBufferCount;
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    if (io_->ioctl(fd_, VIDIOC_REQBUFS, &req) < 0)
        return errno;
    if (req.count == 0)
        return ENOMEM;
    // Undoes a partial start. The error is passed as an argument, so errno is read before
    // releaseBuffers makes calls that may change it.
    auto fail = [this](int e) {
        releaseBuffers();
        return e;
    };
    for (std::uint32_t i = 0; i < req.count; ++i) {
        auto buf = zeroed<v4l2_buffer>();
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = i;
        if (io_->ioctl(fd_, VIDIOC_QUERYBUF, &buf) < 0)
            return fail(errno);
        void* address = io_->mmap(buf.length, fd_, static_cast<off_t>(buf.m.offset));
        if (!address)
            return fail(errno ? errno : ENOMEM);
        // Recorded before queuing, so that a failure in the next step unmaps this buffer too.
        buffers_.push_back({address, buf.length});
        // Buffers are queued before streaming is switched on, so the driver has somewhere to put
        // the first frames.
        if (io_->ioctl(fd_, VIDIOC_QBUF, &buf) < 0)
            return fail(errno);
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (io_->ioctl(fd_, VIDIOC_STREAMON, &type) < 0)
        return fail(errno);
    // The handler and both flags are set before the thread exists, because the loop reads them
    // from its first pass on.
    handler_ = std::move(handler);
    stopRequested_ = false;
    lost_ = false;
    thread_ = std::thread([this] { captureLoop(); });
    return 0;
}

// Must not be called from the frame handler, as the thread would then try to join itself.
void V4l2Camera::stop()
{
    if (!thread_.joinable())
        return;
    stopRequested_ = true;
    // Waits for the current wait slice and a handler call in progress. Only then is it sound to
    // stop the stream and unmap, since the handler reads straight from the mappings.
    thread_.join();
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    io_->ioctl(fd_, VIDIOC_STREAMOFF, &type);
    releaseBuffers();
    handler_ = nullptr;
}

void V4l2Camera::releaseBuffers()
{
    for (const auto& b : buffers_)
        io_->munmap(b.address, b.length);
    buffers_.clear();
    // The count stays 0, which asks the driver to free its buffers. This follows the unmapping
    // because a driver may refuse while buffers are still mapped.
    auto req = zeroed<v4l2_requestbuffers>();
    req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    req.memory = V4L2_MEMORY_MMAP;
    io_->ioctl(fd_, VIDIOC_REQBUFS, &req);
}

void V4l2Camera::captureLoop()
{
    setThreadName("v4l2-capture");
    bool haveFirst = false;
    std::int64_t firstMicros = 0;
    while (!stopRequested_) {
        // The short slice lets the loop look at stopRequested_ even when no frames arrive.
        const int ready = io_->waitFrame(fd_, kWaitSliceMs);
        if (ready < 0) {
            lost_ = true; // unplugged
            break;
        }
        if (ready == 0)
            continue;
        auto buf = zeroed<v4l2_buffer>();
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        if (io_->ioctl(fd_, VIDIOC_DQBUF, &buf) < 0) {
            // The descriptor may be readable without a buffer to take yet; that is no loss, so the
            // wait starts again.
            if (errno == EAGAIN)
                continue;
            lost_ = true;
            break;
        }
        // A frame flagged as damaged is not handed on, but its buffer is still queued again below
        // so the driver does not run dry.
        if (buf.index < buffers_.size() && !(buf.flags & V4L2_BUF_FLAG_ERROR)) {
            const std::int64_t micros
                = static_cast<std::int64_t>(buf.timestamp.tv_sec) * 1000000 + buf.timestamp.tv_usec;
            // The first usable frame becomes time 0. If it is stamped 1000000 us and the next
            // 1033333 us, the next is reported as 33333 * 10 = 333330 units.
            if (!haveFirst) {
                haveFirst = true;
                firstMicros = micros;
            }
            // Limits the length the driver reports to what is really mapped.
            const std::size_t length = std::min<std::size_t>(buf.bytesused, buffers_[buf.index].length);
            handler_(
                static_cast<const std::uint8_t*>(buffers_[buf.index].address), length, (micros - firstMicros) * 10);
        }
        // Queued only after the handler has returned, since the driver may overwrite the buffer
        // from here on. Handlers must therefore copy what they want to keep.
        io_->ioctl(fd_, VIDIOC_QBUF, &buf);
    }
}

} // namespace ov::v4l2
