// The colour-frame analysis of a recognised colour page: every ruled line of
// a table is cut into pieces between the lines that cross it, neighbouring
// pieces of one colour are joined into runs, and the document structure
// asks which pieces (each between two side nodes) make up a colour-boundary
// line.
#pragma once

#include <cstdint>

struct ColorPalette;
struct ColorRegionClustering;
struct TableColorRecord;
struct DocBlock;
struct DocNode;
struct DocRuledLine;
struct FrameLineRecord;
struct FrameRun;

struct BoundaryPiece {
    DocNode* side1;
    DocNode* side2;
};

// One piece of a ruled line between two crossing lines.
struct FramePiece {
    FrameLineRecord* record;
    DocRuledLine* line;        // the piece as a line of its own (owned)
    DocRuledLine* start_line;  // crossing line at its start; null at the line's end
    DocRuledLine* end_line;
    DocNode* node_a;  // node whose right or bottom side it is
    DocNode* node_b;  // node whose left or top side it is
    FrameRun* run;
    int32_t short_piece;
};

// The analysis context of one page (the colour-boundary groups).
struct ColorBoundaryGroups;
using FrameColorContext = ColorBoundaryGroups;

// Stages 1-3: line records with running numbers (drawn cell borders become
// colour boundaries), the pieces of every line, the side nodes of each
// piece, and the tables' ruled-line and cell line lists holding the pieces
// in place of their lines (lines that border no node stay); until stage 7
// a node side that has a side list is the first piece of it, so that the
// colour clustering and the cell frame colours see the pieces. A new context
// in *context, or 0 when memory runs out (the tree is then detached from
// its lines as in the failure form of release_frame_context).
int frame_analysis_prepare(FrameColorContext** context, DocNode* root, int resolution);
// Stage 5: one colour record per table with nodes, from the page's colour
// regions (null: none). 1, or 0 out of memory.
int collect_table_colors(FrameColorContext* context, const ColorRegionClustering* clustering);
// The colour record of a table, or null.
const TableColorRecord* frame_table_colors(const FrameColorContext* context, const DocBlock* block);
// Stage 6: consecutive pieces of a line with one colour become a run with a
// merged line (a short piece at a line end takes its neighbour's colour; in
// a table whose nodes share one first colour region, a run of that colour
// spans the whole line). 1, or 0 out of memory.
int color_pieces_into_runs(FrameColorContext* context, ColorPalette* palette);
// Stage 7: node borders, the tables' line lists and the cell borders take
// the run lines (a cell border over several runs none of which spans the
// line becomes the whole line again, coloured like its longest run). 1, or
// 0 out of memory or when stage 6 has not run.
int place_runs(FrameColorContext* context, ColorPalette* palette);
// Stage 11: releases the context and what it made (its colours unlinked).
// On success (only honoured once place_runs has run) the tree keeps the run
// lines and every line it still points at; otherwise the tree under root
// is detached from all its ruled lines, which are released. Root must be
// given once stage 3 has run.
void release_frame_context(FrameColorContext* context, ColorPalette* palette, int success, DocNode* root);

// Number of line records, and the pieces of a record's line.
uint32_t frame_line_count(const FrameColorContext* context);
const DocRuledLine* frame_line(const FrameColorContext* context, uint32_t index);
uint32_t frame_line_pieces(const FrameColorContext* context, uint32_t index, FramePiece* const** pieces);
// The runs of a record: their count, and the merged line of run k.
uint32_t frame_line_run_count(const FrameColorContext* context, uint32_t index);
const DocRuledLine* frame_line_run(const FrameColorContext* context, uint32_t index, uint32_t k);

// The pieces of the run whose merged line `line` is, else of the line
// record whose line it is: true with the pieces, false when the line is in
// neither. The array lives as long as the groups.
bool color_frame_line_pieces(const ColorBoundaryGroups* groups, const DocRuledLine* line,
                             const BoundaryPiece** pieces, uint32_t* count);
