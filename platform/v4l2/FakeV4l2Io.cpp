/*
 * Simulates V4L2 capture devices in memory, so capture code can run its usual open, ioctl, mmap
 * and wait calls without hardware. A client opens a path, sets a format, requests and queues
 * buffers, starts streaming, then alternates between waiting and dequeuing. Device state outlives
 * the openers, while a Handle holds what belongs to one descriptor. A single mutex guards both,
 * and the private helpers expect it to be held. No thread runs in the background: frames,
 * unplugging and returning are worked out from the clock or the file system when a call comes in.
 */
#include "platform/v4l2/FakeV4l2Io.h"

#include <libyuv/convert_from_argb.h>
#include <linux/videodev2.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <sstream>
#include <thread>

namespace ov::v4l2 {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kPage = 4096;

// Rounds up to a whole number of pages: 1 gives 4096, 4096 stays 4096 and 4097 gives 8192.
std::size_t roundUpToPage(std::size_t n)
{
    return (n + kPage - 1) / kPage * kPage;
}

std::size_t payloadCapacity(const FakeFormat& f)
{
    // MJPG frames vary in size; the raw size bounds them for these pictures.
    return static_cast<std::size_t>(f.width) * f.height * 2 + 4096;
}

std::uint32_t fourccFromText(const std::string& s)
{
    // Zero marks a name that is not a FourCC; fromDescription drops such a format.
    if (s.size() != 4)
        return 0;
    return v4l2_fourcc(s[0], s[1], s[2], s[3]);
}

std::string trim(const std::string& s)
{
    // Text of blanks alone has no first character to find and gives an empty string; the check
    // comes before substr, which would throw on that position.
    const auto b = s.find_first_not_of(" \t");
    const auto e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The picture as BGRA bytes, top row first.
std::vector<std::uint8_t> patternArgb(int width, int height)
{
    std::vector<std::uint8_t> argb(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // The integer division gives the middle row of an odd height to the lower colour: with 5
        // rows, rows 0 and 1 are upper and rows 2 to 4 lower.
        const std::uint8_t* rgb = y < height / 2 ? kFakeUpperColour : kFakeLowerColour;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &argb[(static_cast<std::size_t>(y) * width + x) * 4];
            // The colour constants are in red, green, blue order, so they are written in reverse
            // to give BGRA.
            p[0] = rgb[2];
            p[1] = rgb[1];
            p[2] = rgb[0];
            p[3] = 255;
        }
    }
    return argb;
}

} // namespace

// State of one device, shared by its openers. It is held by pointer in devices_, so the Device
// pointer in a Handle stays valid for as long as the FakeV4l2Io exists.
struct FakeV4l2Io::Device {
    std::string path;
    FakeDeviceProfile profile;
    std::vector<std::uint32_t> fourccs; // distinct, in order of first listing
    Handle* owner = nullptr; // the opener that holds buffers or streams
    bool unplugged = false;
    bool vanished = false; // its one vanishing has happened
    Clock::time_point back = Clock::time_point::max(); // when an unplugged device returns
    // Counts over all openers and is not reset when a stream restarts; vanishAfter is compared
    // with this total.
    std::uint64_t delivered = 0;
    // Built-in pictures by pixel format, width and height, so that a JPEG is encoded once and not
    // for each frame.
    std::map<std::tuple<std::uint32_t, int, int>, std::vector<std::uint8_t>> patternCache;
};

// State of one open descriptor. The entries of buffers and queued share an index, and queued[i] is
// true exactly while i is in queue; code that changes one must change the other.
struct FakeV4l2Io::Handle {
    Device* device = nullptr;
    bool gone = false; // its device was unplugged while it was open
    FakeFormat format;
    std::vector<std::vector<std::uint8_t>> buffers;
    std::vector<bool> queued;
    std::vector<std::uint32_t> bytesUsed;
    std::deque<std::uint32_t> queue;
    bool streaming = false;
    Clock::time_point start;
    std::uint64_t nextIndex = 0;
    std::int64_t startMicros = 0;

