// Candidate weighting of the second generation (ls_counting_booking2):
// every level-0 candidate starts at its definition's weight, which the
// relations to candidates of other nodes raise or lower; candidates of
// different nodes that share ink enter each other's conflict lists.
#pragma once

#include "ocr/logstructure/LsConvert.h"

#include <cstdint>

// Runs the steps in order, each stopping at its first error. 0, 0x10000 when
// a listed node is not in the record or a line-neighbour test finds an
// object without exactly one link or without a gap limit, 0x10001.
uint32_t ls_counting_booking2(const DocStructure* doc, const MetaLogicalStructure* meta, LsConvert* conv,
                              const LsBooking* booking, LsWork* works, int32_t work_count);

uint32_t ls_link_overlaps2(LsConvert* conv);
uint32_t ls_init_weights2(LsConvert* conv);
uint32_t ls_relation_bonus2(LsConvert* conv);
uint32_t ls_neighbour_bonus2(LsConvert* conv);
uint32_t ls_overlap_bonus2(LsConvert* conv);
uint32_t ls_same_line_bonus2(LsConvert* conv, LsWork* works, int32_t work_count);
uint32_t ls_same_cell_bonus2(LsConvert* conv);
uint32_t ls_sparse_text_bonus2(LsConvert* conv);
uint32_t ls_position_bonus2(LsConvert* conv, const uint16_t* extent);

// The bounding box of the document characters taller than the defaults'
// minimum height share of the booking height; (65535, 65535, 0, 0) when
// none. 0.
uint32_t ls_text_extent(const DocStructure* doc, const LsParams2* defaults, const LsBooking* booking, uint16_t* box);
// Raises a's weight by how its cells meet b's.
void ls_cell_relation_bonus(LsCandidate2* a, const LsCandidate2* b);
// Raises or lowers b's weight by its distance from the item candidate a.
void ls_text_relation_bonus(const LsCandidate2* a, LsCandidate2* b);
// b lies wholly left of a on a's line within the smaller line-gap limit of
// their strings. 0, 0x10000 (see above).
uint32_t ls_is_line_neighbour(const LsCandidate2* a, const LsCandidate2* b, bool* result);
