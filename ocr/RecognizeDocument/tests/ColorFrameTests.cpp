// The colour-frame analysis on a drawn table: a row of three cells under one
// top line, the pieces of that line between the crossing lines, their runs
// by colour, a line that borders no node, the run lines put in the tree,
// the colour records of the table and the colour cells refined from them.
// The tree is built like the flow builds it (tracked blocks, released with
// the layout tree), so that what the analysis frees or keeps is checked by
// the sanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ocr/RecognizeDocument/ColorCells.h"
#include "ocr/RecognizeDocument/ColorFrame.h"
#include "ocr/RecognizeDocument/ColorRegions.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/ColorPalette.h"

namespace {

template <typename T>
T* NewFrameRecord() {
    return static_cast<T*>(OCR_CALLOC(1, sizeof(T)));
}
template <typename T>
T** Array(std::initializer_list<T*> v) {
    auto** a = static_cast<T**>(OCR_CALLOC(v.size(), sizeof(T*)));
    std::copy(v.begin(), v.end(), a);
    return a;
}

DocRuledLine* Line(int x1, int y1, int x2, int y2) {
    auto* l = NewFrameRecord<DocRuledLine>();
    l->box = {uint16_t(x1), uint16_t(y1), uint16_t(x2), uint16_t(y2)};
    return l;
}

void Colour(ColorPalette* p, ColorRef& ref, uint32_t rgb) {
    ASSERT_EQ(color_clusters_add_rgb(p, reinterpret_cast<ColorSlot*>(&ref), rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF),
              1);
}
uint32_t Rgb(const ColorRef& ref) {
    return ref.color ? uint32_t(ref.color->red) << 16 | ref.color->green << 8 | ref.color->blue : 0;
}

// One table row of three cells (one node each) between a top and a bottom
// line that run a few pixels past the outer cell borders, with a stray line
// across the middle that borders nothing.
struct RowTable {
    ColorPalette palette{};
    DocRuledLine *top, *bottom, *stray, *v[4];
    DocNode* nodes[3];
    DocCell* cells[3];
    DocBlock* table;
    DocNode* root;
    // flush: the top and bottom lines end where the outer borders do.
    explicit RowTable(const uint32_t backgrounds[3] = nullptr, bool flush = false) {
        color_palette_init(&palette, 0, 0, nullptr);
        const int right = flush ? 299 : 309;
        top = Line(0, 0, right, 2), bottom = Line(0, 97, right, 99), stray = Line(10, 50, 290, 51);
        const int vx[4] = {flush ? 0 : 5, 99, 199, 297};
        for (int i = 0; i < 4; ++i) v[i] = Line(vx[i], 0, vx[i] + 2, 99);
        table = NewFrameRecord<DocBlock>();
        table->kind = kDocBlockTable;
        table->box = {0, 0, 309, 99};
        for (int i = 0; i < 3; ++i) {
            DocNode* n = nodes[i] = NewFrameRecord<DocNode>();
            n->border_left = v[i], n->border_right = v[i + 1], n->border_top = top, n->border_bottom = bottom;
            n->box = {uint16_t(v[i]->box.x2 + 1), 3, uint16_t(v[i + 1]->box.x1 - 1), 96};
            n->owner = table;
            if (backgrounds) Colour(&palette, n->background_color, backgrounds[i]);
            DocCell* c = cells[i] = NewFrameRecord<DocCell>();
            c->block = table;
            c->box = n->box;
            c->nodes = Array<DocNode>({n}), c->node_count = 1;
            c->border_left = v[i], c->border_right = v[i + 1], c->border_top = top, c->border_bottom = bottom;
            c->cell_lines = Array<DocRuledLine>({top, bottom, v[i], v[i + 1]}), c->cell_line_count = 4;
        }
        for (DocRuledLine* l : {top, bottom, stray, v[0], v[1], v[2], v[3]}) l->block = table;
        top->cells = Array<DocCell>({cells[0], cells[1], cells[2]}), top->cell_count = 3;
        table->cells = Array<DocCell>({cells[0], cells[1], cells[2]}), table->cell_count = 3;
        table->sub_nodes = Array<DocNode>({nodes[0], nodes[1], nodes[2]}), table->sub_node_count = 3;
        table->ruled_lines = Array<DocRuledLine>({top, bottom, stray, v[0], v[1], v[2], v[3]});
        table->ruled_line_count = 7;
        root = NewFrameRecord<DocNode>();
        root->box = {0, 0, 309, 99};
        root->blocks = Array<DocBlock>({table}), root->block_count = 1;
    }
    ~RowTable() {
        free_layout_tree(nullptr, root);
        color_palette_free(&palette);
    }
    bool InList(const DocRuledLine* l) const {
        return std::find(table->ruled_lines, table->ruled_lines + table->ruled_line_count, l) !=
               table->ruled_lines + table->ruled_line_count;
    }
};

uint32_t RecordOf(const FrameColorContext* g, const DocRuledLine* l) {
    for (uint32_t i = 0; i < frame_line_count(g); ++i)
        if (frame_line(g, i) == l) return i;
    return ~0u;
}

// Colours the five pieces of the top line (short end, three cells, short end).
void ColourTop(RowTable& t, FrameColorContext* g, const uint32_t rgb[5]) {
    FramePiece* const* pieces = nullptr;
    ASSERT_EQ(frame_line_pieces(g, RecordOf(g, t.top), &pieces), 5u);
    for (int k = 0; k < 5; ++k) Colour(&t.palette, pieces[k]->line->color, rgb[k]);
}

// The frame analysis of the page at 300 dpi with the table colours
// collected from its regions. Call under ASSERT_NO_FATAL_FAILURE.
void CollectRegionColours(FrameColorContext** g, DocNode* root) {
    ASSERT_EQ(frame_analysis_prepare(g, root, 300), 1);
    ColorRegionClustering regions{};
    ASSERT_EQ(cluster_table_regions(root, &regions), 1);
    ASSERT_EQ(collect_table_colors(*g, &regions), 1);
    free_region_clustering(&regions);
}

TEST(ColorFrame, PiecesBetweenCrossingLinesAndRunsByColour) {
    RowTable t;
    FrameColorContext* g = nullptr;
    ASSERT_EQ(frame_analysis_prepare(&g, t.root, 300), 1);
    // Cell borders became colour boundaries; lines are numbered.
    EXPECT_EQ(t.top->kind, 6u);
    EXPECT_EQ(t.stray->kind, 0u);
    EXPECT_EQ(t.top->number, 1);
    // The top line: a short piece at each end (past the outer crossing
    // lines), and one piece per cell from where the crossing lines meet it,
    // joined end to end.
    const uint32_t top = RecordOf(g, t.top);
    FramePiece* const* pieces = nullptr;
    ASSERT_EQ(frame_line_pieces(g, top, &pieces), 5u);
    const int starts[5] = {0, 5, 99, 199, 297}, ends[5] = {4, 98, 198, 296, 309};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(pieces[k]->line->box.x1, starts[k]) << k;
        EXPECT_EQ(pieces[k]->line->box.x2, ends[k]) << k;
        EXPECT_EQ(pieces[k]->line->box.y1, 1);  // straightened to the middle
        EXPECT_EQ(pieces[k]->line->kind, 0u);
    }
    EXPECT_EQ(pieces[0]->short_piece, 1);
    EXPECT_EQ(pieces[2]->short_piece, 0);
    EXPECT_EQ(pieces[1]->node_b, t.nodes[0]);
    EXPECT_EQ(pieces[3]->node_b, t.nodes[2]);
    // The table's lists hold the pieces in place of the lines; the stray
    // line, no node's border, stays with no pieces.
    FramePiece* const* none = nullptr;
    EXPECT_EQ(frame_line_pieces(g, RecordOf(g, t.stray), &none), 0u);
    EXPECT_TRUE(t.InList(t.stray));
    EXPECT_FALSE(t.InList(t.top));
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(t.InList(pieces[k]->line)) << k;
    EXPECT_EQ(t.top->cell_count, 0u);  // the whole line's arrays went with it
    EXPECT_EQ(pieces[2]->line->cell_count, 3u);
    // Colours: red, red, blue for the cells; the short ends green.
    const uint32_t rgb[5] = {0x00C800, 0xC80000, 0xC80000, 0x0000C8, 0x00C800};
    ColourTop(t, g, rgb);
    ASSERT_EQ(color_pieces_into_runs(g, &t.palette), 1);
    ASSERT_EQ(frame_line_run_count(g, top), 2u);
    const DocRuledLine* merged[2] = {frame_line_run(g, top, 0), frame_line_run(g, top, 1)};
    EXPECT_EQ(merged[0]->box.x1, 0);
    EXPECT_EQ(merged[0]->box.x2, 198);
    EXPECT_EQ(Rgb(merged[0]->color), 0xC80000u);
    EXPECT_EQ(merged[1]->box.x1, 199);
    EXPECT_EQ(Rgb(merged[1]->color), 0x0000C8u);
    // The structure's view: the merged line's pieces with their side nodes.
    const BoundaryPiece* sides = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(color_frame_line_pieces(g, merged[0], &sides, &count));
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(sides[2].side2, t.nodes[1]);
    ASSERT_TRUE(color_frame_line_pieces(g, t.top, &sides, &count));
    EXPECT_EQ(count, 5u);
    EXPECT_FALSE(color_frame_line_pieces(nullptr, t.top, &sides, &count));
    // Released without placing: the tree lets go of its lines.
    release_frame_context(g, &t.palette, 1, t.root);
    EXPECT_EQ(t.table->ruled_line_count, 0u);
    EXPECT_EQ(t.cells[0]->border_top, nullptr);
    EXPECT_EQ(t.nodes[0]->border_top, nullptr);
}