    // Whole microseconds, so 30 fps gives 33333. The lower bound of 1 keeps a rate of zero from
    // dividing by zero.
    Clock::duration interval() const { return std::chrono::microseconds(1000000 / std::max(1, format.fps)); }
    // Counted from the start of the stream and not from the last dequeue, so a slow reader does
    // not shift the schedule: overdue frames can be taken one after another without waiting.
    Clock::time_point due() const { return start + interval() * static_cast<std::int64_t>(nextIndex); }
};

FakeV4l2Io::FakeV4l2Io(std::vector<FakeDeviceProfile> devices)
{
    int n = 0;
    for (auto& profile : devices) {
        auto device = std::make_unique<Device>();
        // Paths count from 0 and the made-up bus names from 1, because n has already moved on: the
        // first device is /dev/video0 with usb-fake-1.
        device->path = "/dev/video" + std::to_string(n++);
        if (profile.busInfo.empty())
            profile.busInfo = "usb-fake-" + std::to_string(n);
        for (const auto& f : profile.formats)
            if (std::find(device->fourccs.begin(), device->fourccs.end(), f.fourcc) == device->fourccs.end())
                device->fourccs.push_back(f.fourcc);
        // Moved last, since the loop above still reads the formats from profile.
        device->profile = std::move(profile);
        devices_.push_back(std::move(device));
    }
}

// Defined here because destroying the unique_ptr members needs the complete Device and Handle
// types, which the header only declares.
FakeV4l2Io::~FakeV4l2Io() = default;

// Splits at semicolons into devices, at the first equals sign into name and list, and at commas
// into entries. Entries that cannot be read are skipped, and a device without a name or a usable
// format is dropped as a whole.
std::shared_ptr<FakeV4l2Io> FakeV4l2Io::fromDescription(const std::string& text)
{
    std::vector<FakeDeviceProfile> profiles;
    std::stringstream devices(text);
    std::string item;
    while (std::getline(devices, item, ';')) {
        const auto eq = item.find('=');
        if (eq == std::string::npos)
            continue;
        FakeDeviceProfile profile;
        profile.card = trim(item.substr(0, eq));
        profile.controls = webcamControls();
        std::stringstream formats(item.substr(eq + 1));
        std::string one;
        while (std::getline(formats, one, ',')) {
            one = trim(one);
            if (one == "busy") {
                profile.busy = true;
                continue;
            }
            if (one.rfind("unplugged while ", 0) == 0) {
                // 16 is the length of the prefix including its last space. As the text is already
                // split, the path cannot contain a comma or a semicolon.
                profile.unpluggedWhile = trim(one.substr(16));
                continue;
            }
            int after = 0, away = 0;
            char end = 0;
            // The extra %c detects trailing text: "vanish 10 2" reads two values and is accepted,
            // while "vanish 10 2x" reads three and is not.
            if (std::sscanf(one.c_str(), "vanish %d %d%c", &after, &away, &end) == 2) {
                if (after > 0 && away >= 0) {
                    profile.vanishAfter = after;
                    profile.awaySeconds = away;
                }
                continue;
            }
            char name[5] = {};
            FakeFormat f;
            // Three values are enough, as the rate is optional: "YUYV 640x480" keeps the default
            // of 30 fps. The width limit of 4 leaves room for the terminator in name.
            if (std::sscanf(one.c_str(), "%4s %dx%d@%d", name, &f.width, &f.height, &f.fps) >= 3) {
                f.fourcc = fourccFromText(name);
                // The width must be even because YUYV stores two neighbouring pixels with shared
                // colour values.
                if (f.fourcc && f.width > 0 && f.height > 0 && f.width % 2 == 0 && f.fps > 0)
                    profile.formats.push_back(f);
            }
        }
        // A dropped device uses up no number, since paths are assigned later in the constructor.
        if (!profile.card.empty() && !profile.formats.empty())
            profiles.push_back(std::move(profile));
    }
    if (profiles.empty())
        return nullptr;
    return std::make_shared<FakeV4l2Io>(std::move(profiles));
}

