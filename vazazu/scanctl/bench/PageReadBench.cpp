// The page loop's row copy into a bottom-up DIB, per strip.
#include "vazazu/scanctl/scan/PageReadLoop.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace page_read_bench {

namespace {

void BM_CopyRowsDown(benchmark::State& state) {
    const DWORD width = static_cast<DWORD>(state.range(0));
    const WORD bits = static_cast<WORD>(state.range(1));
    const DWORD stride = PageRowStride(width, bits, false);
    constexpr DWORD kRows = 64;  // one strip
    std::vector<BYTE> strip(stride * kRows, 0x5A);
    std::vector<BYTE> dib(stride * kRows);
    for (auto _ : state) {
        CopyRowsDown(dib.data() + (kRows - 1) * stride, strip.data(), kRows, stride);
        benchmark::DoNotOptimize(dib.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * stride * kRows);
}
// A4 width at 300 dpi in 1, 8 and 24 bits.
BENCHMARK(BM_CopyRowsDown)->Args({2480, 1})->Args({2480, 8})->Args({2480, 24});

}  // namespace

}  // namespace page_read_bench
