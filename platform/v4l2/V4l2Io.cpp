#include "platform/v4l2/V4l2Io.h"

#include "platform/v4l2/FakeV4l2Io.h"
#include "platform/v4l2/LibV4l2Io.h"

#include <cstdlib>
#include <mutex>
#include <string>

namespace ov::v4l2 {

namespace {

std::mutex& ioMutex()
{
    static std::mutex m;
    return m;
}

// The process's device access, and the fake-camera setting it was made from.
struct Access {
    std::shared_ptr<V4l2Io> io;
    std::string madeFrom;
    bool replaced = false; // set by setSystemV4l2Io: kept whatever the setting
};

Access& current()
{
    static Access access;
    return access;
}

std::shared_ptr<V4l2Io> defaultIo(const std::string& fake)
{
    if (!fake.empty())
        if (auto io = FakeV4l2Io::fromDescription(fake))
            return io;
    return std::make_shared<LibV4l2Io>();
}

} // namespace

std::shared_ptr<V4l2Io> systemV4l2Io()
{
    std::lock_guard<std::mutex> lock(ioMutex());
    Access& access = current();
    // A program's setting stays as it started, so its devices are made once.
    // Tests set it anew for each case they run in one process: a changed
    // setting makes its own devices, not the last case's.
    const char* setting = std::getenv("VANTIRO_V4L2_FAKE");
    const std::string fake = setting ? setting : "";
    if (!access.io || (!access.replaced && fake != access.madeFrom)) {
        access.io = defaultIo(fake);
        access.madeFrom = fake;
        access.replaced = false;
    }
    return access.io;
}

void setSystemV4l2Io(std::shared_ptr<V4l2Io> io)
{
    std::lock_guard<std::mutex> lock(ioMutex());
    Access& access = current();
    access.replaced = io != nullptr;
    access.io = std::move(io);
}

} // namespace ov::v4l2