std::vector<FakeControl> FakeV4l2Io::webcamControls()
{
    // Each control starts at its default value and has a step of 1.
    auto c
        = [](std::uint32_t id, const char* name, int mn, int mx, int def, std::uint32_t type = V4L2_CTRL_TYPE_INTEGER) {
              return FakeControl {id, name, mn, mx, 1, def, def, type};
          };
    return {
        c(V4L2_CID_BRIGHTNESS, "Brightness", 0, 255, 128),
        c(V4L2_CID_CONTRAST, "Contrast", 0, 255, 32),
        c(V4L2_CID_HUE, "Hue", -180, 180, 0),
        c(V4L2_CID_SATURATION, "Saturation", 0, 255, 64),
        c(V4L2_CID_SHARPNESS, "Sharpness", 0, 7, 3),
        c(V4L2_CID_GAMMA, "Gamma", 90, 150, 120),
        c(V4L2_CID_AUTO_WHITE_BALANCE, "White Balance, Automatic", 0, 1, 1, V4L2_CTRL_TYPE_BOOLEAN),
        c(V4L2_CID_WHITE_BALANCE_TEMPERATURE, "White Balance Temperature", 2800, 6500, 4600),
        c(V4L2_CID_BACKLIGHT_COMPENSATION, "Backlight Compensation", 0, 2, 1),
        c(V4L2_CID_GAIN, "Gain", 0, 100, 0),
        c(V4L2_CID_PAN_ABSOLUTE, "Pan, Absolute", -36000, 36000, 0),
        c(V4L2_CID_TILT_ABSOLUTE, "Tilt, Absolute", -36000, 36000, 0),
        c(V4L2_CID_ZOOM_ABSOLUTE, "Zoom, Absolute", 100, 500, 100),
        c(V4L2_CID_EXPOSURE_AUTO, "Auto Exposure", 0, 3, 3, V4L2_CTRL_TYPE_MENU),
        c(V4L2_CID_EXPOSURE_ABSOLUTE, "Exposure Time, Absolute", 3, 2047, 250),
        c(V4L2_CID_FOCUS_AUTO, "Focus, Automatic Continuous", 0, 1, 1, V4L2_CTRL_TYPE_BOOLEAN),
        c(V4L2_CID_FOCUS_ABSOLUTE, "Focus, Absolute", 0, 250, 0),
    };
}

std::vector<std::uint8_t> FakeV4l2Io::patternFrame(std::uint32_t fourcc, int width, int height)
{
    // Both formats are made from the same BGRA picture. An unsupported pixel format or a failed
    // JPEG encoding gives an empty result.
    const std::vector<std::uint8_t> argb = patternArgb(width, height);
    if (fourcc == V4L2_PIX_FMT_YUYV) {
        std::vector<std::uint8_t> yuyv(static_cast<std::size_t>(width) * height * 2);
        // What libyuv calls ARGB lies in memory as blue, green, red, alpha, which is the order
        // patternArgb writes.
        libyuv::ARGBToYUY2(argb.data(), width * 4, yuyv.data(), width * 2, width, height);
        return yuyv;
    }
    if (fourcc == V4L2_PIX_FMT_MJPEG) {
        tjhandle tj = tjInitCompress();
        // Starting from null with size 0 lets TurboJPEG allocate the output, which is why it must
        // be released with tjFree.
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        std::vector<std::uint8_t> out;
        if (tj
            && tjCompress2(tj, argb.data(), width, width * 4, height, TJPF_BGRA, &jpeg, &size, TJSAMP_422, 90, 0) == 0)
            out.assign(jpeg, jpeg + size);
        tjFree(jpeg);
        if (tj)
            tjDestroy(tj);
        return out;
    }
    return {};
}