// A line whose outer crossing lines start at its ends has no end pieces:
// one piece per cell, from where each crossing line meets it.
TEST(ColorFrame, FlushLineEndsGiveNoShortPieces) {
    RowTable t(nullptr, true);
    FrameColorContext* g = nullptr;
    ASSERT_EQ(frame_analysis_prepare(&g, t.root, 300), 1);
    FramePiece* const* pieces = nullptr;
    ASSERT_EQ(frame_line_pieces(g, RecordOf(g, t.top), &pieces), 3u);
    const int starts[3] = {0, 99, 199}, ends[3] = {98, 198, 299};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(pieces[k]->line->box.x1, starts[k]) << k;
        EXPECT_EQ(pieces[k]->line->box.x2, ends[k]) << k;
        EXPECT_EQ(pieces[k]->short_piece, 0) << k;
        EXPECT_EQ(pieces[k]->start_line, t.v[k]) << k;
        EXPECT_EQ(pieces[k]->end_line, t.v[k + 1]) << k;
    }
    // The bottom line meets the slightly slanted crossing lines (through
    // their box corners) further right.
    ASSERT_EQ(frame_line_pieces(g, RecordOf(g, t.bottom), &pieces), 3u);
    EXPECT_EQ(pieces[1]->line->box.x1, 101);
    release_frame_context(g, &t.palette, 0, t.root);
}

