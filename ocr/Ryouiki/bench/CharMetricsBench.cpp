// The printed-text verdict over a table of the engine's size (3,400 rows):
// the bisection and the bounds of one row, and the range bounds of a code
// without a row.
#include "ocr/Ryouiki/CharMetrics.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<CharMetricRow> BenchRows() {
    std::vector<CharMetricRow> rows;
    for (uint32_t i = 0; i < 3400; ++i) {
        const uint32_t code = i < 200 ? 0x21 + i : 0x8140 + (i - 200) * 5;
        rows.push_back({code, 0, 700.0 + i % 300, 150.0, 400, 1500, 750, 850, 1000 + i % 200, 0});
    }
    return rows;
}

void BM_VerdictFromRows(benchmark::State& state) {
    const std::vector<CharMetricRow> rows = BenchRows();
    uint32_t i = 0;
    for (auto _ : state) {
        const CharMetricRow& r = rows[i % rows.size()];
        benchmark::DoNotOptimize(char_metric_test_rows(rows.data(), rows.size(), static_cast<uint16_t>(r.code),
                                                       static_cast<uint16_t>(800 + (i * 37) % 1200)));
        ++i;
    }
}
BENCHMARK(BM_VerdictFromRows);

void BM_VerdictFromRangeBounds(benchmark::State& state) {
    const std::vector<CharMetricRow> rows = BenchRows();
    uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(char_metric_test_rows(rows.data(), rows.size(), static_cast<uint16_t>(0xE000 + i % 64),
                                                       static_cast<uint16_t>(1200 + i % 500)));
        ++i;
    }
}
BENCHMARK(BM_VerdictFromRangeBounds);

}  // namespace

BENCHMARK_MAIN();
