// The table side's calls on an A4 form at 300 dpi: a ruled grid of 12 rows
// and 6 columns with blobs in its cells, through the table library bound as
// the engine binds it.
#include "ocr/base/CompanionModules.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/NestedSegmentExports.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/kkcall/ColorTableExtract.h"
#include "ocr/kkcall/TableExtraction.h"
#include "ocr/tableocr/TableRecords.h"
#include "ocr/kkcall/Segment4Result.h"
#include "ocr/kkcall/TableRegion4.h"
#include "platform/module/Module.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Rows are padded to 32 bits: (2480 + 31) / 32 * 4 = 312 bytes, or 2496 pixels. Some calls below
// take the row size in bytes, others in pixels as kRowBytes * 8.
constexpr int kW = 2480, kH = 3508, kRowBytes = (kW + 31) / 32 * 4;

struct Form {
    std::vector<uint8_t> bits = std::vector<uint8_t>(static_cast<size_t>(kRowBytes) * kH, 0);
    // Both corners are included and the highest bit is the leftmost pixel: x = 10 sets 0x20 in
    // byte 1. Nothing is clipped, so the rectangle must lie on the page.
    void Fill(int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) bits[static_cast<size_t>(y) * kRowBytes + x / 8] |= 0x80 >> (x % 8);
    }
    Form() {
        // The grid spans x 200 to 2240 and y 400 to 2800. Its lines are 3 pixels thick, and its 12
        // * 6 = 72 cells are the number the benchmarks check.
        const int x0 = 200, y0 = 400, cw = 340, rh = 200;
        for (int r = 0; r <= 12; ++r) Fill(x0, y0 + r * rh - 1, x0 + 6 * cw, y0 + r * rh + 1);
        for (int c = 0; c <= 6; ++c) Fill(x0 + c * cw - 1, y0, x0 + c * cw + 1, y0 + 12 * rh);
        // Even rows get blobs in all six columns, odd rows in columns 0, 2 and 4 only, so 54 cells
        // are filled and 18 stay blank.
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 6; c += 1 + r % 2)
                for (int k = 0; k < 4; ++k) {
                    // Four blobs of 41 by 61 pixels end 260 pixels into a cell 340 wide and 130
                    // into a height of 200, so none touches a ruled line.
                    const int x = x0 + c * cw + 40 + k * 60, y = y0 + r * rh + 70;
                    Fill(x, y, x + 40, y + 60);
                }
    }
};

// The form is drawn once and shared; callers fetch it before their timing loop, which keeps the
// drawing out of the figures.
const Form& TheForm() {
    static const Form form;
    return form;
}

// Stores the handle in the engine's own global, where the table calls look for it, and loads the
// library only if nothing is bound yet.
bool Bound() {
    if (!tableocr_module) tableocr_module = plat::LoadLibraryA(KORVANE_TABLEOCR_LIBRARY);
    return tableocr_module != nullptr;
}

void BM_TableRegionA4(benchmark::State& state) {
    if (!Bound()) return state.SkipWithError("no table library");
    const Form& f = TheForm();
    for (auto _ : state) {
        uint32_t n = 0;
        TableRegion* records = nullptr;
        // The area is given as two packed corners, 0 for (0, 0) and then (2479, 3507), both
        // inclusive.
        const int rc = kkcall_table_region(f.bits.data(), kRowBytes, kH, 300, 0, (kW - 1) | (kH - 1) << 16, &n,
                                           &records, 1, 0, 0, nullptr, 1u | 1u << 16);
        // The order of the tests matters: records[0] is read only after the call succeeded with
        // exactly one record.
        if (rc != 0 || n != 1 || records[0].cell_count != 72) state.SkipWithError("unexpected tables");
        free_table_regions(n, records);
    }
}
BENCHMARK(BM_TableRegionA4)->Unit(benchmark::kMillisecond);

// The fourth generation with its cell tagging and numbering.
void BM_TableRegion4A4(benchmark::State& state) {
    if (!Bound()) return state.SkipWithError("no table library");
    const Form& f = TheForm();
    for (auto _ : state) {
        uint32_t n = 0;
        TableRegion4* records = nullptr;
        const int rc = kkcall_table_region4(f.bits.data(), kRowBytes, kH, 300, 0, (kW - 1) | (kH - 1) << 16, &n,
                                            &records, 1, 0, 0, nullptr);
        if (rc != 0 || n != 1 || records[0].cell_count != 72) state.SkipWithError("unexpected tables");
        // These records hold LinkedCell cells and need their own release function, which is part
        // of the measured time.
        free_table_regions4(n, records);
    }
}
BENCHMARK(BM_TableRegion4A4)->Unit(benchmark::kMillisecond);

