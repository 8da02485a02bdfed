// How the logical-structure steps read the engine's document structure.
//
// A region of the page is a block (DocBlock) and a table region is a table
// block. The table structures of a table region are the frames of its table
// block (DocCell: its box, its cell nodes, the ruled lines that meet it, and
// its flags word, non-zero to leave the frame and the tables nested in it
// out). A cell of a table is one of the frame's cell nodes (DocNode: its box,
// its regions, its inner boxes `exclusions`, its borders left, top, right,
// bottom); a nested table is a table block among a cell's regions. The holder
// of a region is its node, and the holder of a cell node is its table block,
// so the table region that holds a cell lies two links above a region in
// that cell. The container of a character is the node of its block: the page
// root for text outside tables, the cell otherwise. The document's cell list
// is its node list, whose first entry is the page root and never used. A
// character's ten recognition candidates are its result pairs {code,
// distance}, the lead byte of a two-byte code in the high half.
#pragma once

#include "ocr/base/DocumentRecords.h"

#include <cstdint>

using DocStructure = DocumentStructure;
using DocRegion = DocBlock;
using DocTable = DocCell;

inline constexpr uint32_t kLsRegionTable = kDocBlockTable, kLsRegionRuledLine = 4;
inline constexpr int kLsCharCands = 10;

// The container of a live character, null when it has none.
inline const DocNode* ls_char_container(const DocChar* c) {
    return (c && c->block) ? c->block->node : nullptr;
}
inline uint16_t ls_cand_code(const DocChar* c, int k) { return c->result[2 * k]; }
inline uint16_t ls_cand_dist(const DocChar* c, int k) { return c->result[2 * k + 1]; }
// The box of a character's text line (its own box when it has no line).
inline const OcrBox& ls_char_line_box(const DocChar* c) { return c->line ? c->line->box : c->box; }
// A table structure whose flags word is non-zero is left out with its nested tables.
inline uint32_t ls_table_skipped(const DocTable* t) { return t ? t->flags : 0; }
// The table structures of a table region: its block's frames.
inline DocTable* const* ls_region_tables(const DocRegion* r) { return r->cells; }
inline uint32_t ls_region_table_count(const DocRegion* r) { return r->cells ? r->cell_count : 0; }
// The cells of a table structure: the frame's cell nodes.
inline DocNode* const* ls_table_cells(const DocTable* t) { return t->nodes; }
inline uint32_t ls_table_cell_count(const DocTable* t) { return t->nodes ? t->node_count : 0; }
// The ruled lines of a table structure.
inline DocRuledLine* const* ls_table_lines(const DocTable* t) { return t->cell_lines; }
inline uint32_t ls_table_line_count(const DocTable* t) { return t->cell_lines ? t->cell_line_count : 0; }
// The document's cell list: its nodes, the first of them the page root (never used).
inline DocNode* const* ls_doc_cells(const DocStructure* d) { return d->nodes; }
inline uint32_t ls_doc_cell_count(const DocStructure* d) { return d->nodes ? d->node_count : 0; }
// Packs a box's corners as x | y << 16.
inline uint32_t ls_pack(uint16_t x, uint16_t y) { return x | static_cast<uint32_t>(y) << 16; }
