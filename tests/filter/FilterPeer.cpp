// The second process of the camera's two-process tests. Commands:
//   read-frame   the requested size, the frame header and a hash of its pixels
//   set-size W H asks for W × H through TrsData_buf
//   applist      the requested size and the client names the engine would get
//   grab         one 640 × 480 RGB24 sample of the camera, as a hash
//   post W H S   writes numbered W × H frames at 30 a second for S seconds, as
//                the engine does: every pixel of frame n is B = n % 256,
//                G = n / 256 % 256, R = 0x80

#include "tests/filter/CameraGraph.h"
#include "platform/shm/SharedSection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

TrsData_buf* engineSide()
{
    IBaseFilter* filter = createObject<IBaseFilter>(CLSID_OvFilter, IID_IBaseFilter);
    if (!filter)
        return nullptr;
    TrsData_buf* buf = nullptr;
    filter->QueryInterface(IID_TrsData_buf, reinterpret_cast<void**>(&buf));
    filter->Release();
    return buf;
}

int readFrame()
{
    TrsData_buf* buf = engineSide();
    if (!buf)
        return 3;
    std::int32_t w = 0, h = 0;
    buf->GetRequestedSize(&w, &h);
    std::printf("requested %d %d\n", w, h);
    auto section = SharedSection::attach();
    if (!section)
        return 4;
    const SharedFrameArea* area = section->area();
    const FrameHeader& hd = area->header;
    std::printf("header %d %d %d %lld\n", hd.payloadBytes, hd.width, hd.height, static_cast<long long>(hd.sampleTime));
    std::printf("valid %d payload %d\n", area->frameValid, area->payloadBytes);
    const std::size_t n = std::min<std::size_t>(std::size_t(hd.width) * hd.height * 4, SharedFrameArea::kPixelRoom);
    std::printf("pixels %llx\n", static_cast<unsigned long long>(fnv1a(area->pixels, n)));
    buf->Release();
    return 0;
}

int applist()
{
    TrsData_buf* buf = engineSide();
    if (!buf)
        return 3;
    std::int32_t w = 0, h = 0, count = 0;
    buf->GetRequestedSize(&w, &h);
    std::printf("requested %d %d\n", w, h);
    std::vector<char16_t> names(99 * 100);
    buf->GetUsedApplist(names.data(), &count);
    for (int i = 0; i < count; ++i) {
        std::string narrow;
        for (const char16_t* c = names.data() + i * 100; *c; ++c)
            narrow.push_back(static_cast<char>(*c));
        std::printf("name %s\n", narrow.c_str());
    }
    buf->Release();
    return 0;
}

int grab()
{
    CameraGraph g;
    if (!g.ok() || FAILED(g.connect()) || FAILED(g.control->Run()))
        return 3;
    if (!g.catcher.wait(1))
        return 4;
    const auto s = g.catcher.sample(0);
    std::printf("grab %zu %llx\n", s.size(), static_cast<unsigned long long>(fnv1a(s.data(), s.size())));
    return 0;
}

int postNumbered(int width, int height, int seconds)
{
    TrsData_buf* buf = engineSide();
    if (!buf || width <= 0 || height <= 0 || std::size_t(width) * height * 4 > SharedFrameArea::kPixelRoom)
        return 3;
    std::vector<std::uint8_t> record(SharedFrameArea::kRecordBytes, 0);
    FrameHeader h {};
    h.payloadBytes = width * height * 4;
    h.width = width;
    h.height = height;
    const auto start = std::chrono::steady_clock::now();
    const int frames = seconds * 30;
    for (int n = 0; n < frames; ++n) {
        h.sampleTime = n;
        std::memcpy(record.data(), &h, sizeof h);
        const std::uint8_t pixel[4] = {std::uint8_t(n), std::uint8_t(n >> 8), 0x80, 0xFF};
        for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
            std::memcpy(&record[sizeof h + i * 4], pixel, 4);
        // The engine's pace: one frame every thirtieth of a second.
        std::this_thread::sleep_until(start + std::chrono::microseconds(33333) * n);
        buf->SetFrameData(record.data(), static_cast<std::int32_t>(record.size()));
    }
    std::printf("posted %d\n", frames);
    buf->Release();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "read-frame") == 0)
        return readFrame();
    if (argc >= 2 && std::strcmp(argv[1], "applist") == 0)
        return applist();
    if (argc >= 2 && std::strcmp(argv[1], "grab") == 0)
        return grab();
    if (argc == 5 && std::strcmp(argv[1], "post") == 0)
        return postNumbered(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 4 && std::strcmp(argv[1], "set-size") == 0) {
        TrsData_buf* buf = engineSide();
        if (!buf)
            return 3;
        buf->SetRequestedSize(std::atoi(argv[2]), std::atoi(argv[3]));
        buf->Release();
        return 0;
    }
    return 1;
}
