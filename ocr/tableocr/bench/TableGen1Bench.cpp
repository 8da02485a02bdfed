// The page-wide steps of the first-generation table extraction on an A4
// form at 300 dpi (2480 x 3508, 1-bit): a ruled table of 24 rows and 6
// columns with text in its cells, a rounded frame, a double rule and specks.
// The labelling of the full and of the reduced page, the run labeller over
// the table, the noise removal with its reduction, and the ruled-line steps
// (masks, runs, chaining, merging, refinement and thickness) of the table.
#include "ocr/tableocr/Label4.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/tests/Pipeline.h"
#include "ocr/tableocr/tests/TablePages.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const tabletest::DrawnTable& Form() {
    static const tabletest::DrawnTable form = [] {
        tabletest::TableSpec s;
        s.dpi = 300;
        s.width = 2480;
        s.height = 3508;
        s.rows = tabletest::Grid(300, 120, 25);
        s.cols = {200, 700, 1100, 1500, 1800, 2100, 2280};
        s.thickness = 3;
        s.doubleRows = {1};
        s.cornerRadius = 30;
        s.merged = {{4, 2}, {10, 3}};
        s.text = true;
        s.specks = 3000;
        s.skewDegrees = 0.3;
        return tabletest::DrawTable(s);
    }();
    return form;
}

void BM_LabelFullPage(benchmark::State& state) {
    const tabletest::Bitmap& page = Form().page;
    std::vector<uint8_t> work(kLabelWorkBytes);
    std::vector<LblRect> labels(kPageLabelCapacity + 4);
    LblRect* array = labels.data();
    int count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            lbefs_xy2(page.px.data(), nullptr, work.data(), page.w, 0, 0, page.w - 1, page.h - 1, &count, &array));
    }
    state.counters["labels"] = count;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.px.size()));
}
BENCHMARK(BM_LabelFullPage)->Unit(benchmark::kMillisecond);

void BM_LabelReducedPageWithMap(benchmark::State& state) {
    const tabletest::Bitmap reduced = tabletest::Reduce(Form().page, 2);
    std::vector<uint8_t> work(kLabelWorkBytes);
    std::vector<LblRect> labels(kPageLabelCapacity + 4);
    std::vector<int32_t> map(static_cast<size_t>(reduced.w) * reduced.h);
    LblRect* array = labels.data();
    int count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(newlb3_xy2(reduced.px.data(), map.data(), work.data(), reduced.w, 0, 0, reduced.w - 1,
                                            reduced.h - 1, &count, &array));
    }
    state.counters["labels"] = count;
}
BENCHMARK(BM_LabelReducedPageWithMap)->Unit(benchmark::kMillisecond);

void BM_RunLabellerOverTheTable(benchmark::State& state) {
    const tabletest::Bitmap& page = Form().page;
    const ClabelWindow window{196, 296, 2287};
    for (auto _ : state) {
        ClabelComponent* comps = nullptr;
        uint16_t n = 0;
        int bands = 0;
        int* index = nullptr;
        const int rc = clabel4_label(&comps, &n, page.Row(296) + 196 / 8, (2287 / 8 - 196 / 8 + 1) * 8, 3000,
                                     page.stride, &bands, &index, &window);
        if (rc == 0) clabel4_free(comps, n, index);
        state.counters["components"] = n;
    }
}
BENCHMARK(BM_RunLabellerOverTheTable)->Unit(benchmark::kMillisecond);

// The line steps of the whole table: noise removal, labelling with a map,
// both band masks, runs, lines and their refinement and thickness.
void BM_RuledLineSteps(benchmark::State& state) {
    const tabletest::Bitmap& page = Form().page;
    tabletest::LineSteps steps;
    std::string error;
    for (auto _ : state) {
        if (!steps.Run(page, 300, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["hlines"] = steps.yokoCount;
    state.counters["vlines"] = steps.tateCount;
}
BENCHMARK(BM_RuledLineSteps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
