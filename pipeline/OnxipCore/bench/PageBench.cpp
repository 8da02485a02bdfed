// Page image costs on an A4 colour page at 300 dpi (2480 x 3508): the grey
// image made from colour, JPEG encoding of the page, and the JPEG page
// decoded on demand into colour and grey.
#include "pipeline/include/OnxipCommon.h"
#include "pipeline/include/OnxipCore.h"
#include "platform/ijl/Ijl.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kWidth = 2480;
constexpr uint32_t kHeight = 3508;

// A started core with one page; the colour page image is a smooth pattern.
struct Bench {
    uint32_t page = 0;
    OnxipImageInfo colour{};
    std::vector<uint8_t> jpeg;

    Bench() {
        OnxipInitCore();
        OnxipCreatePage(&page);
        colour.size = kOnxipImageInfoSize;
        colour.bitsPerPixel = 24;
        colour.alignment = 4;
        colour.dpi = 300;
        colour.width = kWidth;
        colour.height = kHeight;
        OnxipCommonAllocImage(&colour);
        auto* px = static_cast<uint8_t*>(colour.data);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                uint8_t* p = px + static_cast<size_t>(y) * colour.bytesPerLine + x * 3;
                p[0] = static_cast<uint8_t>(x / 10);
                p[1] = static_cast<uint8_t>(y / 14);
                p[2] = static_cast<uint8_t>((x + y) / 24);
            }
        jpeg = Encode();
    }
    ~Bench() {
        OnxipCommonFreeMem(colour.data);
        OnxipDeletePage(page);
        OnxipShutdownCore();
    }

    std::vector<uint8_t> Encode() const {
        std::vector<uint8_t> out(colour.dataSize);
        plat::JPEG_CORE_PROPERTIES p;
        plat::ijlInit(&p);
        p.DIBBytes = static_cast<uint8_t*>(colour.data);
        p.DIBWidth = kWidth;
        p.DIBHeight = kHeight;
        p.DIBPadBytes = static_cast<int32_t>(colour.bytesPerLine - kWidth * 3);
        p.DIBColor = plat::IJL_RGB;
        p.jquality = 75;
        p.JPGBytes = out.data();
        p.JPGSizeBytes = static_cast<uint32_t>(out.size());
        plat::ijlWrite(&p, plat::IJL_JBUFF_WRITEWHOLEIMAGE);
        plat::ijlFree(&p);
        out.resize(p.JPGSizeBytes);
        return out;
    }
};

void BM_GrayFromColour(benchmark::State& state) {
    Bench b;
    OnxipImageInfo colour = b.colour;
    OnxipSetPageData(b.page, nullptr, ONXIP_KIND_COLOR, &colour);
    OnxipImageInfo grey{};
    grey.size = kOnxipImageInfoSize;
    for (auto _ : state) {
        OnxipGetPageData(b.page, nullptr, ONXIP_KIND_GRAY, &grey);
        benchmark::DoNotOptimize(grey.data);
        state.PauseTiming();
        OnxipSetPageData(b.page, nullptr, ONXIP_KIND_GRAY, ONXIP_IMAGE_FREE);
        state.ResumeTiming();
    }
    OnxipSetPageData(b.page, nullptr, ONXIP_KIND_COLOR, nullptr);  // the colour buffer stays the bench's
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * 3);
}
BENCHMARK(BM_GrayFromColour)->Unit(benchmark::kMillisecond);

void BM_JpegEncodePage(benchmark::State& state) {
    Bench b;
    size_t bytes = 0;
    for (auto _ : state) bytes = b.Encode().size();
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_JpegEncodePage)->Unit(benchmark::kMillisecond);

void BM_JpegPageDecodedToGrey(benchmark::State& state) {
    Bench b;
    OnxipImageInfo grey{};
    grey.size = kOnxipImageInfoSize;
    for (auto _ : state) {
        state.PauseTiming();
        OnxipImageInfo jpeg{};
        jpeg.size = kOnxipImageInfoSize;
        jpeg.format = 1;
        jpeg.dataSize = static_cast<uint32_t>(b.jpeg.size());
        OnxipCommonAllocMem(&jpeg.data, jpeg.dataSize);
        std::memcpy(jpeg.data, b.jpeg.data(), b.jpeg.size());
        OnxipSetPageData(b.page, nullptr, ONXIP_KIND_COLOR, &jpeg);
        state.ResumeTiming();
        if (OnxipGetPageData(b.page, nullptr, ONXIP_KIND_GRAY, &grey) != ONXIP_OK) state.SkipWithError("decode failed");
        state.PauseTiming();
        OnxipSetPageData(b.page, nullptr, ONXIP_KIND_GRAY, ONXIP_IMAGE_FREE);
        OnxipSetPageData(b.page, nullptr, ONXIP_KIND_COLOR, ONXIP_IMAGE_FREE);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JpegPageDecodedToGrey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