// Null for an unknown path. The result points into devices_ and is not owned by the caller.
FakeV4l2Io::Device* FakeV4l2Io::deviceOf(const std::string& path) const
{
    for (const auto& d : devices_)
        if (d->path == path)
            return d.get();
    return nullptr;
}

std::uint64_t FakeV4l2Io::framesDelivered(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Device* d = deviceOf(path);
    return d ? d->delivered : 0;
}

// An unknown path or control gives 0, which cannot be told apart from a control that is set to 0.
std::int32_t FakeV4l2Io::controlValue(const std::string& path, std::uint32_t id) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (const Device* d = deviceOf(path))
        for (const auto& c : d->profile.controls)
            if (c.id == id)
                return c.value;
    return 0;
}

// Affects later requests to set the format, allocate buffers or start streaming. A stream that is
// already running goes on, as dequeuing does not look at the flag.
void FakeV4l2Io::setBusy(const std::string& path, bool busy)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (Device* d = deviceOf(path))
        d->profile.busy = busy;
}

void FakeV4l2Io::unplug(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The largest time point is one the clock does not reach, so the time check in comeBackIfDue
    // does not end this absence.
    if (Device* d = deviceOf(path))
        goAway(*d, Clock::time_point::max());
}

void FakeV4l2Io::goAway(Device& device, Clock::time_point back)
{
    device.unplugged = true;
    device.back = back;
    // Frees the device for whoever opens it after its return. The old handles stay in handles_
    // marked as gone, so their descriptors can still be closed but serve no more requests.
    device.owner = nullptr;
    for (auto& [fd, handle] : handles_) {
        if (handle->device != &device)
            continue;
        handle->gone = true;
        handle->streaming = false;
    }
}

void FakeV4l2Io::pullIfAsked(Device& device)
{
    // The error_code overload keeps a failed file check from throwing out of the caller.
    std::error_code error;
    if (!device.unplugged && !device.profile.unpluggedWhile.empty()
        && std::filesystem::exists(device.profile.unpluggedWhile, error))
        goAway(device, Clock::time_point::max());
}

// Called when devices are listed or opened, so a return takes effect at the next such call and not
// at the moment it falls due.
void FakeV4l2Io::comeBackIfDue(Device& device)
{
    // With a cable file, the file alone decides and the return time is not read. The device is
    // plugged in first if the file is gone, then pulled if the file is there.
    if (!device.profile.unpluggedWhile.empty()) {
        std::error_code error;
        if (device.unplugged && !std::filesystem::exists(device.profile.unpluggedWhile, error))
            device.unplugged = false;
        pullIfAsked(device);
        return;
    }
    if (device.unplugged && Clock::now() >= device.back)
        device.unplugged = false;
}

std::vector<std::string> FakeV4l2Io::deviceNodes()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> nodes;
    for (const auto& d : devices_) {
        comeBackIfDue(*d);
        if (!d->unplugged)
            nodes.push_back(d->path);
    }
    return nodes;
}

int FakeV4l2Io::open(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Device* d = deviceOf(path);
    if (d)
        comeBackIfDue(*d);
    if (!d || d->unplugged) {
        errno = ENOENT;
        return -1;
    }
    auto handle = std::make_unique<Handle>();
    handle->device = d;
    // Needs a profile with at least one format; fromDescription guarantees that, and other callers
    // of the constructor must too.
    handle->format = d->profile.formats.front();
    // Descriptors count up and are not reused, so a stale one fails with EBADF instead of reaching
    // a later opener.
    const int fd = nextFd_++;
    handles_[fd] = std::move(handle);
    return fd;
}

int FakeV4l2Io::close(int fd)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handles_.find(fd);
    if (it == handles_.end()) {
        errno = EBADF;
        return -1;
    }
    // Only the owner gives the device up; closing a second descriptor must not release the stream
    // of the first.
    if (!it->second->gone && it->second->device->owner == it->second.get())
        it->second->device->owner = nullptr;
    // This also frees the buffers, so pointers obtained from mmap are invalid from here on.
    handles_.erase(it);
    return 0;
}

