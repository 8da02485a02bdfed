// The segmentation exports on an A4 page at 400 dpi (3312 x 4677) of
// text-like boxes with a ruled line: text regions, text blocks, and the
// tables and figures of the page.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ocr/base/GlobalData.h"
#include "ocr/base/LayoutResult.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/SegmentExports.h"
#include "ocr/base/TableFigureExport.h"

namespace {

constexpr int kSegW = 3312, kSegH = 4677, kSegRow = kSegW / 8;

std::vector<uint8_t> SegPage() {
    std::vector<uint8_t> p(static_cast<size_t>(kSegRow) * kSegH, 0);
    const auto set = [&](int x, int y) {
        p[static_cast<size_t>(y) * kSegRow + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    };
    for (int y = 300; y + 40 < kSegH - 300; y += 80)
        for (int x = 300; x + 36 < kSegW - 300; x += 48)
            for (int dy = 0; dy < 40; ++dy)
                for (int dx = 0; dx < 36; dx += 5) set(x + dx, y + dy);
    for (int x = 300; x < kSegW - 300; ++x)
        for (int dy = 0; dy < 4; ++dy) set(x, 250 + dy);
    return p;
}

OcrBitImage SegImage(const std::vector<uint8_t>& p) {
    return {400u | static_cast<uint32_t>(kSegRow) << 16, kSegH, p.data(), 0,
            static_cast<uint32_t>(kSegW - 1) | static_cast<uint32_t>(kSegH - 1) << 16, nullptr, 0};
}

void BM_SegmentRegions(benchmark::State& state) {
    global_data_init();
    const std::vector<uint8_t> page = SegPage();
    for (auto _ : state) {
        OcrTextCounts counts{};
        benchmark::DoNotOptimize(yobl_ocr_segment(SegImage(page), static_cast<uint32_t>(state.range(0)), &counts));
    }
}
BENCHMARK(BM_SegmentRegions)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SegmentTextBlocks(benchmark::State& state) {
    global_data_init();
    const std::vector<uint8_t> page = SegPage();
    for (auto _ : state) {
        OcrTextCounts counts{};
        benchmark::DoNotOptimize(yobl_ocr_textblock(SegImage(page), 4, &counts));
    }
}
BENCHMARK(BM_SegmentTextBlocks)->Unit(benchmark::kMillisecond);

void BM_TableFigure(benchmark::State& state) {
    global_data_init();
    const std::vector<uint8_t> page = SegPage();
    for (auto _ : state) {
        OcrLayoutResult result{};
        benchmark::DoNotOptimize(yobl_ocr_tablefigure(SegImage(page), &result));
        free_segment_result(&result);
    }
}
BENCHMARK(BM_TableFigure)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
