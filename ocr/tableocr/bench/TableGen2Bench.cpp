// The second generation's cell extraction on the ruled lines of an A4 form
// at 300 dpi (12 columns by 60 rows, a merged header row): CellMain through
// the loaded library as the engine calls it, and the extraction alone.
#include "ocr/tableocr/SrcTableMain2/CellExtract.h"
#include "ocr/tableocr/SrcTableMain2/MakeHyouResult.h"
#include "ocr/tableocr/tests/GridDrawing.h"
#include "platform/module/Module.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using CellMainFn = int32_t (*)(const HyouLine*, int32_t, const HyouLine*, int32_t, HyouResultSet*, GridInfo*);
using FreeHyouAllFn = void (*)(HyouResultSet);

void BM_CellMainA4Form(benchmark::State& state) {
    plat::HMODULE lib = plat::LoadLibraryA(TABLEOCR_TEST_LIBRARY);
    if (!lib) {
        state.SkipWithError("tableocr not found");
        return;
    }
    auto cellMain = reinterpret_cast<CellMainFn>(plat::GetProcAddress(lib, "CellMain"));
    auto freeAll = reinterpret_cast<FreeHyouAllFn>(plat::GetProcAddress(lib, "FreeHYOUALL"));
    auto freeGrid = reinterpret_cast<FreeGridFn>(plat::GetProcAddress(lib, "FreeGrid"));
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
        releaseTableCells(cellCount, cells);
        freeCellAreas(areaCount, areas);
        releaseGridInfo(&grid);
        freeLineLists(h, v);
    }
}
BENCHMARK(BM_ExtractCellsA4Form)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