// A whole line made a cell border by stage 7 stays in the tree after a
// successful release (it is not released with the records), and every
// border and list entry of the tree still points at a live line.
TEST(ColorFrame, PlacedRunsAndWholeLineSurviveTheRelease) {
    RowTable t;
    FrameColorContext* g = nullptr;
    ASSERT_EQ(frame_analysis_prepare(&g, t.root, 300), 1);
    ASSERT_EQ(collect_table_colors(g, nullptr), 1);
    const uint32_t rgb[5] = {0x00C800, 0xC80000, 0xC80000, 0x0000C8, 0x00C800};
    ColourTop(t, g, rgb);
    ASSERT_EQ(color_pieces_into_runs(g, &t.palette), 1);
    const uint32_t top = RecordOf(g, t.top);
    DocRuledLine* red = const_cast<DocRuledLine*>(frame_line_run(g, top, 0));
    DocRuledLine* blue = const_cast<DocRuledLine*>(frame_line_run(g, top, 1));
    ASSERT_EQ(place_runs(g, &t.palette), 1);
    // Node sides: the run of their first piece.
    EXPECT_EQ(t.nodes[0]->border_top, red);
    EXPECT_EQ(t.nodes[1]->border_top, red);
    EXPECT_EQ(t.nodes[2]->border_top, blue);
    // Cell borders: two runs, neither spanning the line: the whole line,
    // coloured like the longer run, back in the table's and the cells' lists.
    for (DocCell* c : t.cells) {
        EXPECT_EQ(c->border_top, t.top);
        EXPECT_NE(std::find(c->cell_lines, c->cell_lines + c->cell_line_count, t.top), c->cell_lines + c->cell_line_count);
    }
    EXPECT_EQ(Rgb(t.top->color), 0xC80000u);
    EXPECT_EQ(t.top->cell_count, 3u);
    EXPECT_TRUE(t.InList(t.top));
    EXPECT_TRUE(t.InList(red));
    EXPECT_TRUE(t.InList(blue));
    EXPECT_TRUE(t.InList(t.stray));
    // One run each for the other lines: the cells' vertical borders are run lines.
    EXPECT_NE(t.cells[1]->border_left, t.v[1]);
    EXPECT_TRUE(t.InList(t.cells[1]->border_left));
    release_frame_context(g, &t.palette, 1, t.root);
    // Still alive and owned by the tree (the sanitizer would report a read
    // of freed memory here, and the tree's release a double free).
    EXPECT_EQ(t.cells[0]->border_top->box.x2, 309);
    EXPECT_EQ(Rgb(t.nodes[0]->border_top->color), 0xC80000u);
    EXPECT_EQ(t.stray->box.x1, 10);
}

