// The decision stages of the second generation on the conversion record:
// pruning of unlikely pairs, the repeated data records, the selection loop
// by belief propagation, and the trimming of the characters that decided
// objects share.
#pragma once

#include "ocr/logstructure/LsConvert.h"

#include <cstdint>

// ---- Pair pruning ----
// Joins values split over neighbouring cells of a row, then kills pairs
// that cross a region or jump over a nearer candidate. 0, 0x10001.
uint32_t ls_prune_pairs2(const DocStructure* doc, LsConvert* conv);
uint32_t ls_join_row_data2(LsConvert* conv);
uint32_t ls_kill_region_crossing2(const DocStructure* doc, LsConvert* conv);
uint32_t ls_kill_covered_pairs2(LsConvert* conv);
uint32_t ls_kill_covered_groups2(LsConvert* conv);
// Kills the open pairs of a decided item whose joint box runs over the
// chosen object of an unrelated decided node. 0.
uint32_t ls_kill_crossing_decided2(LsConvert* conv);
// The cells of the closed block that a and w span together (w cell based),
// row by row; *cells null and *count 0 when the block is not closed. The
// caller frees *cells. 0, 0x10001.
uint32_t ls_row_join_cells(const LsObject* a, const LsObject* w, LsCell*** cells, int32_t* count);
// The object takes the given cells as its cells and their union as its
// box. 0, 0x10001.
uint32_t ls_eliminate_extend(LsObject* object, LsCell* const* cells, int32_t count);

// ---- Repeated data records ----
inline constexpr int16_t kLsDecidedRecord = 8, kLsDecidedRecordRows = 16;
// 0, 1 (more than 200 stacked candidates), 0x10001.
uint32_t ls_datarecord_pairs(const DocStructure* doc, LsConvert* conv, const LsWork* work);
// 0, 1 (more than 200 candidates of a parent in the table), 0x10001.
uint32_t ls_datarecord_rows(const DocStructure* doc, LsConvert* conv, const LsWork* work);
// The usable level-0 candidates of the parent's children in the table; the
// caller frees *out. 0, 0x10001.
uint32_t ls_datarecord_collect(const LsConvertNode* parent, const LsWork* work, LsCandidate2*** out,
                               int32_t* count);

// ---- Selection ----
inline constexpr int16_t kLsDecidedByLoop = 1, kLsDecidedUnique = 128;
inline constexpr int32_t kLsLostToSibling = 0x800, kLsConflictsDecision = 0x20000001,
                         kLsWeakerThanDescendant = 0x20000400;
// Decides one node per iteration until none can be decided. 0 or the first
// error of a step.
uint32_t ls_select2(const DocStructure* doc, LsConvert* conv, LsConvertNode* root, const MetaLogicalStructure* meta,
                    const LsBooking* booking, LsWork* works, int32_t work_count);
// Decides the open item nodes left with exactly one usable candidate. 0.
uint32_t ls_fix_unique2(const DocStructure* doc, LsConvert* conv);
// The candidate of a node nearest its definition's page position. 0, 0x10001.
uint32_t ls_bp2(LsCandidate2* const* cands, int32_t count, int32_t* best, float* belief, const uint16_t* extent);
// The offset of a box from the anchor of a page-position type in the text
// extent.
void ls_anchor_offset(const uint16_t* extent, const uint16_t* box, int32_t type, int16_t* dx, int16_t* dy);
// b hangs below a: equal, or reached through alive pairs to usable ancestors.
bool ls_is_below(const LsCandidate2* b, const LsCandidate2* a);
// Neither definition's coexistence list holds the other's node.
bool ls_related_meta(const LsCandidate2* a, const LsCandidate2* b);

// ---- Character trimming ----
uint32_t ls_char(const DocStructure* doc, LsConvert* conv);
// Keeps the characters whose keep entry is non-null. 0, 0x10001.
uint32_t ls_char_compact(LsObject* object, const void* const* keep);
// The bounding box of the characters (null entries skipped). 0.
uint32_t ls_char_bound(uint16_t* box, DocChar* const* chars, int32_t count);
