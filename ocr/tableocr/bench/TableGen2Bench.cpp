// The second generation on an A4 form at 300 dpi (12 columns by 60 rows, a
// merged header row): TableMain2 (mode 3) from the page image and KeisenMain
// (the ruled lines alone) through the loaded library as the engine calls
// them, one-bit and colour pages, single-threaded and with worker threads;
// CellMain from the form's ruled lines, and the cell extraction alone; the
// engine's TableMain call on the form pages of the comparison.
#include "ocr/tableocr/SrcTableMain2/CellExtract.h"
#include "ocr/tableocr/SrcTableMain2/MakeHyouResult.h"
#include "ocr/tableocr/tests/FormPages.h"
#include "ocr/tableocr/tests/FormSet.h"
#include "ocr/tableocr/tests/GridDrawing.h"
#include "platform/module/Module.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using CellMainFn = int32_t (*)(const HyouLine*, int32_t, const HyouLine*, int32_t, HyouResultSet*, GridInfo*);
using FreeHyouAllFn = void (*)(HyouResultSet);
using TableMain2Fn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*, int32_t,
                                 const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t, GridInfo*,
                                 const void*, uint32_t, uint32_t, int32_t, int32_t);
using KeisenMainFn = int32_t (*)(uint8_t*, int32_t, int32_t, int32_t, const void*, const void*, int32_t, const void*,
                                 uint32_t, uint32_t, int32_t, int32_t, HyouLine**, int32_t*, HyouLine**, int32_t*);
using FreeKeisenFn = int32_t (*)(HyouLine*);
using SetIntFn = int32_t (*)(int32_t);

// The A4 form as a page with text in its cells, its region cut out as the
// engine cuts it, and (depth 24) the colour page.
struct A4Page {
    tabletest::CutOut cut;
    // Stays empty at depth 1; both benchmarks that use the page then pass null pointers for the
    // colour image.
    std::vector<uint8_t> dib;
    explicit A4Page(int depth) {
        tabletest::PageStyle style;
        style.width = 2480;
        style.height = 3508;
        style.text = true;
        const tabletest::FormLayout form = tabletest::A4Form();
        const tabletest::FormPage page = tabletest::RenderForm(form, style);
        // The margin of 10 pixels on each side keeps the form's outer rules inside the cut instead
        // of on its border. The cut also carries its page position and offsets, which the library
        // calls take along with the bits.
        cut = tabletest::CutRegion(tabletest::PageBits(page), form.xs.front() - 10, form.ys.front() - 10,
                                   form.xs.back() + 10, form.ys.back() + 10);
        if (depth > 1) dib = tabletest::PageDib(page, depth);
    }
};

// TableMain2 on the A4 page; range(0): page depth, range(1): worker count.
void BM_TableMain2A4Form(benchmark::State& state) {
    plat::HMODULE lib = plat::LoadLibraryA(TABLEOCR_TEST_LIBRARY);
    if (!lib) {
        state.SkipWithError("tableocr not found");
        return;
    }
    // The looked-up functions belong to the loaded library, so releasing the results and resetting
    // the thread setting must come before FreeLibrary.
    auto tableMain2 = reinterpret_cast<TableMain2Fn>(plat::GetProcAddress(lib, "TableMain2"));
    auto freeAll = reinterpret_cast<FreeHyouAllFn>(plat::GetProcAddress(lib, "FreeHYOUALL"));
    auto freeGrid = reinterpret_cast<FreeGridFn>(plat::GetProcAddress(lib, "FreeGrid"));
    auto threads = reinterpret_cast<SetIntFn>(plat::GetProcAddress(lib, "SetTableEnableThread"));
    const int depth = static_cast<int>(state.range(0));
    // Given once ahead of the loop and therefore not part of the measured time; the call after the
    // loop sets it back to 0 while the library is still loaded.
    threads(static_cast<int32_t>(state.range(1)));
    const A4Page page(depth);
    const tabletest::CutOut& c = page.cut;
    // The cut is const but the library takes a writable working image, so the calls get a copy.
    // Page image and working image are one and the same buffer in this benchmark.
    std::vector<uint8_t> bits = c.bits.px;
    const void* colour = depth > 1 ? page.dib.data() : nullptr;
    for (auto _ : state) {
        // A result set collects the tables of several calls, so each iteration starts from a
        // cleared one; otherwise the totals would grow with the iteration count.
        HyouResultSet set{};
        GridInfo grid{};
        // Each corner travels as one 32-bit word, x in the low and y in the high half: x = 100, y
        // = 200 gives 200 * 65536 + 100 = 13107300. This needs coordinates from 0 to 65535, which
        // an A4 page at 300 dpi keeps.
        const int rc = tableMain2(bits.data(), bits.data(), c.bits.w, c.bits.h, c.bits.w, 300, &set, 1, colour, colour,
                                  nullptr, 0, 0, 0, 3, &grid, colour, static_cast<uint32_t>(c.x0 | c.y0 << 16),
                                  static_cast<uint32_t>(c.x1 | c.y1 << 16), c.dx, c.dy);
        benchmark::DoNotOptimize(rc);
        state.counters["cells"] = set.cellTotal;
        // The set is passed by value and the grid by address. Both releases lie inside the timed
        // loop, so the measured time includes them.
        freeAll(set);
        freeGrid(&grid);
    }
    threads(0);
    plat::FreeLibrary(lib);
}
// Three runs: the 1-bit page without workers, the 24-bit page without workers, and the 1-bit page
// with 4 workers. The first is the base for comparing the other two.
BENCHMARK(BM_TableMain2A4Form)->Args({1, 0})->Args({24, 0})->Args({1, 4})->Unit(benchmark::kMillisecond);