// A table whose nodes share one first colour region: a run of that colour
// spans the whole line (and takes its kind), and lines of that colour come
// first in the table's list.
TEST(ColorFrame, CommonFirstRegionRunSpansTheLine) {
    const uint32_t bg[3] = {0xC80000, 0xC80000, 0xC80000};
    RowTable t(bg);
    FrameColorContext* g = nullptr;
    ASSERT_EQ(frame_analysis_prepare(&g, t.root, 300), 1);
    ColorRegionClustering regions{};
    ASSERT_EQ(cluster_table_regions(t.root, &regions), 1);
    ASSERT_EQ(regions.region_count, 1u);
    ASSERT_EQ(collect_table_colors(g, &regions), 1);
    free_region_clustering(&regions);
    const TableColorRecord* tc = frame_table_colors(g, t.table);
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->item_count, 3u);
    EXPECT_EQ(common_first_region(*tc), 1);
    // Top: blue ends around one red run; the red run takes the whole line.
    const uint32_t rgb[5] = {0x0000C8, 0xC80000, 0xC80000, 0xC80000, 0x0000C8};
    ColourTop(t, g, rgb);
    ASSERT_EQ(color_pieces_into_runs(g, &t.palette), 1);
    const uint32_t top = RecordOf(g, t.top);
    ASSERT_EQ(frame_line_run_count(g, top), 1u);  // the short ends took red
    const DocRuledLine* run = frame_line_run(g, top, 0);
    EXPECT_EQ(run->box.x1, 0);
    EXPECT_EQ(run->box.x2, 309);
    EXPECT_EQ(run->box.y2, 2);  // the whole line's thickness
    EXPECT_EQ(run->kind, 6u);
    ASSERT_EQ(place_runs(g, &t.palette), 1);
    EXPECT_EQ(t.table->ruled_lines[0], run);
    EXPECT_EQ(t.cells[2]->border_top, run);
    release_frame_context(g, &t.palette, 1, t.root);
}

// Two runs of one line in the table's common colour, parted by a run of
// another colour, both span the whole line: they become one run, and the
// table lists that line once.
TEST(ColorFrame, CommonColourRunsOfOneLineMerge) {
    const uint32_t bg[3] = {0xC80000, 0xC80000, 0xC80000};
    RowTable t(bg);
    FrameColorContext* g = nullptr;
    ASSERT_EQ(frame_analysis_prepare(&g, t.root, 300), 1);
    ColorRegionClustering regions{};
    ASSERT_EQ(cluster_table_regions(t.root, &regions), 1);
    ASSERT_EQ(collect_table_colors(g, &regions), 1);
    free_region_clustering(&regions);
    const uint32_t rgb[5] = {0xC80000, 0xC80000, 0x0000C8, 0xC80000, 0xC80000};
    ColourTop(t, g, rgb);
    // The first red run's pieces name the first node, the second's the third.
    FramePiece* const* pieces = nullptr;
    ASSERT_EQ(frame_line_pieces(g, RecordOf(g, t.top), &pieces), 5u);
    for (int k : {1, 3}) {
        OCR_FREE(pieces[k]->line->nodes);
        pieces[k]->line->nodes = Array<DocNode>({t.nodes[k == 1 ? 0 : 2]}), pieces[k]->line->node_count = 1;
    }
    ASSERT_EQ(color_pieces_into_runs(g, &t.palette), 1);
    const uint32_t top = RecordOf(g, t.top);
    ASSERT_EQ(frame_line_run_count(g, top), 2u);  // red (whole line) and blue
    const DocRuledLine* red = frame_line_run(g, top, 0);
    EXPECT_EQ(Rgb(red->color), 0xC80000u);
    EXPECT_EQ(red->box.x1, 0);
    EXPECT_EQ(red->box.x2, 309);
    // The surviving run line names the nodes of both runs.
    ASSERT_EQ(red->node_count, 2u);
    EXPECT_EQ(red->nodes[0], t.nodes[0]);
    EXPECT_EQ(red->nodes[1], t.nodes[2]);
    EXPECT_EQ(Rgb(frame_line_run(g, top, 1)->color), 0x0000C8u);
    ASSERT_EQ(place_runs(g, &t.palette), 1);
    EXPECT_EQ(std::count(t.table->ruled_lines, t.table->ruled_lines + t.table->ruled_line_count, red), 1);
    for (const DocCell* c : t.cells) EXPECT_EQ(c->border_top, red);
    release_frame_context(g, &t.palette, 1, t.root);
}

