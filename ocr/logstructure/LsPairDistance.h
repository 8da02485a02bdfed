// The first stages of the second generation's selection on the conversion
// record: the reset of the selection state and the distance of every item
// and data pair, which decides the pairs that are alive.
#pragma once

#include "ocr/logstructure/LsConvert.h"

#include <cstdint>

// Clears every node's selection state; every pair gets the distance
// 1000000 and is dead. Always 0.
uint32_t ls_pair_reset2(const MetaLogicalStructure* meta, const LsBooking* booking, LsConvert* conv);
// Gives every pair of an item ancestor its distance (0.1 a good placement, a
// smaller positive value for text above or left of cells, 1000000 none);
// then a pair is alive when its distance is at most 999999.9. Thresholds are
// scaled by resolution / base_resolution. 0 or the first error of a called
// service (0x10001 out of memory).
uint32_t ls_pair_distance2(const DocStructure* doc, int32_t resolution, int32_t base_resolution,
                           const MetaLogicalStructure* meta, LsConvert* conv, const LsBooking* booking,
                           LsWork* works, int32_t work_count);
// Reduces a wildcard data object that begins inside its item to the
// characters after the item's second box. 0, an overlap error.
uint32_t ls_cut_data_after_item(const LsCandidate2* ancestor, LsPair* pair);
// Distinct cells from one cell rightwards to another within the table, not
// looking further right than limit pixels past the first cell's right
// edge; 32767 when not reached. 0.
uint32_t ls_cell_distance_right_limited(const LsWork* table, const LsCell* from, const LsCell* to, int32_t limit,
                                        int16_t* distance);
