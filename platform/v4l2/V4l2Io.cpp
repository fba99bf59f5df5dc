#include "platform/v4l2/V4l2Io.h"

#include "platform/v4l2/FakeV4l2Io.h"
#include "platform/v4l2/LibV4l2Io.h"

#include <cstdlib>
#include <mutex>

namespace ov::v4l2 {

namespace {

std::mutex& ioMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<V4l2Io>& current()
{
    static std::shared_ptr<V4l2Io> io;
    return io;
}

std::shared_ptr<V4l2Io> defaultIo()
{
    if (const char* fake = std::getenv("VANTIRO_V4L2_FAKE"); fake && *fake)
        if (auto io = FakeV4l2Io::fromDescription(fake))
            return io;
    return std::make_shared<LibV4l2Io>();
}

} // namespace

std::shared_ptr<V4l2Io> systemV4l2Io()
{
    std::lock_guard<std::mutex> lock(ioMutex());
    if (!current())
        current() = defaultIo();
    return current();
}

void setSystemV4l2Io(std::shared_ptr<V4l2Io> io)
{
    std::lock_guard<std::mutex> lock(ioMutex());
    current() = std::move(io);
}

} // namespace ov::v4l2