// Stage 10: cells of one colour region become one candidate; ordinary cells
// wholly in it take its colour, and its borders become colour boundaries; a
// region whose cells have its colour already changes nothing.
TEST(ColorFrame, RefinedColourCellsFromRegions) {
    const uint32_t bg[3] = {0xC80000, 0xC80000, 0x0000C8};
    RowTable t(bg);
    Colour(&t.palette, t.cells[2]->cell_color, 0x0000C8);
    FrameColorContext* g = nullptr;
    ASSERT_NO_FATAL_FAILURE(CollectRegionColours(&g, t.root));
    ASSERT_EQ(refine_color_cells(g, t.root, &t.palette), 1);
    EXPECT_EQ(t.table->cell_count, 3u);  // nothing appended: every cell lies wholly in a region
    EXPECT_EQ(Rgb(t.cells[0]->cell_color), 0xC80000u);
    EXPECT_EQ(Rgb(t.cells[1]->cell_color), 0xC80000u);
    EXPECT_EQ(Rgb(t.cells[2]->cell_color), 0x0000C8u);
    EXPECT_EQ(t.v[0]->kind, 6u);  // left border of the red candidate
    release_frame_context(g, &t.palette, 0, t.root);
}

// A cell of two nodes, one in another region: that region's candidate does
// not cover the cell and is appended as a colour cell of its own.
TEST(ColorFrame, PartCellRegionBecomesColourCell) {
    const uint32_t bg[3] = {0xC80000, 0xC80000, 0xC80000};
    RowTable t(bg);
    DocNode* extra = NewFrameRecord<DocNode>();
    extra->box = {150, 50, 190, 90};
    Colour(&t.palette, extra->background_color, 0x00C800);
    DocCell* c1 = t.cells[1];
    OCR_FREE(c1->nodes);
    c1->nodes = Array<DocNode>({t.nodes[1], extra}), c1->node_count = 2;
    OCR_FREE(t.table->sub_nodes);
    t.table->sub_nodes = Array<DocNode>({t.nodes[0], t.nodes[1], t.nodes[2], extra}), t.table->sub_node_count = 4;
    FrameColorContext* g = nullptr;
    ASSERT_NO_FATAL_FAILURE(CollectRegionColours(&g, t.root));
    EXPECT_EQ(common_first_region(*frame_table_colors(g, t.table)), 0);
    ASSERT_EQ(refine_color_cells(g, t.root, &t.palette), 1);
    ASSERT_EQ(t.table->cell_count, 4u);
    const DocCell* added = t.table->cells[3];
    EXPECT_EQ(added->flags, 0x4u);
    EXPECT_EQ(Rgb(added->cell_color), 0x00C800u);
    ASSERT_EQ(added->node_count, 1u);
    EXPECT_EQ(added->nodes[0], extra);
    EXPECT_EQ(Rgb(c1->cell_color), 0u);  // the red region does not cover cell 1 wholly
    EXPECT_EQ(Rgb(t.cells[0]->cell_color), 0xC80000u);
    release_frame_context(g, &t.palette, 0, t.root);
    color_clusters_unlink_color(&t.palette, reinterpret_cast<ColorSlot*>(&t.table->cells[3]->cell_color));
}