// KeisenMain (ruled lines only, full resolution) on the A4 page.
void BM_KeisenMainA4Form(benchmark::State& state) {
    plat::HMODULE lib = plat::LoadLibraryA(TABLEOCR_TEST_LIBRARY);
    if (!lib) {
        state.SkipWithError("tableocr not found");
        return;
    }
    auto keisenMain = reinterpret_cast<KeisenMainFn>(plat::GetProcAddress(lib, "KeisenMain"));
    auto freeKeisen = reinterpret_cast<FreeKeisenFn>(plat::GetProcAddress(lib, "FreeKeisen"));
    const A4Page page(1);
    const tabletest::CutOut& c = page.cut;
    std::vector<uint8_t> bits = c.bits.px;
    for (auto _ : state) {
        // The call hands back two separate line arrays through these pointers, and FreeKeisen
        // takes one array at a time, hence the two releases per iteration.
        HyouLine *h = nullptr, *v = nullptr;
        int32_t hc = 0, vc = 0;
        benchmark::DoNotOptimize(keisenMain(bits.data(), c.bits.w, c.bits.h, 300, nullptr, nullptr, 3, nullptr,
                                            static_cast<uint32_t>(c.x0 | c.y0 << 16),
                                            static_cast<uint32_t>(c.x1 | c.y1 << 16), c.dx, c.dy, &h, &hc, &v, &vc));
        state.counters["lines"] = hc + vc;
        freeKeisen(h);
        freeKeisen(v);
    }
    plat::FreeLibrary(lib);
}
BENCHMARK(BM_KeisenMainA4Form)->Unit(benchmark::kMillisecond);

void BM_CellMainA4Form(benchmark::State& state) {
    plat::HMODULE lib = plat::LoadLibraryA(TABLEOCR_TEST_LIBRARY);
    if (!lib) {
        state.SkipWithError("tableocr not found");
        return;
    }
    auto cellMain = reinterpret_cast<CellMainFn>(plat::GetProcAddress(lib, "CellMain"));
    auto freeAll = reinterpret_cast<FreeHyouAllFn>(plat::GetProcAddress(lib, "FreeHYOUALL"));
    auto freeGrid = reinterpret_cast<FreeGridFn>(plat::GetProcAddress(lib, "FreeGrid"));
    // The lines come straight from the form's layout, with no page image involved, so the time
    // covers neither line detection nor drawing. The vectors must outlive the loop because the
    // call reads their data directly.
    const tabletest::DrawnLines lines = tabletest::DrawLines(tabletest::A4Form());
    for (auto _ : state) {
        HyouResultSet set{};
        GridInfo grid{};
        const int rc = cellMain(lines.h.data(), static_cast<int32_t>(lines.h.size()), lines.v.data(),
                                static_cast<int32_t>(lines.v.size()), &set, &grid);
        benchmark::DoNotOptimize(rc);
        state.counters["cells"] = set.cellTotal;
        freeAll(set);
        freeGrid(&grid);
    }
    plat::FreeLibrary(lib);
}
BENCHMARK(BM_CellMainA4Form)->Unit(benchmark::kMillisecond);

