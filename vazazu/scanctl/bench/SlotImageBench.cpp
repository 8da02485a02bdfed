// The reduction of a multi-image side's colour read to its secondary image
// (grey or black and white), per A4 page at 300 dpi.
#include "vazazu/scanctl/transfer/SlotImage.h"
#include "vazazu/scanctl/transfer/TransferSession.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_ReduceColourPage(benchmark::State& state) {
    constexpr DWORD kWidth = 2480, kRows = 3508;
    const int bits = static_cast<int>(state.range(0));
    const DWORD srcStride = PaddedRowBytes(kWidth, 24), dstStride = PaddedRowBytes(kWidth, bits);
    std::vector<BYTE> colour(size_t(srcStride) * kRows);
    for (size_t i = 0; i < colour.size(); ++i) colour[i] = static_cast<BYTE>(i * 7);
    std::vector<BYTE> out(size_t(dstStride) * kRows);
    for (auto _ : state) {
        ReduceRows(colour.data(), srcStride, 24, out.data(), dstStride, bits, kWidth, kRows, 128);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * srcStride * kRows);
}
// To grey and to black and white.
BENCHMARK(BM_ReduceColourPage)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
