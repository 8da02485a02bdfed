// The colour-frame analysis on a drawn table: a row of three cells under one
// top line, the pieces of that line between the crossing lines, their runs
// by colour, and a line that borders no node.
#include <gtest/gtest.h>

#include <vector>

#include "ocr/RecognizeDocument/ColorFrame.h"
#include "ocr/RecognizeDocument/DocumentStructure.h"
#include "ocr/base/tools/ColorPalette.h"

namespace {

DocRuledLine Line(int x1, int y1, int x2, int y2) {
    DocRuledLine l{};
    l.box = {uint16_t(x1), uint16_t(y1), uint16_t(x2), uint16_t(y2)};
    return l;
}

struct RowTable {
    DocRuledLine top = Line(0, 0, 299, 2), bottom = Line(0, 97, 299, 99), stray = Line(10, 50, 290, 51);
    DocRuledLine v[4] = {Line(0, 0, 2, 99), Line(99, 0, 101, 99), Line(199, 0, 201, 99), Line(297, 0, 299, 99)};
    DocNode nodes[3] = {};
    DocNode* node_ptrs[3][1];
    DocCell cells[3] = {};
    DocCell* cell_ptrs[3];
    DocRuledLine* lines[7];
    DocBlock table{};
    DocBlock* blocks[1] = {&table};
    DocNode root{};
    RowTable() {
        for (int i = 0; i < 3; ++i) {
            DocNode& n = nodes[i];
            n.border_left = &v[i], n.border_right = &v[i + 1], n.border_top = &top, n.border_bottom = &bottom;
            n.box = {uint16_t(v[i].box.x2 + 1), 3, uint16_t(v[i + 1].box.x1 - 1), 96};
            n.owner = &table;
            node_ptrs[i][0] = &n;
            cells[i].nodes = node_ptrs[i];
            cells[i].node_count = 1;
            cells[i].border_left = &v[i], cells[i].border_right = &v[i + 1];
            cells[i].border_top = &top, cells[i].border_bottom = &bottom;
            cell_ptrs[i] = &cells[i];
        }
        DocRuledLine* all[7] = {&top, &bottom, &stray, &v[0], &v[1], &v[2], &v[3]};
        for (int i = 0; i < 7; ++i) lines[i] = all[i];
        table.kind = kDocBlockTable;
        table.cells = cell_ptrs, table.cell_count = 3;
        table.ruled_lines = lines, table.ruled_line_count = 7;
        table.box = {0, 0, 299, 99};
        root.blocks = blocks, root.block_count = 1;
        root.box = {0, 0, 299, 99};
    }
};

uint32_t RecordOf(const FrameColorContext* g, const DocRuledLine* l) {
    for (uint32_t i = 0; i < frame_line_count(g); ++i)
        if (frame_line(g, i) == l) return i;
    return ~0u;
}

TEST(ColorFrame, PiecesBetweenCrossingLinesAndRunsByColour) {
    RowTable t;
    ColorPalette palette{};
    ASSERT_EQ(color_palette_init(&palette, 0, 0, nullptr), 1);
    FrameColorContext* g = nullptr;
    ASSERT_EQ(frame_analysis_prepare(&g, &t.root, 300), 1);
    // Cell borders became colour boundaries; lines are numbered.
    EXPECT_EQ(t.top.kind, 6u);
    EXPECT_EQ(t.stray.kind, 0u);
    EXPECT_EQ(t.top.number, 1);
    // The top line: a short piece at each end (the crossing lines start one
    // pixel in), and one piece per cell, joined end to end.
    const uint32_t top = RecordOf(g, &t.top);
    FramePiece* const* pieces = nullptr;
    ASSERT_EQ(frame_line_pieces(g, top, &pieces), 5u);
    const int starts[5] = {0, 1, 100, 200, 298}, ends[5] = {0, 99, 199, 297, 299};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(pieces[k]->line->box.x1, starts[k]) << k;
        EXPECT_EQ(pieces[k]->line->box.x2, ends[k]) << k;
        EXPECT_EQ(pieces[k]->line->box.y1, 1);  // straightened to the middle
        EXPECT_EQ(pieces[k]->line->kind, 0u);
    }
    EXPECT_EQ(pieces[0]->short_piece, 1);
    EXPECT_EQ(pieces[2]->short_piece, 0);
    EXPECT_EQ(pieces[1]->node_b, &t.nodes[0]);
    EXPECT_EQ(pieces[3]->node_b, &t.nodes[2]);
    // A line that is no node's border gets no pieces.
    FramePiece* const* none = nullptr;
    EXPECT_EQ(frame_line_pieces(g, RecordOf(g, &t.stray), &none), 0u);
    // Colours: red, red, blue for the cells; the short ends green.
    const uint8_t rgb[5][3] = {{0, 200, 0}, {200, 0, 0}, {200, 0, 0}, {0, 0, 200}, {0, 200, 0}};
    for (int k = 0; k < 5; ++k)
        ASSERT_EQ(color_clusters_add_rgb(&palette, reinterpret_cast<ColorSlot*>(&pieces[k]->line->color), rgb[k][0],
                                         rgb[k][1], rgb[k][2]),
                  1);
    ASSERT_EQ(color_pieces_into_runs(g, &palette), 1);
    ASSERT_EQ(frame_line_run_count(g, top), 2u);
    const DocRuledLine* merged[2] = {frame_line_run(g, top, 0), frame_line_run(g, top, 1)};
    EXPECT_EQ(merged[0]->box.x1, 0);
    EXPECT_EQ(merged[0]->box.x2, 199);
    EXPECT_EQ(merged[0]->color.color->red, 200);
    EXPECT_EQ(merged[1]->box.x1, 200);
    EXPECT_EQ(merged[1]->color.color->blue, 200);
    // The structure's view: the merged line's pieces with their side nodes.
    const BoundaryPiece* sides = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(color_frame_line_pieces(g, merged[0], &sides, &count));
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(sides[2].side2, &t.nodes[1]);
    ASSERT_TRUE(color_frame_line_pieces(g, &t.top, &sides, &count));
    EXPECT_EQ(count, 5u);
    EXPECT_FALSE(color_frame_line_pieces(nullptr, &t.top, &sides, &count));
    release_frame_context(g, &palette);
    color_palette_free(&palette);
}

}  // namespace
