// A page of character boxes at 300 dpi (60 rows of two columns of 38
// boxes, about an A4 page): the frame check of the page as one framed
// candidate, and the splitting of the rows at the gutter with the reading
// order of the pieces.
#include "ocr/Ryouiki/AreaSet.h"
#include "ocr/Ryouiki/FrameCheck.h"
#include "ocr/Ryouiki/LineOrder.h"
#include "ocr/Ryouiki/LineSplit.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRows = 60, kPerColumn = 38;

int BoxX(int c) { return 100 + (c < kPerColumn ? c * 28 : 1200 + (c - kPerColumn) * 28); }

std::vector<LabelRect> PageBoxes() {
    std::vector<LabelRect> boxes;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < 2 * kPerColumn; ++c) {
            LabelRect b{};
            b.id = static_cast<uint16_t>(boxes.size() + 1);
            b.x1 = static_cast<uint16_t>(BoxX(c)), b.x2 = static_cast<uint16_t>(b.x1 + 23);
            b.y1 = static_cast<uint16_t>(100 + r * 55), b.y2 = static_cast<uint16_t>(b.y1 + 35);
            boxes.push_back(b);
        }
    return boxes;
}

void BM_FrameCheckPage(benchmark::State& state) {
    const std::vector<LabelRect> boxes = PageBoxes();
    std::vector<LabelRect> inside(boxes.size());
    AreaSet* set = area_set_new();
    for (int k = 1; k <= 3; ++k) set->lists[k].entries = static_cast<AreaEntry*>(OCR_CALLOC(1, sizeof(AreaEntry)));
    for (auto _ : state) {
        set->lists[1].entries[0] = {50, 50, 2400, 3450, 0, 15};
        set->lists[1].count = 1;
        uint16_t n = 0;
        benchmark::DoNotOptimize(ry_frame_check(boxes.data(), static_cast<uint16_t>(boxes.size()), set, inside.data(),
                                                &n, 0, 300, 2480, 3508, 30));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boxes.size()));
    area_set_free(set);
}
BENCHMARK(BM_FrameCheckPage)->Unit(benchmark::kMillisecond);

void BM_SplitAndOrderLines(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto* lines = static_cast<TextLineNode*>(OCR_CALLOC(kRows, sizeof(TextLineNode)));
        for (int r = 0; r < kRows; ++r) {
            TextLineNode& l = lines[r];
            l.next = r + 1 < kRows ? &lines[r + 1] : nullptr;
            l.dir = 1;
            l.count = 2 * kPerColumn;
            l.chars = static_cast<CharBoxNode*>(OCR_CALLOC(l.count, sizeof(CharBoxNode)));
            for (int c = 0; c < l.count; ++c) {
                CharBoxNode& ch = l.chars[c];
                ch.next = c + 1 < l.count ? &l.chars[c + 1] : nullptr;
                ch.x = static_cast<int16_t>(BoxX(c)), ch.y = static_cast<int16_t>(100 + r * 55);
                ch.width = 24, ch.height = 36;
            }
            l.x1 = 100, l.x2 = static_cast<int16_t>(BoxX(l.count - 1) + 23);
            l.y1 = static_cast<int16_t>(100 + r * 55), l.y2 = static_cast<int16_t>(l.y1 + 35);
        }
        int32_t count = kRows;
        LineOrder order{};
        state.ResumeTiming();
        benchmark::DoNotOptimize(ryoiki_split_lines(&lines, &count, 1, nullptr, nullptr, 0, &order));
        state.PauseTiming();
        for (int i = 0; i < count; ++i) OCR_FREE(lines[i].chars);
        OCR_FREE(lines);
        OCR_FREE(order.sizes);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SplitAndOrderLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