int FakeV4l2Io::ioctl(int fd, unsigned long request, void* arg)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handles_.find(fd);
    if (it == handles_.end()) {
        errno = EBADF;
        return -1;
    }
    // Done before the check below, so the very call that notices the cable file already fails with
    // ENODEV.
    pullIfAsked(*it->second->device);
    // An opener of a device that went away reaches nothing any more.
    if (it->second->gone) {
        errno = ENODEV;
        return -1;
    }
    return ioctlLocked(*it->second, *it->second->device, request, arg);
}

// Answers one request with the mutex held, returning 0, or -1 with errno set. The request decides
// which structure arg must point to.
int FakeV4l2Io::ioctlLocked(Handle& h, Device& d, unsigned long request, void* arg)
{
    auto fail = [](int e) {
        errno = e;
        return -1;
    };
    // Ownership comes from allocating buffers, not from opening, so further openers can still
    // query formats and controls.
    const bool heldElsewhere = d.owner && d.owner != &h;
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto* cap = static_cast<v4l2_capability*>(arg);
        std::memset(cap, 0, sizeof(*cap));
        std::strncpy(reinterpret_cast<char*>(cap->driver), "vantiro-fake", sizeof(cap->driver) - 1);
        // Copying one byte less than the field holds keeps the zero from memset as terminator when
        // a name is too long.
        std::strncpy(reinterpret_cast<char*>(cap->card), d.profile.card.c_str(), sizeof(cap->card) - 1);
        std::strncpy(reinterpret_cast<char*>(cap->bus_info), d.profile.busInfo.c_str(), sizeof(cap->bus_info) - 1);
        cap->device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
        cap->capabilities = cap->device_caps | V4L2_CAP_DEVICE_CAPS;
        return 0;
    }
    case VIDIOC_ENUM_FMT: {
        auto* f = static_cast<v4l2_fmtdesc*>(arg);
        // EINVAL past the last index is how V4L2 tells a caller that the enumeration is over.
        if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || f->index >= d.fourccs.size())
            return fail(EINVAL);
        f->pixelformat = d.fourccs[f->index];
        f->flags = f->pixelformat == V4L2_PIX_FMT_MJPEG ? V4L2_FMT_FLAG_COMPRESSED : 0;
        // The FourCC has no terminator, so the precision of 4 stops the read after its four bytes.
        std::snprintf(reinterpret_cast<char*>(f->description), sizeof(f->description), "%.4s",
            reinterpret_cast<const char*>(&f->pixelformat));
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        auto* s = static_cast<v4l2_frmsizeenum*>(arg);
        std::uint32_t n = 0;
        for (const auto& f : d.profile.formats) {
            if (f.fourcc != s->pixel_format)
                continue;
            // Only sizes of the requested pixel format are counted. With YUYV 640x480, MJPG
            // 1280x720 and YUYV 320x240, index 1 for YUYV is 320x240.
            if (n++ == s->index) {
                s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
                s->discrete.width = f.width;
                s->discrete.height = f.height;
                return 0;
            }
        }
        return fail(EINVAL);
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
        auto* i = static_cast<v4l2_frmivalenum*>(arg);
        // One interval is offered for a size, taken from the first entry that matches.
        if (i->index != 0)
            return fail(EINVAL);
        for (const auto& f : d.profile.formats) {
            if (f.fourcc == i->pixel_format && f.width == static_cast<int>(i->width)
                && f.height == static_cast<int>(i->height)) {
                i->type = V4L2_FRMIVAL_TYPE_DISCRETE;
                i->discrete.numerator = 1;
                i->discrete.denominator = f.fps;
                return 0;
            }
        }
        return fail(EINVAL);
    }
    case VIDIOC_G_FMT:
    case VIDIOC_S_FMT:
    case VIDIOC_TRY_FMT: {
        auto* fmt = static_cast<v4l2_format*>(arg);
        if (fmt->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return fail(EINVAL);
        FakeFormat chosen = h.format;
        if (request != VIDIOC_G_FMT) {
            // Existing buffers were sized for the current format, so they must be released with a
            // request for 0 buffers before it can change. Trying a format stores nothing and is
            // not refused.
            if (request == VIDIOC_S_FMT && (d.profile.busy || heldElsewhere || !h.buffers.empty()))
                return fail(EBUSY);
            // Like drivers: an unknown format falls back to the first, an
            // unknown size to the nearest of that format.
            std::uint32_t fourcc = fmt->fmt.pix.pixelformat;
            if (std::find(d.fourccs.begin(), d.fourccs.end(), fourcc) == d.fourccs.end())
                fourcc = d.fourccs.front();
            // -1 means nothing found yet; on a tie the entry listed first wins. Asking for 800x600
            // with 640x480 and 1280x720 on offer compares 280 with 600 and picks 640x480.
            long best = -1;
            for (const auto& f : d.profile.formats) {
                if (f.fourcc != fourcc)
                    continue;
                const long dist = std::labs(f.width - static_cast<long>(fmt->fmt.pix.width))
                    + std::labs(f.height - static_cast<long>(fmt->fmt.pix.height));
                if (best < 0 || dist < best) {
                    best = dist;
                    chosen = f;
                }
            }
            if (request == VIDIOC_S_FMT)
                h.format = chosen;
        }
        // Cleared only now, because the search above still reads the requested size from it.
        std::memset(&fmt->fmt.pix, 0, sizeof(fmt->fmt.pix));
        fmt->fmt.pix.width = chosen.width;
        fmt->fmt.pix.height = chosen.height;
        fmt->fmt.pix.pixelformat = chosen.fourcc;
        fmt->fmt.pix.field = V4L2_FIELD_NONE;
        // A row length makes sense only for uncompressed data: 1280 bytes for a YUYV width of 640,
        // and 0 for MJPG.
        fmt->fmt.pix.bytesperline = chosen.fourcc == V4L2_PIX_FMT_YUYV ? chosen.width * 2 : 0;
        fmt->fmt.pix.sizeimage = static_cast<std::uint32_t>(payloadCapacity(chosen));
        return 0;
    }
    case VIDIOC_G_PARM:
    case VIDIOC_S_PARM: {
        auto* p = static_cast<v4l2_streamparm*>(arg);
        p->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
        p->parm.capture.timeperframe.numerator = 1;
        // The rate belongs to the chosen format, so a requested rate is not taken up; the reply
        // states the one in force.
        p->parm.capture.timeperframe.denominator = h.format.fps;
        return 0;
    }
    case VIDIOC_QUERYCTRL: {
        auto* q = static_cast<v4l2_queryctrl*>(arg);
        for (const auto& c : d.profile.controls) {
            if (c.id == q->id) {
                // Clears everything behind the id, which the caller filled in and expects back.
                std::memset(reinterpret_cast<char*>(q) + sizeof(q->id), 0, sizeof(*q) - sizeof(q->id));
                q->type = c.type;
                std::strncpy(reinterpret_cast<char*>(q->name), c.name.c_str(), sizeof(q->name) - 1);
                q->minimum = c.minimum;
                q->maximum = c.maximum;
                q->step = c.step;
                q->default_value = c.defaultValue;
                return 0;
            }
        }
        return fail(EINVAL);
    }
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL: {
        auto* v = static_cast<v4l2_control*>(arg);
        for (auto& c : d.profile.controls) {
            if (c.id != v->id)
                continue;
            if (request == VIDIOC_G_CTRL) {
                v->value = c.value;
                return 0;
            }
            // A value out of range is refused and the old one kept. Accepted values are stored
            // with the device, so they outlast the descriptor that set them.
            if (v->value < c.minimum || v->value > c.maximum)
                return fail(ERANGE);
            c.value = v->value;
            return 0;
        }
        return fail(EINVAL);
    }
    case VIDIOC_REQBUFS: {
        auto* r = static_cast<v4l2_requestbuffers*>(arg);
        if (r->memory != V4L2_MEMORY_MMAP)
            return fail(EINVAL);
        // A busy device still accepts a count of 0, so that buffers allocated earlier can be
        // released.
        if (heldElsewhere || (d.profile.busy && r->count > 0))
            return fail(EBUSY);
        if (h.streaming)
            return fail(EBUSY);
        // Frees the old buffers, which invalidates pointers that mmap returned for them.
        h.buffers.clear();
        h.queued.clear();
        h.bytesUsed.clear();
        h.queue.clear();
        // At most 8 buffers are granted: a request for 20 gets 8, and the caller learns the number
        // from count.
        const std::uint32_t count = std::min<std::uint32_t>(r->count, 8);
        for (std::uint32_t i = 0; i < count; ++i)
            h.buffers.emplace_back(roundUpToPage(payloadCapacity(h.format)));
        h.queued.assign(count, false);
        h.bytesUsed.assign(count, 0);
        r->count = count;
        // Allocating buffers takes the device and a count of 0 gives it back. Another holder was
        // ruled out above, so its ownership cannot be cleared here.
        d.owner = count ? &h : nullptr;
        return 0;
    }
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        if (b->index >= h.buffers.size())
            return fail(EINVAL);
        if (request == VIDIOC_QUERYBUF) {
            b->length = static_cast<std::uint32_t>(h.buffers[b->index].size());
            // The offset is a token that mmap divides back into the index, which works because the
            // buffers are equally large. At 640x480 a buffer has 618496 bytes, so index 2 gets
            // offset 1236992.
            b->m.offset = static_cast<std::uint32_t>(b->index * h.buffers[0].size());
            b->flags = h.queued[b->index] ? V4L2_BUF_FLAG_QUEUED : 0;
            return 0;
        }
        // Refusing a second queueing keeps each index in the queue at most once.
        if (h.queued[b->index])
            return fail(EINVAL);
        h.queued[b->index] = true;
        h.queue.push_back(b->index);
        return 0;
    }
    case VIDIOC_DQBUF: {
        auto* b = static_cast<v4l2_buffer*>(arg);
        if (!h.streaming)
            return fail(EINVAL);
        // Does not block: with no queued buffer or no frame due the caller gets EAGAIN, and
        // waitFrame does the waiting.
        if (h.queue.empty() || Clock::now() < h.due())
            return fail(EAGAIN);
        const std::uint32_t index = h.queue.front();
        h.queue.pop_front();
        h.queued[index] = false;
        std::vector<std::uint8_t> payload;
        if (d.profile.frames) {
            // Runs with the mutex held, so the callback must not call methods of this object that
            // lock it, or it would deadlock.
            d.profile.frames(h.format, h.nextIndex, payload);
        } else {
            auto key = std::make_tuple(h.format.fourcc, h.format.width, h.format.height);
            auto cached = d.patternCache.find(key);
            if (cached == d.patternCache.end())
                cached
                    = d.patternCache.emplace(key, patternFrame(h.format.fourcc, h.format.width, h.format.height)).first;
            payload = cached->second;
        }
        // A payload larger than the buffer is cut off, so the copy stays within the buffer.
        const std::size_t n = std::min(payload.size(), h.buffers[index].size());
        std::memcpy(h.buffers[index].data(), payload.data(), n);
        // Multiplying before dividing keeps rounding from adding up: at 30 fps frame 1 lies 33333
        // microseconds after the start and frame 30 exactly 1000000.
        const std::int64_t micros = h.startMicros + static_cast<std::int64_t>(h.nextIndex) * 1000000 / h.format.fps;
        std::memset(b, 0, sizeof(*b));
        b->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b->memory = V4L2_MEMORY_MMAP;
        b->index = index;
        b->bytesused = static_cast<std::uint32_t>(n);
        b->sequence = static_cast<std::uint32_t>(h.nextIndex);
        b->timestamp.tv_sec = micros / 1000000;
        b->timestamp.tv_usec = micros % 1000000;
        b->flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC;
        ++h.nextIndex;
        ++d.delivered;
        // Checked after the buffer is filled, so the last picture still arrives. With "vanish 10
        // 2" the tenth dequeue succeeds, the next request on that descriptor gets ENODEV, and the
        // device can be opened again two seconds later.
        if (d.profile.vanishAfter > 0 && !d.vanished && d.delivered >= std::uint64_t(d.profile.vanishAfter)) {
            d.vanished = true;
            goAway(d, Clock::now() + std::chrono::seconds(d.profile.awaySeconds));
        }
        return 0;
    }
    case VIDIOC_STREAMON: {
        // Being held by another takes precedence over missing buffers when both apply.
        if (d.profile.busy || heldElsewhere || h.buffers.empty())
            return fail(d.profile.busy || heldElsewhere ? EBUSY : EINVAL);
        // Starting a running stream again succeeds but keeps its schedule and frame numbers. After
        // a fresh start, frame 0 is due at once.
        if (!h.streaming) {
            h.streaming = true;
            h.start = Clock::now();
            h.nextIndex = 0;
            h.startMicros = std::chrono::duration_cast<std::chrono::microseconds>(h.start.time_since_epoch()).count();
        }
        return 0;
    }
    case VIDIOC_STREAMOFF: {
        // Buffers and ownership stay, but the queue is emptied, so the caller must queue buffers
        // again before frames can arrive.
        h.streaming = false;
        h.queue.clear();
        std::fill(h.queued.begin(), h.queued.end(), false);
        return 0;
    }
    default:
        // The answer V4L2 gives for a request a device does not support.
        return fail(ENOTTY);
    }
}