// A 2 x 2 table whose every cell holds a red node and a white one: the red
// nodes' cells group into two rows, which merge into one candidate over the
// whole table; so do the white ones. No ordinary cell lies wholly in a
// region, so both candidates are appended, with the corner bits a merged
// colour cell takes.
TEST(ColorFrame, CandidatesOfOneRegionMerge) {
    ColorPalette palette{};
    color_palette_init(&palette, 0, 0, nullptr);
    auto* table = NewFrameRecord<DocBlock>();
    table->kind = kDocBlockTable;
    table->box = {0, 0, 202, 202};
    DocRuledLine *h[3], *v[3];
    for (int i = 0; i < 3; ++i) {
        h[i] = Line(0, 100 * i, 202, 100 * i + 2), v[i] = Line(100 * i, 0, 100 * i + 2, 202);
        h[i]->block = v[i]->block = table;
    }
    std::vector<DocNode*> nodes;
    table->cells = static_cast<DocCell**>(OCR_CALLOC(4, sizeof(DocCell*)));
    for (int i = 0; i < 4; ++i) {
        const int r = i / 2, c = i % 2;
        DocCell* cell = NewFrameRecord<DocCell>();
        cell->block = table;
        cell->box = {uint16_t(100 * c), uint16_t(100 * r), uint16_t(100 * c + 102), uint16_t(100 * r + 102)};
        cell->border_left = v[c], cell->border_right = v[c + 1], cell->border_top = h[r], cell->border_bottom = h[r + 1];
        DocNode* pair[2];
        for (int k = 0; k < 2; ++k) {
            DocNode* n = pair[k] = NewFrameRecord<DocNode>();
            n->owner = table;
            n->box = {uint16_t(100 * c + 3 + 48 * k), uint16_t(100 * r + 3), uint16_t(100 * c + 49 + 48 * k),
                      uint16_t(100 * r + 99)};
            n->border_left = v[c], n->border_right = v[c + 1], n->border_top = h[r], n->border_bottom = h[r + 1];
            Colour(&palette, n->background_color, k ? 0xFFFFFF : 0xC80000);
            nodes.push_back(n);
        }
        cell->nodes = Array<DocNode>({pair[0], pair[1]}), cell->node_count = 2;
        cell->corner_flags = 0xF0;
        cell->corner_value = 7 + i;
        table->cells[i] = cell;
    }
    table->cell_count = 4;
    table->sub_nodes = static_cast<DocNode**>(OCR_CALLOC(nodes.size(), sizeof(DocNode*)));
    std::copy(nodes.begin(), nodes.end(), table->sub_nodes);
    table->sub_node_count = static_cast<uint32_t>(nodes.size());
    table->ruled_lines = Array<DocRuledLine>({h[0], h[1], h[2], v[0], v[1], v[2]}), table->ruled_line_count = 6;
    DocNode* root = NewFrameRecord<DocNode>();
    root->box = table->box;
    root->blocks = Array<DocBlock>({table}), root->block_count = 1;
    FrameColorContext* g = nullptr;
    ASSERT_NO_FATAL_FAILURE(CollectRegionColours(&g, root));
    ASSERT_EQ(refine_color_cells(g, root, &palette), 1);
    ASSERT_EQ(table->cell_count, 6u);
    const uint32_t colours[2] = {0xC80000, 0xFFFFFF};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        DocCell* added = table->cells[4 + k];
        EXPECT_EQ(added->flags, 0x4u);
        EXPECT_EQ(Rgb(added->cell_color), colours[k]);
        EXPECT_EQ(added->node_count, 4u);
        EXPECT_EQ(added->box.x1, 0);
        EXPECT_EQ(added->box.y1, 0);
        EXPECT_EQ(added->box.x2, 202);
        EXPECT_EQ(added->box.y2, 202);
        EXPECT_EQ(added->border_left, v[0]);
        EXPECT_EQ(added->border_bottom, h[2]);
        // Corner bits of the cells whose corner nodes it holds: the red
        // nodes are the cells' left corners, the white ones their right.
        EXPECT_EQ(added->corner_flags, k ? 0x60u : 0x90u);
        EXPECT_EQ(added->corner_value, 7u);
        color_clusters_unlink_color(&palette, reinterpret_cast<ColorSlot*>(&added->cell_color));
    }
    release_frame_context(g, &palette, 0, root);
    free_layout_tree(nullptr, root);
    color_palette_free(&palette);
}

}  // namespace