// The nested segmentation of the whole page (text flag clear): the page's
// classification with the fourth generation's tables, then the same for
// each of the 72 cells.
void BM_Segment4A4(benchmark::State& state) {
    if (!Bound()) return state.SkipWithError("no table library");
    // The layout steps work in the thread's global data.
    global_data_init();
    const Form& f = TheForm();
    // The first word carries the resolution 300 in its low half and the 312 bytes per row in its
    // high half.
    const OcrBitImage image{300u | static_cast<uint32_t>(kRowBytes) << 16, static_cast<uint32_t>(kH), f.bits.data(), 0,
                            static_cast<uint32_t>(kW - 1) | static_cast<uint32_t>(kH - 1) << 16, nullptr, 0};
    // Kept outside the loop so that the last pass's counts can be reported; they are shown as
    // counters and not checked against a fixed number.
    int blocks = 0, cells = 0;
    for (auto _ : state) {
        Segment4Result r{};
        if (const uint32_t rc = segment4_run(image, 4, 0, 0, &r, 10)) {
            state.SkipWithError(("segment4 failed: " + std::to_string(rc)).c_str());
            break;
        }
        blocks = r.block_count, cells = r.cell_count;
        free_segment4_result(&r);
    }
    state.counters["blocks"] = blocks;
    state.counters["cells"] = cells;
}
BENCHMARK(BM_Segment4A4)->Unit(benchmark::kMillisecond);

// yobl_ocr_table's extraction: one table per frame, cleaned and numbered.
void BM_ExtractTableA4(benchmark::State& state) {
    if (!Bound()) return state.SkipWithError("no table library");
    const Form& f = TheForm();
    for (auto _ : state) {
        KkTableSet set{};
        // The page width is passed as 2496 pixels so that rows advance by 312 bytes, while the
        // region width stays 2480 and leaves the padding out.
        if (kkcall_extract_table(f.bits.data(), kRowBytes * 8, kH, kW, 300, &set) != 0 || set.total_cells != 72)
            state.SkipWithError("unexpected tables");
        kkcall_free_table_set(&set);
    }
}
BENCHMARK(BM_ExtractTableA4)->Unit(benchmark::kMillisecond);

// The colour-document extraction of the whole page into linked records,
// first generation (0) and second generation with its grid record (1).
void BM_ColorTableExtractA4(benchmark::State& state) {
    if (!Bound()) return state.SkipWithError("no table library");
    const auto free_grid = reinterpret_cast<FreeGridFn>(plat::GetProcAddress(tableocr_module, "FreeGrid"));
    const Form& f = TheForm();
    // The benchmark's argument picks the generation: a grid pointer is passed for 1, null for 0.
    const bool second = state.range(0) == 1;
    for (auto _ : state) {
        // Both records start zeroed in each pass, so nothing from the pass before is carried over.
        GridInfo grid{};
        ColorTableExtraction out{};
        const int rc = kkcall_color_table_extract(tableocr_module, nullptr, f.bits.data(), kRowBytes * 8, kH, 300,
                                                  nullptr, 0, 0, 0, &out, &out.image, 0, (kW - 1) | (kH - 1) << 16, 0,
                                                  0, second ? &grid : nullptr, 0);
        if (rc != 0 || out.count != 1 || out.totals[0] != 72) state.SkipWithError("unexpected tables");
        kkcall_color_free_tables(&out);
        if (second && free_grid) free_grid(&grid);
    }
}
BENCHMARK(BM_ColorTableExtractA4)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The second generation's grid of the form (extracted once) into table
// blocks of a page node, and their release.
void BM_NewTableExtractA4(benchmark::State& state) {
    if (!Bound()) return state.SkipWithError("no table library");
    const auto free_grid = reinterpret_cast<FreeGridFn>(plat::GetProcAddress(tableocr_module, "FreeGrid"));
    // Checked before the extraction, so no grid is made that could not be released afterwards.
    if (!free_grid) return state.SkipWithError("no grid release");
    const Form& f = TheForm();
    // Grid and extraction are made once and read by each pass, so they must outlive the loop and
    // are released after it.
    GridInfo grid{};
    ColorTableExtraction out{};
    if (kkcall_color_table_extract(tableocr_module, nullptr, f.bits.data(), kRowBytes * 8, kH, 300, nullptr, 0, 0, 0,
                                   &out, &out.image, 0, (kW - 1) | (kH - 1) << 16, 0, 0, &grid, 0) != 0)
        return state.SkipWithError("no tables");
    for (auto _ : state) {
        // A new zeroed root per pass keeps blocks from piling up, which is why block_count is
        // expected to be 1 each time.
        auto* root = static_cast<DocNode*>(OCR_CALLOC(1, sizeof(DocNode)));
        if (call_new_table_extract(root, &grid, &out, 0, 0) != 1 || root->block_count != 1 ||
            root->blocks[0]->sub_node_count != 72)
            state.SkipWithError("unexpected table blocks");
        free_layout_tree(nullptr, root);
    }
    // Counts 72 cells per pass, so the report also shows cells per second.
    state.SetItemsProcessed(state.iterations() * 72);
    kkcall_color_free_tables(&out);
    free_grid(&grid);
}
BENCHMARK(BM_NewTableExtractA4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
