// The image reader's pixel paths over its mapped page buffer: memory
// strips handed out of the page, and the second half of a split page
// copied into its work buffer. A4 at 300 dpi in colour.
#include "vazazu/scanctl/transfer/ImageBuffer.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/PageConversion.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr LONG kWidth = 2480, kLines = 3508;
constexpr DWORD kLineBytes = kWidth * 3;

// A reader holding an A4 colour page in its page buffer.
bool HoldPage(CImageReader& reader) {
    reader.PageBuffer = CreateImageBuffer(kPixelRgb, nullptr, kWidth, kLines, kImageModeColor, 24, 0);
    if (!reader.PageBuffer || !CreatePageMapping(kLineBytes * kLines, reader.PageBuffer, 65536)) return false;
    FillMappedImage(*reader.PageBuffer, 0x5A, kLineBytes * kLines);
    reader.CurrentImage = reader.PageBuffer;
    reader.LineBytes = kLineBytes;
    reader.DetectedWidth = kWidth;
    reader.DetectedLength = kLines;
    reader.ImageBytes = kLineBytes * kLines;
    reader.SetPageHeld(true);
    return true;
}

void BM_PageStrips(benchmark::State& state) {
    CImageReader reader;
    if (!HoldPage(reader)) {
        state.SkipWithError("no page buffer");
        return;
    }
    const DWORD stripBytes = static_cast<DWORD>(state.range(0));
    std::vector<BYTE> strip(stripBytes);
    for (auto _ : state) {
        reader.ClearPage();
        reader.LineBytes = kLineBytes;
        reader.ImageBytes = kLineBytes * kLines;
        reader.SetPageHeld(true);
        DWORD written = 0;
        while (reader.ReadData(strip.data(), stripBytes, kLineBytes, &written) == 0) benchmark::DoNotOptimize(strip.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLineBytes * kLines);
}
// Strips of 64 KiB and of 1 MiB.
BENCHMARK(BM_PageStrips)->Arg(65536)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_SplitSecondHalf(benchmark::State& state) {
    CImageReader reader;
    if (!HoldPage(reader)) {
        state.SkipWithError("no page buffer");
        return;
    }
    for (auto _ : state) {
        if (!SelectSplitHalf(reader, 1)) state.SkipWithError("no work buffer");
        reader.CurrentImage = reader.PageBuffer;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kLineBytes * (kLines - kLines / 2));
}
BENCHMARK(BM_SplitSecondHalf)->Unit(benchmark::kMillisecond);

}  // namespace
