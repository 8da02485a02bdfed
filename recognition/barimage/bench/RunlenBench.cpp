// Run-length conversion of an A4 page at 300 dpi (2480 x 3508, 1-bit) with
// lines of text-like strokes: the whole page, line by line, and labelled.
#include <benchmark/benchmark.h>

#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/Runlen.h"

namespace {

// Text lines of short strokes with gaps, like 10-point print at 300 dpi.
CImpImage TextPage() {
    CImpImage page(2480, 3508, 300, 300, 1);
    unsigned seed = 12345;
    for (LONG line = 150; line + 40 < 3358; line += 50)
        for (LONG x = 150; x < 2330;) {
            seed = seed * 1103515245u + 12345u;
            const LONG width = 2 + static_cast<LONG>((seed >> 16) % 6);
            const LONG height = 20 + static_cast<LONG>((seed >> 8) % 12);
            page.Fill(x, line + 32 - height, x + width - 1, line + 31, 1);
            x += width + 3 + static_cast<LONG>((seed >> 4) % 12);
        }
    return page;
}

const CImpImage& Page() {
    static const CImpImage page = TextPage();
    return page;
}

void BM_BuildPage(benchmark::State& state) {
    const CImpImage& page = Page();
    CRunlen32 table;
    for (auto _ : state) {
        table.Build(&page, nullptr);
        benchmark::DoNotOptimize(table.nrun);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.xbyte) * page.ysize);
}
BENCHMARK(BM_BuildPage)->Unit(benchmark::kMillisecond);

void BM_OneLinePerLine(benchmark::State& state) {
    const CImpImage& page = Page();
    CRunlen32 table;
    for (auto _ : state) {
        for (LONG y = 0; y < page.ysize; ++y) table.OneLine(page.lp(y), 0, page.xsize - 1, y, y != 0);
        benchmark::DoNotOptimize(table.nrun);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.xbyte) * page.ysize);
}
BENCHMARK(BM_OneLinePerLine)->Unit(benchmark::kMillisecond);

void BM_BuildPage16(benchmark::State& state) {
    const CImpImage& page = Page();
    CRunlen table;
    for (auto _ : state) {
        table.Build(&page, nullptr);
        benchmark::DoNotOptimize(table.nrun);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.xbyte) * page.ysize);
}
BENCHMARK(BM_BuildPage16)->Unit(benchmark::kMillisecond);

void BM_BuildAndLabelPage(benchmark::State& state) {
    const CImpImage& page = Page();
    CRunlen32 table;
    for (auto _ : state) {
        table.Build(&page, nullptr).Labeling();
        benchmark::DoNotOptimize(table.nlabel);
    }
}
BENCHMARK(BM_BuildAndLabelPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
