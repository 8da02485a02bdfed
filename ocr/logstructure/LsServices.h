// Shared services of the logical-structure steps: box overlap, character
// tests, the clearing and release of table records and of logical trees.
#pragma once

#include "ocr/base/OcrExport.h"
#include "ocr/logstructure/LsDocument.h"
#include "ocr/logstructure/LsRecords.h"

#include <cstdint>

// Overlap of two boxes given as packed corners, in per mille of each box's
// area (no +1 on the sides; touching boxes and empty areas give 0). 0.
uint32_t ls_rect_overlap_permille(uint32_t a1, uint32_t a2, uint32_t b1, uint32_t b2, int16_t* share_a,
                                  int16_t* share_b);
// The same for two boxes.
inline void ls_box_overlap(const uint16_t* a, const uint16_t* b, int16_t* share_a, int16_t* share_b) {
    ls_rect_overlap_permille(ls_pack(a[0], a[1]), ls_pack(a[2], a[3]), ls_pack(b[0], b[1]), ls_pack(b[2], b[3]),
                             share_a, share_b);
}

// Sets *found to 1 when one of the character's first char_cands candidates
// below the candidate distance bound spells the one- or two-byte text. 0.
uint32_t ls_char_in_cell_text(const LsParams* params, const LsBooking* stats, const DocChar* c, const char* text,
                              int16_t* found);

// True when one of the character's candidates spells one of the separator
// strings of the parameters.
bool ls_char_is_separator(const LsParams* params, const LsBooking* stats, const DocChar* c);

// The double-byte (full-width) Shift_JIS form of a single byte, the byte
// itself when it has none.
uint16_t ls_mbbtombc(uint8_t byte);

// Clears every count, list and flag of a work record but its class list and
// node count, which the caller sets. 0, 0x10000 for null.
uint32_t ls_work_init(LsWork* table);
// Releases everything hung on a work record and leaves it empty; the record,
// its node count and its node work array stay (the node-information stage
// releases those). Null accepted; 0.
uint32_t ls_free(LsWork* table);
// Releases the item matches, data matches and class groups of a record. 0.
uint32_t ls_free_sets(LsWork* table);
// Releases one list of a match record: frees *list, sets it to null and the
// count to 0. The two names are one routine. 0.
uint32_t ls_free_item_list1(uint16_t* count, void** list);
uint32_t ls_free_item_list2(uint16_t* count, void** list);

// The characters of an item or data candidate's hit (flag 1) and their
// neighbours on the page (flag 0), in reading order; up to 2000 entries are
// stored, *count may say more.
uint32_t ls_collect_item_chars(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                               const LsCandidate* item, DocChar** list, uint16_t* flags, int32_t* count);
uint32_t ls_collect_data_chars(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                               const LsCandidate* data, DocChar** list, uint16_t* flags, int32_t* count);
inline constexpr int32_t kLsCollectMax = 2000;

// ---- Underlines, inner-table areas and the leftover pairing ----
// The ruled line under a hit box: the nearest ruled-line region starting at
// or below the box's bottom within the underline distance, with no page
// character between. *line is null when there is none. 0.
uint32_t ls_find_underline(const uint16_t* box, const DocStructure* doc, const DocRegion** line,
                           const LsParams* params);
uint32_t ls_underline_of_item(const LsCandidate* item, const DocStructure* doc, const DocRegion** line,
                              const LsParams* params);
uint32_t ls_underline_of_data(const LsCandidate* data, const DocStructure* doc, const DocRegion** line,
                              const LsParams* params);
// *found = 1 when the box lies in the inner tables' used cells with content
// (more than 500 per mille, less the shares in those cells' text regions).
// 0, or 0x10000 when a table has 2000 or more cells to test.
uint32_t ls_in_inner_tables(const LsWork* tables, int32_t count, uint32_t corner1, uint32_t corner2,
                            int32_t* found);
// Data candidates dropped by the set builders (flags non-zero) that overlap
// the item candidate join their own node's data candidates again, each
// once; their flags stay. 0 or 0x10001. The second form runs it for every
// item candidate of every node.
uint32_t ls_attach_data_matches(LsWork* table, const LsCandidate* item);
uint32_t ls_attach_all_data_matches(LsWork* table);
// The last assignment step of an inner table: re-admits dropped item
// candidates near the table and checks them again; each that lies in no
// cell pairs with a data candidate of a still unplaced child (or grandchild)
// node to its right (under the left rescue distance) or below it (under the
// above rescue distance) unless the pair collides with placed nodes or other
// free items; both nodes get state 1, mode 16, both candidates belief 1.0.
// A lone pair is taken back when flag is non-zero, else both nodes get
// mode 2. 0 or the first failing result (0x10001 out of memory).
uint32_t ls_pair_leftovers(const DocStructure* doc, const LsParams* params, const LsBooking* stats, const void*,
                           const void*, LsWork* table, LsKeywordSet* sets, const LsStringInfo* string_infos,
                           const uint16_t* conv_no, LsNodeStrings* node_strings, int32_t flag);

