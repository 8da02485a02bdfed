// Data location of the second generation after the tree is written: the
// data blocks beside item cells of the table maps, and the header rows and
// data block of list tables.
#pragma once

#include "ocr/logstructure/LsSubCellMap2.h"

#include <cstdint>

// One map per work, in order. 0 or the first error of a map.
uint32_t FU_FixDataLocation2(const DocPageImage* page, LsSubCellMap2* maps, int32_t map_count, const DocStructure* doc,
                             const LsParams2* defaults, const LsBooking* booking, LogicalTree* tree,
                             const MetaLogicalStructure* meta, LsHitSet** hits, int32_t node_count);
// One map: classifies its groups, pairs item cells with the neighbour that
// holds their data, grows the pairs into blocks and gives the data children
// of each item a cell-based string over its block, in front of their
// candidates. `locations` holds eight words per tree node (item box, data
// box), filled for the items placed; null accepted. `node_count` is the
// length of each group's match counters. 0, 0x10000 when the working lists
// cannot be made, or an error of the tree append.
uint32_t FU_FixDataLocation2_map(LsSubCellMap2* map, uint16_t* locations, const LsParams2* defaults,
                                 const LsBooking* booking, LogicalTree* tree, const MetaLogicalStructure* meta,
                                 int32_t node_count);
// The data placement of one list table. 0, 0x10000, 0x10001.
uint32_t ls_list_data2(LsWork* work, const DocStructure* doc, LogicalTree* tree, LsConvert* conv);
