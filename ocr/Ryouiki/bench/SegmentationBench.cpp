// Line building on a page of character boxes: 60 lines of 80 boxes at
// 300 dpi (about an A4 page), sizes and limits set, then the neighbour
// linking through the bucket grid.
#include "ocr/Ryouiki/BoxLinking.h"
#include "ocr/Ryouiki/GroupGeometry.h"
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

}  // namespace

BENCHMARK_MAIN();
