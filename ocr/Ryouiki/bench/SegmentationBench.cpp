// Line building on a page of character boxes: 60 lines of 80 boxes at
// 300 dpi (about an A4 page): the neighbour linking through the bucket
// grid, and the end-box search and overlap collection of the lines.
#include "ocr/Ryouiki/BoxLinking.h"
#include "ocr/Ryouiki/GroupGeometry.h"
#include "ocr/Ryouiki/LineAttach.h"
#include "ocr/Ryouiki/LineGroup.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_LinkPageBoxes(benchmark::State& state) {
    std::vector<LineGroup> boxes(60 * 80);
    PtrList list{};
    for (int line = 0; line < 60; ++line)
        for (int c = 0; c < 80; ++c) {
            LineGroup& g = boxes[static_cast<size_t>(line * 80 + c)];
            g.kind = kGroupCharacter;
            g.state = kGroupFree;
            g.x1 = static_cast<uint16_t>(100 + c * 28), g.x2 = static_cast<uint16_t>(g.x1 + 23);
            g.y1 = static_cast<uint16_t>(100 + line * 55), g.y2 = static_cast<uint16_t>(g.y1 + 35);
            g.lim_x2 = g.lim_y2 = 4000;
            ptrlist_push(&list, &g);
        }
    groups_set_size_and_gap(&list);
    for (auto _ : state) benchmark::DoNotOptimize(boxes_link_neighbours(&list));
    state.SetItemsProcessed(state.iterations() * list.count);
    ptrlist_free(&list);
}
BENCHMARK(BM_LinkPageBoxes)->Unit(benchmark::kMillisecond);

// The same page as 60 lines over their boxes: the end-box search of every
// line and the collection of the boxes that overlap them.
void BM_FindLineEndsAndOverlaps(benchmark::State& state) {
    std::vector<LineGroup> boxes(60 * 80), lines(60);
    PtrList box_list{}, line_list{};
    for (int line = 0; line < 60; ++line) {
        LineGroup& l = lines[static_cast<size_t>(line)];
        l.kind = kGroupLine, l.state = kGroupBuilding, l.dir = 1, l.size = 36, l.gap = 4;
        l.x1 = 100 + 28 * 5, l.x2 = 100 + 28 * 75 + 23;
        l.y1 = static_cast<uint16_t>(100 + line * 55), l.y2 = static_cast<uint16_t>(l.y1 + 35);
        l.lim_x2 = l.lim_y2 = l.free_x2 = l.free_y2 = 4000;
        ptrlist_push(&line_list, &l);
        for (int c = 0; c < 80; ++c) {
            LineGroup& g = boxes[static_cast<size_t>(line * 80 + c)];
            g.kind = kGroupCharacter, g.state = kGroupFree, g.size = 36;
            g.x1 = static_cast<uint16_t>(100 + c * 28), g.x2 = static_cast<uint16_t>(g.x1 + 23);
            g.y1 = l.y1, g.y2 = l.y2;
            ptrlist_push(&box_list, &g);
        }
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(lines_find_end_boxes(&box_list, &line_list));
        benchmark::DoNotOptimize(lines_collect_boxes(&box_list, &line_list));
        for (LineGroup& l : lines) ptrlist_free(&l.touching);
        for (LineGroup& b : boxes) ptrlist_free(&b.owners);
    }
    state.SetItemsProcessed(state.iterations() * box_list.count);
    ptrlist_free(&box_list);
    ptrlist_free(&line_list);
}
BENCHMARK(BM_FindLineEndsAndOverlaps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
