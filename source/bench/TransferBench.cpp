// Pages per second of the transfer side's page work on A4 300 dpi colour
// pages (2480 x 3508): the DIB of a native transfer, the compressed image of
// PackBits and LZW memory strips and TIFF files, JPEG when the page encoder
// is present, and JPEG pages as TIFF files of the older layout.
#include "source/engine/ImageTransfer.h"
#include "source/engine/JpegPageEncoder.h"
#include "source/core/DsmMemory.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 2480, kHeight = 3508;

// A colour page with smooth gradients and some text-like edges.
std::vector<uint8_t> ColourPage() {
    std::vector<uint8_t> p(static_cast<size_t>(kWidth) * kHeight * 3);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* px = &p[(static_cast<size_t>(y) * kWidth + x) * 3];
            const bool ink = (y % 40) < 3 && (x / 8) % 5 != 0;
            px[0] = ink ? 20 : static_cast<uint8_t>(200 + x % 40);
            px[1] = ink ? 20 : static_cast<uint8_t>(210 + y % 30);
            px[2] = ink ? 30 : 230;
        }
    return p;
}

_VD_IMAGEDATAVIP Record(std::vector<uint8_t>& pixels) {
    _VD_IMAGEDATAVIP r{};
    r.head.kind = kRecordPage;
    r.resolution = 300;
    r.dataSize = static_cast<uint32_t>(pixels.size());
    r.pixels = pixels.data();
    r.imageInfo.ImageWidth = kWidth;
    r.imageInfo.ImageLength = kHeight;
    r.imageInfo.SamplesPerPixel = 3;
    r.imageInfo.BitsPerSample[0] = r.imageInfo.BitsPerSample[1] = r.imageInfo.BitsPerSample[2] = 8;
    r.imageInfo.BitsPerPixel = 24;
    r.imageInfo.PixelType = TWPT_RGB;
    return r;
}

void BM_NativeDib(benchmark::State& state) {
    std::vector<uint8_t> page = ColourPage();
    const _VD_IMAGEDATAVIP record = Record(page);
    for (auto _ : state) {
        TW_HANDLE h = nullptr;
        if (BuildDibImage(nullptr, record, &h) != 0) state.SkipWithError("DIB failed");
        _DSM_Free(h);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("pages");
}
BENCHMARK(BM_NativeDib)->Unit(benchmark::kMillisecond);

void BM_CompressedStrip(benchmark::State& state) {
    std::vector<uint8_t> page = ColourPage();
    const _VD_IMAGEDATAVIP record = Record(page);
    const auto code = static_cast<TW_UINT16>(state.range(0));
    for (auto _ : state) {
        MemoryTiffSink* sink = nullptr;
        const uint8_t* strip = nullptr;
        uint32_t size = 0;
        if (EncodeStripToMemoryTiff(page.data(), record.imageInfo, record.dataSize, code, 300, 0, &sink, &strip,
                                    &size) != 0)
            state.SkipWithError("encoding failed");
        benchmark::DoNotOptimize(strip);
        DeleteMemoryTiffSink(sink);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(code == TWCP_LZW ? "pages, LZW" : "pages, PackBits");
}
BENCHMARK(BM_CompressedStrip)->Arg(TWCP_PACKBITS)->Arg(TWCP_LZW)->Unit(benchmark::kMillisecond);

void BM_JpegPage(benchmark::State& state) {
    std::vector<uint8_t> page = ColourPage();
    std::vector<uint8_t> out(page.size() / 2);
    for (auto _ : state) {
        uint32_t size = static_cast<uint32_t>(out.size());
        if (EncodeJpeg(kWidth, kHeight, 24, 50, 300, 300, page.data(), out.data(), &size, nullptr, kJpegSampling422,
                       nullptr, nullptr, nullptr) != 0) {
            state.SkipWithError("the JPEG page encoder is not in this build");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("pages");
}
BENCHMARK(BM_JpegPage)->Unit(benchmark::kMillisecond);

// A JPEG page written as a TIFF file in the older JPEG layout (the stream
// scan, the directory and the whole-file write), on top of the encoding.
void BM_OldJpegTiffFile(benchmark::State& state) {
    std::vector<uint8_t> page = ColourPage();
    std::vector<uint8_t> out(page.size() / 2);
    uint32_t size = static_cast<uint32_t>(out.size());
    if (EncodeJpeg(kWidth, kHeight, 24, 50, 300, 300, page.data(), out.data(), &size, nullptr, kJpegSampling422,
                   nullptr, nullptr, nullptr) != 0) {
        state.SkipWithError("the JPEG page encoder is not in this build");
        return;
    }
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("korvane_bench_" + std::to_string(getpid()) + ".tif")).string();
    for (auto _ : state) {
        std::remove(file.c_str());
        if (WriteOldJpegTiff(out.data(), size, file) != 0) state.SkipWithError("the TIFF file was not written");
    }
    std::remove(file.c_str());
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("pages");
}
BENCHMARK(BM_OldJpegTiffFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
