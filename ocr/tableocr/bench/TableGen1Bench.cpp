// The page-wide steps of the first-generation table extraction on an A4
// form at 300 dpi (2480 x 3508, 1-bit): a ruled table of 24 rows and 6
// columns with text in its cells, a rounded frame, a double rule and specks.
// The labelling of the full and of the reduced page, the run labeller over
// the table, the noise removal with its reduction, the ruled-line steps
// (masks, runs, chaining, merging, refinement and thickness) of the table,
// the whole extraction (TableMain1), the colour table path on the form
// as a 24-bit bitmap, and TableMain1's grey path on that bitmap (the
// white-background frame extraction), through the library's exports.
#include "ocr/tableocr/Label4.h"
#include "ocr/tableocr/SrcColorWb/FrameExtractWbCl.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/colour/ColorEntry.h"
#include "ocr/tableocr/gen1/TableDriver.h"
#include "ocr/tableocr/gen1/TableWork.h"
#include "platform/base/Bitmap.h"
#include "platform/module/Module.h"
#include "ocr/tableocr/tests/Pipeline.h"
#include "ocr/tableocr/tests/TablePages.h"

#include <benchmark/benchmark.h>

#include <cstring>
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

// The whole first-generation extraction of the form: labelling, table
// candidates, ruled lines, dotted lines, cells, corners and the HYOU output.
void BM_TableMain1(benchmark::State& state) {
    const tabletest::Bitmap& page = Form().page;
    std::vector<uint8_t> working(page.px.size());
    int tables = 0, cells = 0, hLines = 0, vLines = 0;
    for (auto _ : state) {
        std::memcpy(working.data(), page.px.data(), working.size());
        HyouResultSet result{};
        const int rc = table_main1(TableMainArgs{page.px.data(), working.data(), page.w, page.h, page.w, 300, &result,
                                                 0, nullptr, nullptr, 0, 0, 0, 0, 0, 0});
        if (rc != 0) {
            state.SkipWithError("TableMain1 failed");
            break;
        }
        tables = result.tableCount, cells = result.cellTotal, hLines = result.hLineTotal, vLines = result.vLineTotal;
        free_hyou_all(result);
    }
    state.counters["tables"] = tables;
    state.counters["cells"] = cells;
    state.counters["hlines"] = hLines;
    state.counters["vlines"] = vLines;
}
BENCHMARK(BM_TableMain1)->Unit(benchmark::kMillisecond);

// The colour table path on the form as a 24-bit bitmap (dark blue ink on
// white): grey conversion, grey-page dotted lines, the line-following
// binarisation, segments, chains, groups and the cells.
// The form as a 24-bit bitmap (header, then the rows): dark blue ink on white.
const std::vector<uint8_t>& ColourForm() {
    static const std::vector<uint8_t> dib = [] {
        const tabletest::Bitmap& page = Form().page;
        const int stride = (3 * page.w + 3) / 4 * 4;
        std::vector<uint8_t> d(sizeof(plat::BITMAPINFOHEADER) + static_cast<size_t>(stride) * page.h);
        plat::BITMAPINFOHEADER header{};
        header.biSize = sizeof(header);
        header.biWidth = page.w;
        header.biHeight = page.h;
        header.biPlanes = 1;
        header.biBitCount = 24;
        std::memcpy(d.data(), &header, sizeof(header));
        uint8_t* bits = d.data() + sizeof(header);
        for (int y = 0; y < page.h; ++y)
            for (int x = 0; x < page.w; ++x) {
                uint8_t* p = bits + static_cast<size_t>(stride) * y + 3 * x;
                const bool ink = page.Get(x, y);
                p[0] = ink ? 140 : 250, p[1] = ink ? 50 : 250, p[2] = ink ? 30 : 250;
            }
        return d;
    }();
    return dib;
}

void BM_ColourTablePath(benchmark::State& state) {
    std::vector<uint8_t> dib = ColourForm();
    uint8_t* bits = dib.data() + sizeof(plat::BITMAPINFOHEADER);
    int tables = 0, cells = 0, degenerate = 0;
    for (auto _ : state) {
        ColorHyouResult result{};
        if (COLOR_SEL_kkcall(dib.data(), bits, &result) != 0) {
            state.SkipWithError("the colour path failed");
            break;
        }
        tables = result.count, cells = result.totalCells, degenerate = 0;
        for (int t = 0; t < result.count; ++t)
            for (int c = 0; c < result.tables[t].cellCount; ++c) degenerate += result.tables[t].cells[c].kind == 8;
        FreeColorHyouArray(&result);
    }
    state.counters["tables"] = tables;
    state.counters["cells"] = cells;
    // Cells between the two sides of a skewed rule (kind 8).
    state.counters["degenerate"] = degenerate;
}
BENCHMARK(BM_ColourTablePath)->Unit(benchmark::kMillisecond);

// TableMain1 on the colour form: its grey plane, the grey reduction and its
// binarisation, labelling, and the white-background frame extraction with
// its per-table segment detection. The library and its binarisation
// library are loaded from the build's folder, as the engine loads them.
void BM_TableMain1WhiteBackground(benchmark::State& state) {
    using Main1 = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*, int32_t,
                              const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t, int32_t);
    using FreeAll = void (*)(HyouResultSet);
    plat::HMODULE lib = plat::LoadLibraryA(TABLEOCR_BENCH_LIBRARY);
    const auto main1 = lib ? reinterpret_cast<Main1>(plat::GetProcAddress(lib, "TableMain1")) : nullptr;
    const auto freeAll = lib ? reinterpret_cast<FreeAll>(plat::GetProcAddress(lib, "FreeHYOUALL")) : nullptr;
    if (!main1 || !freeAll) {
        state.SkipWithError("the table library cannot be loaded");
        return;
    }
    const tabletest::Bitmap& page = Form().page;
    const std::vector<uint8_t>& dib = ColourForm();
    std::vector<uint8_t> blank(page.px.size()), working(page.px.size());
    int tables = 0, cells = 0;
    for (auto _ : state) {
        HyouResultSet result{};
        const int rc = main1(blank.data(), working.data(), page.w, page.h, page.w, 300, &result, 0, dib.data(),
                             dib.data() + sizeof(plat::BITMAPINFOHEADER), nullptr, 0, 0, 0, 0, 0);
        if (rc != 0) {
            state.SkipWithError("TableMain1 failed on the grey page");
            break;
        }
        tables = result.tableCount, cells = result.cellTotal;
        freeAll(result);
    }
    state.counters["tables"] = tables;
    state.counters["cells"] = cells;
    plat::FreeLibrary(lib);
}
BENCHMARK(BM_TableMain1WhiteBackground)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
