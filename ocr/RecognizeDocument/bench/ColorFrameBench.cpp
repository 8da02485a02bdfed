// Speed of the colour-frame analysis on a table grid of n x n cells: line
// records and pieces, the table colour records, runs, run lines placed in
// the tree, colour cells refined from the regions, and the release.
#include <benchmark/benchmark.h>

#include <vector>

#include "ocr/RecognizeDocument/ColorCells.h"
#include "ocr/RecognizeDocument/ColorFrame.h"
#include "ocr/RecognizeDocument/ColorRegions.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"

namespace {

template <typename T>
T* NewZeroed(size_t n = 1) {
    return static_cast<T*>(OCR_CALLOC(n, sizeof(T)));
}

// A grid table of n x n cells of 40 pixels, one node each; the node
// backgrounds alternate by column between two colours.
DocNode* GridTable(int n, ColorPalette* palette) {
    const int pitch = 40;
    auto* table = NewZeroed<DocBlock>();
    table->kind = kDocBlockTable;
    table->box = {0, 0, uint16_t(n * pitch + 2), uint16_t(n * pitch + 2)};
    std::vector<DocRuledLine*> h(n + 1), v(n + 1);
    for (int i = 0; i <= n; ++i) {
        h[i] = NewZeroed<DocRuledLine>(), v[i] = NewZeroed<DocRuledLine>();
        h[i]->box = {0, uint16_t(i * pitch), uint16_t(n * pitch + 2), uint16_t(i * pitch + 2)};
        v[i]->box = {uint16_t(i * pitch), 0, uint16_t(i * pitch + 2), uint16_t(n * pitch + 2)};
        h[i]->block = v[i]->block = table;
    }
    const int cells = n * n;
    table->cells = NewZeroed<DocCell*>(cells), table->cell_count = cells;
    table->sub_nodes = NewZeroed<DocNode*>(cells), table->sub_node_count = cells;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            auto* node = NewZeroed<DocNode>();
            node->owner = table;
            node->box = {uint16_t(c * pitch + 3), uint16_t(r * pitch + 3), uint16_t(c * pitch + pitch - 1),
                         uint16_t(r * pitch + pitch - 1)};
            node->border_left = v[c], node->border_right = v[c + 1], node->border_top = h[r],
            node->border_bottom = h[r + 1];
            const uint8_t k = c % 2 ? 0xC8 : 0x20;
            color_clusters_add_rgb(palette, reinterpret_cast<ColorSlot*>(&node->background_color), k, 0x20, 0x20);
            auto* cell = NewZeroed<DocCell>();
            cell->block = table;
            cell->box = node->box;
            cell->nodes = NewZeroed<DocNode*>(), cell->nodes[0] = node, cell->node_count = 1;
            cell->border_left = v[c], cell->border_right = v[c + 1], cell->border_top = h[r],
            cell->border_bottom = h[r + 1];
            cell->cell_lines = NewZeroed<DocRuledLine*>(4), cell->cell_line_count = 4;
            cell->cell_lines[0] = h[r], cell->cell_lines[1] = h[r + 1], cell->cell_lines[2] = v[c],
            cell->cell_lines[3] = v[c + 1];
            table->cells[r * n + c] = cell;
            table->sub_nodes[r * n + c] = node;
        }
    table->ruled_lines = NewZeroed<DocRuledLine*>(2 * (n + 1)), table->ruled_line_count = 2 * (n + 1);
    for (int i = 0; i <= n; ++i) table->ruled_lines[2 * i] = h[i], table->ruled_lines[2 * i + 1] = v[i];
    auto* root = NewZeroed<DocNode>();
    root->box = table->box;
    root->blocks = NewZeroed<DocBlock*>(), root->blocks[0] = table, root->block_count = 1;
    return root;
}

void BM_FrameAnalysisOfAGrid(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ColorPalette palette{};
        color_palette_init(&palette, 0, 0, nullptr);
        DocNode* root = GridTable(n, &palette);
        state.ResumeTiming();
        FrameColorContext* g = nullptr;
        frame_analysis_prepare(&g, root, 300);
        ColorRegionClustering regions{};
        cluster_table_regions(root, &regions);
        collect_table_colors(g, &regions);
        // Pieces coloured like the cells they border (two colours).
        for (uint32_t i = 0; i < frame_line_count(g); ++i) {
            FramePiece* const* pieces = nullptr;
            const uint32_t count = frame_line_pieces(g, i, &pieces);
            for (uint32_t k = 0; k < count; ++k)
                color_clusters_add_rgb(&palette, reinterpret_cast<ColorSlot*>(&pieces[k]->line->color),
                                       k % 3 ? 0x20 : 0xC8, 0x20, 0x20);
        }
        color_pieces_into_runs(g, &palette);
        place_runs(g, &palette);
        refine_color_cells(g, root, &palette);
        release_frame_context(g, &palette, 1, root);
        free_region_clustering(&regions);
        state.PauseTiming();
        free_layout_tree(nullptr, root);
        color_palette_free(&palette);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_FrameAnalysisOfAGrid)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
