// Pages per second of the tone and threshold kernels on A4 pages at 300 dpi
// (2480 x 3508): the tone table on a grey and a colour page, the threshold
// of a grey page into a black-and-white one, and building the table.
#include "plugins/OnxipOutsideUnits/ToneKernels.h"
#include "platform/testsupport/PageCosts.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <vector>

namespace {

constexpr uint32_t kWidth = 2480, kHeight = 3508;

std::vector<uint8_t> TestPage(size_t stride) {
    std::vector<uint8_t> page(stride * kHeight);
    for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 7 + i / 4099);
    return page;
}

void BM_ToneTable(benchmark::State& state) {
    const size_t bytesPerPixel = static_cast<size_t>(state.range(0));
    const size_t rowBytes = kWidth * bytesPerPixel, stride = (rowBytes + 3) / 4 * 4;
    std::vector<uint8_t> page = TestPage(stride);
    uint8_t table[256];
    outside_units::BuildToneTable({50, 50, 0, 255, 1600}, table);
    const double copy = korvane::bench::PageCosts::PlainCopySeconds(page.size());
    timespec t0{}, t1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    for (auto _ : state) {
        outside_units::ApplyTable(page.data(), stride, rowBytes, kHeight, table);
        benchmark::ClobberMemory();
    }
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    const double cpu = static_cast<double>(t1.tv_sec - t0.tv_sec) + static_cast<double>(t1.tv_nsec - t0.tv_nsec) * 1e-9;
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The speed of the table against a plain copy of the same page in this run.
    if (cpu > 0) state.counters["of_a_copy"] = copy * static_cast<double>(state.iterations()) / cpu;
}
BENCHMARK(BM_ToneTable)->ArgName("bytes_per_pixel")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

void BM_Threshold(benchmark::State& state) {
    const size_t stride = kWidth, dstStride = (kWidth + 7) / 8;
    const std::vector<uint8_t> page = TestPage(stride);
    std::vector<uint8_t> bits(dstStride * kHeight);
    for (auto _ : state) {
        outside_units::ThresholdToBits(page.data(), stride, kWidth, kHeight, 128, bits.data(), dstStride);
        benchmark::ClobberMemory();
    }
    state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Threshold)->Unit(benchmark::kMillisecond);

void BM_BuildToneTable(benchmark::State& state) {
    uint8_t table[256];
    for (auto _ : state) {
        outside_units::BuildToneTable({60, 70, 5, 250, 1600}, table);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_BuildToneTable);

}  // namespace

BENCHMARK_MAIN();