// Hands out a pointer into the handle's own buffer, which stays the owner. Failure is reported as
// null with errno set, not as MAP_FAILED.
void* FakeV4l2Io::mmap(std::size_t length, int fd, off_t offset)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = handles_.find(fd);
    if (it == handles_.end() || it->second->buffers.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    Handle& h = *it->second;
    const std::size_t index = static_cast<std::size_t>(offset) / h.buffers[0].size();
    if (index >= h.buffers.size() || length > h.buffers[index].size()) {
        errno = EINVAL;
        return nullptr;
    }
    return h.buffers[index].data();
}

int FakeV4l2Io::munmap(void*, std::size_t)
{
    // Nothing was mapped, and the memory goes when the buffers are replaced or the descriptor is
    // closed.
    return 0;
}

// Returns 1 when a frame is due, 0 on timeout and -1 with errno on failure. The frame stays queued
// until it is dequeued.
int FakeV4l2Io::waitFrame(int fd, int timeoutMs)
{
    Clock::time_point due;
    {
        // The lock covers only reading the due time; sleeping with it held would block every other
        // caller. The device may go away during the sleep, so a dequeue after a result of 1 can
        // still fail.
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = handles_.find(fd);
        if (it == handles_.end()) {
            errno = EBADF;
            return -1;
        }
        if (it->second->gone) {
            errno = ENODEV;
            return -1;
        }
        if (!it->second->streaming || it->second->queue.empty()) {
            // Without a running stream or a queued buffer no frame can come, so this forces the
            // full timeout.
            due = Clock::time_point::max();
        } else {
            due = it->second->due();
        }
    }
    const auto limit = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // With a frame due in 20 ms and a timeout of 5 ms, this sleeps 5 ms and returns 0.
    if (due > limit) {
        std::this_thread::sleep_until(limit);
        return 0;
    }
    // Returns at once for a frame that is overdue.
    std::this_thread::sleep_until(due);
    return 1;
}

} // namespace ov::v4l2
