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
struct LsListRange;
// The data placement of one list table: its block, then the values of the
// list's rows in three modes (a value on the item's line, a value in the
// item's row of cells, the row of cells itself). 0, 0x10000 when a
// string made is not single, 0x10001, or an error of a service.
uint32_t ls_list_data2(LsWork* work, const DocStructure* doc, LogicalTree* tree, LsConvert* conv);
// The data block under the header rows of a list (all zero when the work
// holds no list) and the work's box; the header items' data children get
// cell-based strings over their columns of the block. Same codes.
uint32_t ls_list_block2(LsWork* work, const DocStructure* doc, LogicalTree* tree, LsConvert* conv, LsListRange* block,
                        uint16_t* work_box);
// Places the values of the list's rows: mode 1, 2 or 4. Same codes.
uint32_t ls_list_place2(LsWork* work, const DocStructure* doc, LogicalTree* tree, LsConvert* conv,
                        const LsListRange* block, int32_t mode);
