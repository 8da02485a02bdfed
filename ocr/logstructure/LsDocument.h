// How the logical-structure steps read the engine's document structure.
//
// A region of the page is a block (DocBlock) and a table region is a table
// block; the engine keeps one table structure per table block, so the table
// list of a table region is the block itself and a nested table is a table
// block inside a cell's node. The holder of a region is its node, and the
// holder of a node inside a table cell is that table block, so the table
// region that holds a cell lies two links above a region in that cell. The
// container of a character is the node of its block: the page root for text
// outside tables, the inside of a cell otherwise. A character's ten
// recognition candidates are its result pairs {code, distance}, the lead
// byte of a two-byte code in the high half.
#pragma once

#include "ocr/base/DocumentRecords.h"

#include <cstdint>

using DocStructure = DocumentStructure;
using DocRegion = DocBlock;
using DocTable = DocBlock;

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
// The engine's tables carry no mark that leaves them out.
inline uint32_t ls_table_skipped(const DocTable*) { return 0; }
// Packs a box's corners as x | y << 16.
inline uint32_t ls_pack(uint16_t x, uint16_t y) { return x | static_cast<uint32_t>(y) << 16; }
