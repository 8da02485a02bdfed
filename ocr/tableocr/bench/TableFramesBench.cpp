// The table-frame steps on an A4 form at 300 dpi: the SEL_kkcall path's line
// steps for the form's table (line masks, runs and their refinement, lines,
// stroke tests, thickness at full resolution), and the dotted-line search
// over the labels of the page drawn with dotted rules.
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/TensenLines.h"
#include "ocr/tableocr/colour/TuningSets.h"
#include "ocr/tableocr/tests/FormPages.h"
#include "ocr/tableocr/tests/GridDrawing.h"
#include "ocr/tableocr/tests/HocrSteps.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A4 is 210 x 297 mm, so 300 dpi gives 210 / 25.4 * 300 = 2480 columns and 297 / 25.4 * 300 = 3508
// rows. Both benchmarks draw the same layout with text and differ in the rule style alone.
tabletest::Bitmap A4Bits(tabletest::LineStyle style) {
    tabletest::PageStyle ps;
    ps.width = 2480;
    ps.height = 3508;
    ps.text = true;
    ps.style = style;
    return tabletest::PageBits(tabletest::RenderForm(tabletest::A4Form(), ps));
}

void BM_HocrLineStepsA4Form(benchmark::State& state) {
    const tabletest::Bitmap page = A4Bits(tabletest::LineStyle::Solid);
    tabletest::HocrSteps steps;
    // Prepare runs once outside the timed loop. Like Lines it answers with a string: empty for
    // success, otherwise the text of the error.
    if (!steps.Prepare(page, 300).empty()) {
        state.SkipWithError("no candidate");
        return;
    }
    for (auto _ : state) {
        const std::string e = steps.Lines(page);
        if (!e.empty()) {
            state.SkipWithError(e.c_str());
            return;
        }
        benchmark::DoNotOptimize(steps.yokoCount + steps.tateCount);
    }
    state.counters["yoko"] = steps.yokoCount;
    state.counters["tate"] = steps.tateCount;
}
BENCHMARK(BM_HocrLineStepsA4Form)->Unit(benchmark::kMillisecond);

void BM_DottedLinesA4Form(benchmark::State& state) {
    const tabletest::Bitmap page = A4Bits(tabletest::LineStyle::Dotted);
    select_tuning_set(300);
    std::vector<int32_t> work(kLabelWorkWords);
    std::vector<LblRect> labels(kPageLabelCapacity + 1);
    LblRect* array = labels.data();
    int count = 0;
    // The corners are inclusive, hence page.w - 1 and page.h - 1. The labelling stays outside the
    // timing, and its result n sizes the buffers below.
    const int n = lbefs_xy2_label(page.px.data(), nullptr, work.data(), page.w, 0, 0, page.w - 1, page.h - 1, &count,
                                  &array);
    if (n <= 0) {
        state.SkipWithError("labelling failed");
        return;
    }
    // One entry more than the n labels, with two values per label in ranges and four in boxes: n =
    // 500 gives 501 indices, 1002 ranges and 2004 box values.
    std::vector<int32_t> indices(n + 1), w1(n + 1), w2(n + 1), ranges(2 * (n + 1));
    std::vector<uint8_t> used(n + 1), sides(n + 1);
    std::vector<int16_t> boxes(4 * (n + 1));
    std::vector<YokoTensen> yoko(n + 1);
    std::vector<TateTensen> tate(n + 1);
    int lines = 0;
    for (auto _ : state) {
        // Both searches write to the same scratch buffers, so they run one after the other. The
        // first assigns lines and the second adds to it, which keeps the counter at one
        // iteration's total.
        int dots = 0;
        lines = make_yoko_tensen(labels.data(), n, indices.data(), w1.data(), w2.data(), used.data(), yoko.data(), 0,
                                 sides.data(), &dots, boxes.data(), ranges.data());
        lines += make_tate_tensen(labels.data(), n, indices.data(), w1.data(), w2.data(), used.data(), tate.data(), 0,
                                  sides.data(), &dots, boxes.data(), ranges.data());
        benchmark::DoNotOptimize(lines);
    }
    state.counters["labels"] = n;
    state.counters["lines"] = lines;
}
BENCHMARK(BM_DottedLinesA4Form)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
