// Region text-line segmentation of a page of character-like boxes: 60 lines
// of 70 boxes at 300 dpi (about an A4 page of text).
#include "ocr/Ryouiki/RegionResults.h"
#include "ocr/Ryouiki/SegmentLines.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Draws 4200 boxes into a packed bitmap and a matching component list, then times
// doc_segmant_s_run over both. The bitmap is copied back before every iteration with the clock
// paused, because the call gets it through a non-const pointer; the component array is built once
// and handed over again each time. Freeing the result counts towards the measured time.
void BM_SegmentRegion(benchmark::State& state) {
    global_data_init();
    const int W = 2480, H = 3508, rb = (W + 7) / 8;
    std::vector<uint8_t> page(static_cast<size_t>(rb) * H, 0);
    std::vector<LabelRect> comps;
    for (int l = 0; l < 60; ++l)
        for (int c = 0; c < 70; ++c) {
            // Boxes are 22 pixels wide at a pitch of 32, which leaves 10 blank columns, and 20
            // after every sixth box. The last one, c = 69, spans 2418 to 2439, inside W.
            const int x1 = 100 + c * 32 + (c / 6) * 10, y1 = 100 + l * 55;
            LabelRect r{};
            r.id = static_cast<uint16_t>(comps.size() + 1);
            r.x1 = static_cast<uint16_t>(x1), r.y1 = static_cast<uint16_t>(y1);
            r.x2 = static_cast<uint16_t>(x1 + 21), r.y2 = static_cast<uint16_t>(y1 + 33);
            comps.push_back(r);
            for (int y = r.y1; y <= r.y2; ++y)
                for (int x = r.x1; x <= r.x2; x += 4) page[static_cast<size_t>(y) * rb + x / 8] |= 0x80 >> (x % 8);
        }
    std::vector<uint8_t> work(page.size());
    for (auto _ : state) {
        state.PauseTiming();
        work = page;
        state.ResumeTiming();
        RegionResultList out{};
        int dominant = 0;
        benchmark::DoNotOptimize(doc_segmant_s_run(work.data(), W, H, 0, &out, comps.data(),
                                                   static_cast<uint16_t>(comps.size()), 300, &dominant));
        region_results_free_lines(&out);
        OCR_FREE(out.records);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(comps.size()));
}
BENCHMARK(BM_SegmentRegion)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
