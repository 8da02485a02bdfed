// The sub-cell map of the second generation: after the nodes are decided,
// every table work is laid out as one entry per grid box and one per group
// of boxes (a table cell, or a document region when one cell covers the
// whole area), each with the definitions chosen in it, the connected strings
// of the tree that cover it, the item and data matches of each node and
// whether it holds text. The data-location stages read these maps.
#pragma once

#include "ocr/logstructure/LsConvert.h"

#include <cstdint>

struct LsMapEntry {
    uint16_t x1, y1, x2, y2;
    int32_t item_count;
    void** items;  // item definitions chosen in the cell
    int32_t data_count;
    void** data;  // data definitions chosen in the cell
    int32_t string_count;
    LogicalString** strings;  // connected strings of the tree over the cell
    int32_t words[4];         // for the data-location stages
    uint16_t gx1, gy1, gx2, gy2;  // group entries: the group box
    DocNode* doc_cell;            // group entries: the document cell
    uint16_t* node_counts;        // matches per node
    int16_t has_text;             // group entries: a character lies on the cell
};

struct LsSubCellMap2 {
    uint16_t x1, y1, x2, y2;
    int32_t rows, cols;  // the work's row_end and col_end: indexed by absolute row and column
    LsMapEntry* first;   // for the data-location stage
    LsMapEntry* boxes;   // rows x cols
    int32_t* group_of;   // rows x cols
    int32_t group_count;
    LsMapEntry* second;  // for the data-location stage
    LsMapEntry* groups;  // up to rows x cols
    int32_t words[4];
};

// What the map builder reads.
struct LsSubCellMapInput {
    LsWork* work;
    LsSubCellMap2* map;
    const LogicalTree* tree;
    const DocNode* page;  // the page's region tree
    const DocStructure* doc;
};

// Appends the definition link of each decided node's chosen object to
// every work cell of that object. 0, 0x10001.
uint32_t ls_mark_chosen_cells(int32_t, int32_t, LsConvert* conv);
// Fills the map of one work. 0, 0x10001.
uint32_t ls_SetSubCellMap2(const LsSubCellMapInput* in);
// Fills one entry from the cell of a grid box and the tree. 0, 0x10001.
uint32_t ls_subcell_entry_fill(const LsWork* work, const LsSubCell* box, LsMapEntry* entry, const LogicalTree* tree);
// The region of the page (or of the table cells inside it) that fits a box
// best. 0.
uint32_t ls_find_best_region_start(const DocBlock** region, const uint16_t* box, const DocNode* page);
uint32_t ls_find_best_region(const DocBlock** region, const uint16_t* box, const DocBlock* candidate);
void ls_SetSubCellMap2_free(LsSubCellMap2* map);
void ls_map_entry_free(LsMapEntry* entry);
void ls_map_entry_free2(LsMapEntry* entry);