// Releases logical trees made by a run: every node, cell and tree record,
// and the array.
OCR_EXPORT void yobl_ocr_free_logical_tree(LogicalTree** trees, int32_t count);

// Per mille overlaps, cells and regions, and the characters of rows and
// areas. Lists hold up to kLsCollectMax entries in ascending x1 with a flag
// per entry; *count may say more (the callers stop then).

// Over the tables not left out: their cells with a box, and of those the
// ones that overlap the rectangle (two packed corners) in both directions. 0.
uint32_t ls_count_cells_over(DocTable* const* tables, uint32_t table_count, int32_t* cell_count, uint32_t corner1,
                             uint32_t corner2, int32_t* overlap_count);
// The nearest region below an area (x1, y1, x2, y2) that overlaps it in x,
// starts less than the parameters' reach below it and has no character
// between them; null when none. 0.
uint32_t ls_region_below(const uint16_t* area, const DocStructure* doc, DocRegion** out, const LsParams* params,
                         const LsBooking* booking);
// The same for a match's area and for a keyword hit's area.
uint32_t ls_region_below_of(const LsCandidate* match, const DocStructure* doc, DocRegion** out,
                            const LsParams* params, const LsBooking* booking);
uint32_t ls_region_below_of_node(const LsExtract* hit, const DocStructure* doc, DocRegion** out,
                                 const LsParams* params, const LsBooking* booking);
// A row's own characters (flag 1) and the page characters that fit between
// them on the row (flag 0). 0, 0x10000 for a missing argument.
uint32_t ls_collect_row_chars(const DocStructure* doc, const LsParams* params, const LsBooking* booking,
                              const DocLine* row, DocChar** list, uint16_t* flags, int32_t* count);
// The row list of a match's characters cut at the first gap wider than the
// match's gap limit on either side.
uint32_t ls_collect_row_chars_gap(const DocStructure* doc, const LsParams* params, const LsBooking* booking,
                                  const LsCandidate* match, DocChar** list, uint16_t* flags, int32_t* count);
// The same with a gap of 100, then cut at the first character on either side
// that belongs to none of the own characters' regions; 1 when those span
// more than 100 regions.
uint32_t ls_collect_row_chars_region(const DocStructure* doc, const LsParams* params, const LsBooking* booking,
                                     const LsCandidate* match, DocChar** list, uint16_t* flags, int32_t* count);
// The page characters inside the item's area (bit 1) or the data's area
// (bit 2); a region-less character lying on a neighbour with a region is
// dropped. 0.
uint32_t ls_collect_area_cells(const DocStructure* doc, const LsParams* params, const LsBooking* booking,
                               const LsCandidate* item, const LsCandidate* data, DocChar** list, uint16_t* bits,
                               int32_t* count);
// The same with the characters that cover more than 700 per mille of the
// item's area (bit 1) or the data's area (bit 2).
uint32_t ls_collect_covering_chars(const DocStructure* doc, const LsParams* params, const LsBooking* booking,
                                   const LsCandidate* item, const LsCandidate* data, DocChar** list, uint16_t* bits,
                                   int32_t* count);
// The page characters in a hit's area: the live ones with more than 700 per
// mille of their box inside it that overlap none of the hit's own
// characters, plus the hit's own characters with four non-zero coordinates.
// 0, or 1 as soon as more than 2000 qualify.
uint32_t ls_count_chars_in_box(const DocStructure* doc, const LsParams* params, const LsBooking* booking,
                               const LsExtract* extract, int32_t* count);
// The containers (table cells of the document) that wholly hold the box,
// in document order: a new array the caller frees (null for none). 0 or
// 0x10001.
uint32_t ls_find_containers(const DocStructure* doc, const uint16_t* box, DocNode*** list, int32_t* count);
// Flag 1 when, in some table record, the grid boxes of the cells under the
// rectangle cover it by more than 500 per mille beyond what the cells'
// contents cover. 0, or 0x10000 when a table has 2000 or more cells there.
uint32_t ls_box_over_empty_cells(const LsWork* works, uint32_t work_count, uint32_t corner1, uint32_t corner2,
                                 uint16_t* flag);