// Calls the linked functions directly instead of loading the library. Compared with
// BM_CellMainA4Form it leaves out the making of the HYOU output, but the conversion of the lines
// to KeisenLine is still timed.
void BM_ExtractCellsA4Form(benchmark::State& state) {
    const tabletest::DrawnLines lines = tabletest::DrawLines(tabletest::A4Form());
    for (auto _ : state) {
        KeisenLine *h = nullptr, *v = nullptr;
        int hc = 0, vc = 0, cellCount = 0, areaCount = 0;
        hyouLinesToKeisen(static_cast<int>(lines.h.size()), lines.h.data(), static_cast<int>(lines.v.size()),
                          lines.v.data(), &h, &hc, &v, &vc);
        TableCell* cells = nullptr;
        CellArea* areas = nullptr;
        GridInfo grid{};
        benchmark::DoNotOptimize(extractCells(hc, h, vc, v, &cellCount, &cells, &areaCount, &areas, &grid, 300));
        // Cells, areas, grid and the two line lists are released by four different functions.
        // Leaving one out would leak in every iteration.
        releaseTableCells(cellCount, cells);
        freeCellAreas(areaCount, areas);
        releaseGridInfo(&grid);
        freeLineLists(h, v);
    }
}
BENCHMARK(BM_ExtractCellsA4Form)->Unit(benchmark::kMillisecond);

}  // namespace

// The OCR engine's table step on the form pages of the comparison: TableMain
// as the engine calls it, on the table region of an A4 page at 300 dpi, one
// page of each of the twelve kinds in turn (a page per iteration).
void BM_TableMainFormPages(benchmark::State& state) {
    using TableMainFn = int32_t (*)(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t, int32_t, HyouResultSet*, int32_t,
                                    const void*, const void*, const void*, int32_t, int32_t, int32_t, int32_t);
    plat::HMODULE lib = plat::LoadLibraryA(TABLEOCR_TEST_LIBRARY);
    if (!lib) {
        state.SkipWithError("tableocr not found");
        return;
    }
    auto tableMain = reinterpret_cast<TableMainFn>(plat::GetProcAddress(lib, "TableMain"));
    auto freeAll = reinterpret_cast<FreeHyouAllFn>(plat::GetProcAddress(lib, "FreeHYOUALL"));
    // All pages are drawn and cut before the timing starts, one for each form kind.
    std::vector<tabletest::CutOut> cuts;
    for (int k = 0; k < tabletest::kFormKindCount; ++k) {
        const tabletest::FormSetPage p = tabletest::MakeFormSetPage(static_cast<tabletest::FormKind>(k), 1, 300, 1);
        cuts.push_back(tabletest::CutRegion(tabletest::PageBits(p.page), static_cast<int>(p.x0) - 10,
                                            static_cast<int>(p.y0) - 10, static_cast<int>(p.x1) + 10,
                                            static_cast<int>(p.y1) + 10));
    }
    std::vector<uint8_t> working;
    size_t next = 0;
    for (auto _ : state) {
        // Takes the pages in rotation: with 12 cuts, next = 12 gives index 0 again. The reported
        // time is a mean over the kinds, evenly weighted when the iteration count is a multiple of
        // 12.
        const tabletest::CutOut& c = cuts[next++ % cuts.size()];
        state.PauseTiming();
        // The call may write to its working image, so a fresh copy is made each time with the
        // clock stopped. The cuts also differ in size, and the assignment resizes the buffer to
        // fit.
        working = c.bits.px;
        state.ResumeTiming();
        HyouResultSet set{};
        benchmark::DoNotOptimize(tableMain(c.bits.px.data(), working.data(), c.bits.w, c.bits.h, c.bits.w, 300, &set, 1,
                                           nullptr, nullptr, nullptr, 0, 0, 0, 1));
        freeAll(set);
    }
    // One iteration handles one page, so the reported item rate is pages per second.
    state.SetItemsProcessed(state.iterations());
    plat::FreeLibrary(lib);
}
BENCHMARK(BM_TableMainFormPages)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
