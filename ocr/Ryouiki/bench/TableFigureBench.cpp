// Tables and figures of an A4-like region at 300 dpi: 60 lines of 70
// character boxes with a ruled line under every sixth line; and the base
// division of the same boxes as nodes over six column areas.
#include "ocr/Ryouiki/DivideBase.h"
#include "ocr/Ryouiki/SegNode.h"
#include "ocr/Ryouiki/TableFigure.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/ResultFree.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times two region steps on one synthetic page. Page draws the boxes and rules into a packed
// bitmap and returns the same rectangles as components, so pixels and list agree. One benchmark
// hands both to doc_tablefigure_run and checks the outcome; the other turns the rectangles into
// nodes once and divides them again in every iteration.
constexpr int W = 2480, H = 3508, RB = (W + 7) / 8;

std::vector<LabelRect> Page(std::vector<uint8_t>* page) {
    page->assign(static_cast<size_t>(RB) * H, 0);
    std::vector<LabelRect> comps;
    auto add = [&](int x1, int y1, int x2, int y2, int step) {
        LabelRect r{};
        r.id = static_cast<uint16_t>(comps.size() + 1);
        r.x1 = static_cast<uint16_t>(x1), r.y1 = static_cast<uint16_t>(y1);
        r.x2 = static_cast<uint16_t>(x2), r.y2 = static_cast<uint16_t>(y2);
        comps.push_back(r);
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; x += step) (*page)[static_cast<size_t>(y) * RB + x / 8] |= 0x80 >> (x % 8);
    };
    for (int l = 0; l < 60; ++l) {
        for (int c = 0; c < 70; ++c) {
            const int x1 = 100 + c * 32 + (c / 6) * 10, y1 = 100 + l * 55;
            add(x1, y1, x1 + 21, y1 + 33, 4);
        }
        if (l % 6 == 5) add(100, 100 + l * 55 + 42, 2380, 100 + l * 55 + 44, 1);
    }
    return comps;
}

void BM_TableFigureRegion(benchmark::State& state) {
    global_data_init();
    std::vector<uint8_t> page;
    const std::vector<LabelRect> comps = Page(&page);
    for (auto _ : state) {
        OcrLayoutResult out{};
        int stop = 0;
        const int rc = doc_tablefigure_run(page.data(), W, H, comps.data(), static_cast<int>(comps.size()), 300, 0, 0,
                                           &out, nullptr, nullptr, 600, &stop);
        // Read before the free, since the check below still needs the count; ten blocks match the
        // ten rules drawn by Page.
        const int blocks = out.block_count;
        free_segment_result(&out);
        if (rc != 0 || blocks != 10) {
            state.SkipWithError("the ruled lines were not found");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(comps.size()));
}
BENCHMARK(BM_TableFigureRegion)->Unit(benchmark::kMillisecond);

void BM_DivideBase(benchmark::State& state) {
    global_data_init();
    std::vector<uint8_t> page;
    const std::vector<LabelRect> comps = Page(&page);
    PtrList nodes{};
    for (const LabelRect& r : comps) ptrlist_push(&nodes, segnode_new_box(1, 0, 1, r.x1, r.y1, r.x2, r.y2));
    for (auto _ : state) {
        // Areas are 390 pixels wide with 10 between them, so some nodes cross a border: box c = 10
        // spans 430 to 451 and touches both 50-440 and 450-840. The rules reach across all six.
        BaseArea areas[6];
        for (int i = 0; i < 6; ++i)
            areas[i] = {static_cast<uint16_t>(50 + i * 400), 50, static_cast<uint16_t>(50 + i * 400 + 390), 3450, 0,
                        0};
        int count = 0;
        PtrList* lists = nullptr;
        benchmark::DoNotOptimize(divide_base_set(&nodes, nullptr, areas, 6, 1.0, &count, &lists));
        divide_base_free(lists, count);
    }
    segnode_free_list(&nodes);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(comps.size()));
}
BENCHMARK(BM_DivideBase)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
