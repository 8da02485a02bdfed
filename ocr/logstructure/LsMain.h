// The first-generation recognition run (ls_main) and the steps of its own.
#pragma once

#include "ocr/logstructure/LsSteps.h"

#include <cstdint>

// What the steps after the keyword step read: the page, the definitions,
// the parameters and statistics, the node tables and the keyword sets.
struct LsMainInput {
    const DocPageImage* page;
    const DocStructure* doc;
    const LsNodeDefSet* defs;
    const LsParams* params;
    LsBooking* stats;
    LsKeywordSet* sets;  // one per node, then one per extra definition
    int32_t class_count;
    uint16_t node_count;
    uint16_t string_total;
    uint16_t* parent_index;
    uint16_t* child_index;
    uint16_t link_count;
    LsNodeInfo* infos;
    LsStringInfo* string_infos;
    uint16_t* conv_no;
    LsNodeStrings* node_strings;
};

// One logical tree from a recognised page and a node definition set; the
// tree array grows by the new tree (the caller frees it with
// yobl_ocr_free_logical_tree, also after a failure). *tree_count is set to
// 0 first. 0 or the first failing step's result.
uint32_t ls_main(const DocPageImage* page, void* options, DocStructure** doc, const LsNodeDefSet* defs,
                 LogicalTree*** trees, int32_t* tree_count);
// The steps from set building to the table-less steps, on prepared input;
// everything they make but the tree is released before they return.
uint32_t ls_main_steps(const LsMainInput& in, LogicalTree*** trees, int32_t* tree_count);
// The data areas of the tree's nodes from the tables' data picks: a node
// placed as a lone pair (mode 2), or by a list (modes 2 and 16), takes the
// cells of its data. 0 or 0x10001.
uint32_t ls_main_set_areas(LsWork* tables, int32_t table_count, uint16_t node_count, LogicalTree* tree);

// The data-area refinement of one table record for one placement mode (4
// the outer table, 1 the inner tables): item and data boxes split inside a
// shared cell, open data areas grown. 0, 1 when a row holds more than 2000
// characters, or a failing step's result.
uint32_t ls_refine_data_areas(const LsParams* params, const LsBooking* stats, LsWork* table, uint16_t node_count,
                              LogicalTree* tree, const LsNodeDefSet* defs, const DocStructure* doc, int32_t mode);
// Open data areas of neighbouring nodes (the fore list) that overlap are
// cut back: a leading wild card's area starts at the neighbour's right edge
// less 1, a trailing one's ends before the neighbour's left edge. 0.
uint32_t ls_trim_wildcard_areas(LsWork* table, uint16_t node_count, LogicalTree* tree, const DocStructure* doc,
                                int32_t mode);
// The boundary search over a row of characters (flags: bit 1 item, bit 2
// data) in x order: the item box becomes the characters up to the boundary,
// the data box those from the first data character after it. Boxes that do
// not overlap at all stay. 0, or 1 for more than 2000 characters.
uint32_t ls_split_item_data(const LsParams* params, const LsBooking* stats, DocChar* const* list, int32_t count,
                            const uint16_t* flags, uint16_t* item_box, uint16_t* data_box);
// The same with the position and separator scores only; the item box alone.
uint32_t ls_split_item(const LsParams* params, const LsBooking* stats, DocChar* const* list, int32_t count,
                       const uint16_t* flags, uint16_t* item_box);
// Marks as item the characters that follow the item's own ones for the
// positions of its pattern after the last matched one. 0, 0x10000 when no
// position matched.
uint32_t ls_mark_item_tail(DocChar* const* list, int32_t count, uint16_t* flags, const LsCandidate* item,
                           int32_t* all_item);
// The page characters inside the item's area (flag 1), the data's (2) or
// their union (0), in x order. 0, 1 beyond 2000.
uint32_t ls_collect_pair_chars(const DocStructure* doc, const LsParams* params, const LsCandidate* item,
                               const LsCandidate* data, DocChar** list, uint16_t* flags, int32_t* count);
// Growth of a data box over a ruled region below it (the whole width, or
// only right of the box) and over the characters that continue it to the
// right; characters of another item of the tree are left out.
uint32_t ls_extend_over_region(uint16_t* box, const DocStructure* doc, const DocRegion* region, const LogicalTree* tree,
                               const LogicalNode* node, const LogicalString* record);
uint32_t ls_extend_right_over_region(uint16_t* box, const DocStructure* doc, const DocRegion* region,
                                     const LogicalTree* tree, const LogicalNode* node, const LogicalString* record);
uint32_t ls_chain_right(uint16_t* box, const DocStructure* doc, const void* unused, const LogicalTree* tree,
                        const LogicalNode* node, const LogicalString* record);
