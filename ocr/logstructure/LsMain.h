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
    LsPageStats* stats;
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
                 LsTree*** trees, int32_t* tree_count);
// The steps from set building to the table-less steps, on prepared input;
// everything they make but the tree is released before they return.
uint32_t ls_main_steps(const LsMainInput& in, LsTree*** trees, int32_t* tree_count);
// The data areas of the tree's nodes from the tables' data picks: a node
// placed as a lone pair (mode 2), or by a list (modes 2 and 16), takes the
// cells of its data. 0 or 0x10001.
uint32_t ls_main_set_areas(LsTable* tables, int32_t table_count, uint16_t node_count, LsTree* tree);

// The data-area refinement of one table record for one placement mode:
// item and data boxes split inside a shared cell, open data areas grown.
// Not built yet: 0x10000.
uint32_t ls_refine_data_areas(const LsParams* params, const LsPageStats* stats, LsTable* table, uint16_t node_count,
                              LsTree* tree, const LsNodeDefSet* defs, const DocStructure* doc, int32_t mode);
