// Stands in for the engine in camera tests: writes 640 × 480 frames through
// the filter's TrsData_buf, the top half of the picture in one colour and
// the bottom half in another, until it is ended (or after the given seconds,
// when given): a test ends it when it is done, however long that took.
#include "platform/com/ComRuntime.h"
#include "filter/TrsData_buf.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 0;
    TrsData_buf* area = nullptr;
    const HRESULT hr = CoCreateInstance(
        CLSID_OvFilter, nullptr, CLSCTX_INPROC_SERVER, IID_TrsData_buf, reinterpret_cast<void**>(&area));
    if (FAILED(hr) || !area) {
        std::printf("cannot reach the camera: 0x%08X\n", static_cast<unsigned>(hr));
        return 1;
    }
    constexpr int w = 640, h = 480;
    std::vector<std::uint8_t> record(sizeof(FrameHeader) + std::size_t(w) * h * 4);
    FrameHeader header {};
    header.payloadBytes = w * h * 4;
    header.width = w;
    header.height = h;
    std::uint8_t* pixels = record.data() + sizeof(FrameHeader);
    for (int row = 0; row < h; ++row) {
        // Rows bottom-up: the first half in memory is the bottom of the picture.
        const bool top = row >= h / 2;
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = pixels + (std::size_t(row) * w + x) * 4;
            p[0] = top ? 60 : 90;
            p[1] = top ? 40 : 180;
            p[2] = top ? 200 : 30;
            p[3] = 255;
        }
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (int n = 0; seconds <= 0 || std::chrono::steady_clock::now() < end; ++n) {
        header.sampleTime = n * 1000000LL;
        std::memcpy(record.data(), &header, sizeof header);
        area->SetFrameData(record.data(), std::int32_t(record.size()));
        if (n == 0) {
            std::printf("writing\n");
            std::fflush(stdout);
        }
        // Ten a second: a client takes a picture older than two seconds for
        // an engine that is gone, and a writer that keeps the processor
        // busy with 50 copies a second is the first to fall that far behind
        // on a loaded machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    area->Release();
    return 0;
}
