// The steps of the first-generation logical-structure run (and the ones the
// second generation shares), each in the source file of its name. Every
// step answers 0, 0x10000 when a record it needs is missing, 0x10001 when
// memory runs out, or 1 when a fixed work limit is exceeded; what it built
// stays attached to its records for their release functions.
#pragma once

#include "ocr/logstructure/LsDocument.h"
#include "ocr/logstructure/LsRecords.h"

#include <cstdint>

struct LsParams2;

// ---- Node information (ls_nodeinfo) ----
uint32_t ls_read_nodeinfo(const LsNodeDefSet* defs, uint16_t** parent_index, uint16_t** child_index,
                          LsNodeInfo** infos, LsStringInfo** string_infos, uint16_t** conv_no,
                          LsNodeStrings** node_strings, uint16_t* link_count);
void ls_read_nodeinfo_free(const LsNodeDefSet* defs, uint16_t** parent_index, uint16_t** child_index,
                           LsNodeInfo** infos, LsStringInfo** string_infos, uint16_t** conv_no,
                           LsNodeStrings** node_strings);
uint32_t ls_make_nodeinfo(const LsParams* params, const LsPageStats* stats, LsTable* table, LsNodeInfo* infos,
                          uint16_t node_count);
uint32_t ls_nodeinfo_link(const LsParams* params, const LsPageStats* stats, LsTable* table, uint16_t node_count,
                          uint16_t link_count, const uint16_t* parent_index, const uint16_t* child_index);
uint32_t ls_nodeinfo_make_matrix(int32_t level, LsNodeWork* node, LsNodeWork* ancestor, int32_t ancestor_cands,
                                 int32_t node_cands);
uint32_t ls_nodeinfo_add_cell(LsNodeWork* node, int32_t index);
uint32_t ls_nodeinfo_add_item(LsNodeWork* node, int32_t index);
void ls_nodeinfo_free(const LsParams* params, const LsPageStats* stats, LsTable* table);
inline constexpr float kLsNoLink = 1000000.0f;

// Release of the keyword sets.
uint32_t ls_ext_free_list(LsKeywordSet* sets, int32_t count);
uint32_t ls_ext_free_set(LsKeywordSet* set);
void ls_ext_free_item_word(LsItemWord* word);
void ls_ext_free_data_word(LsDataWord* word);
void ls_ext_free_extract(LsExtract* extract);
void ls_ext_free_ptr(void** block);

// ---- Tree building (ls_make_tree) ----
uint32_t ls_make_tree_grow(LsTree*** trees, int32_t* count);
uint32_t ls_make_tree_root(LsTree** slot, LsTable* table);
uint32_t ls_make_tree_add_table(LsTree* tree, LsTable* table);
uint32_t ls_make_tree_build(LsTree* tree, LsTreeNode* parent, LsTreeNode** slot, LsNodeWork* work);
uint32_t ls_make_tree_add(LsTree* tree, LsTreeNode* node, LsNodeWork* work);
uint32_t ls_make_tree_node(LsTree* tree, LsTreeNode** out);
uint32_t ls_make_tree_append(LsTree* tree, LsCellGroup*** groups, int32_t* group_count, LsTreeCell*** cells,
                             int32_t* cell_count, int32_t n);
uint32_t ls_make_tree_cell_item(LsTreeCell* cell, const LsCandidate* item);
uint32_t ls_make_tree_cell_data(LsTreeCell* cell, const LsCandidate* data);
// A recognised word as the second generation hands it to a tree cell.
struct LsWordRecord {
    uint16_t box[4];
    float rate;
    int32_t count;
    DocChar** chars;
    DocCell** cells;
    int32_t cell_count;
};
uint32_t ls_make_tree_cell_word(LsTreeCell* cell, const LsWordRecord* word);
uint32_t ls_make_tree_text(char** out, DocChar* const* chars, int32_t count);
uint32_t ls_make_tree_copy(DocChar*** out, DocChar* const* source, int32_t count);

// ---- Corner matrix (ls_cornertomatrix) ----
uint32_t ls_cornertomatrix_first(const LsParams* params, const LsPageStats* stats, DocTable* const* tables,
                                 uint16_t table_count, LsTable* table, uint16_t node_count, uint16_t* rejected);
// The second generation's form: the row and column gaps of its area block.
uint32_t ls_cornertomatrix(const LsParams2* params, const LsPageStats* stats, DocTable* const* tables,
                           uint16_t table_count, LsTable* table, uint16_t node_count, uint16_t* rejected);
uint32_t ls_trim_subcells(DocTable* const* tables, uint16_t* count);
uint32_t ls_collect_tables(DocTable* const* tables, uint16_t count, DocTable*** out, uint16_t* total);
void ls_count_tables(const DocTable* table, uint16_t* count);
void ls_list_tables(DocTable** list, uint16_t* fill, DocTable* table);
uint32_t ls_classify_lines(DocTable* const* tables, uint16_t count, uint16_t** codes);

// ---- Sub-cell records (ls_make_subcell) ----
uint32_t ls_make_subcell(const DocStructure* doc, const LsParams* params, const LsPageStats* stats,
                         LsTable** tables, uint16_t* count, uint16_t node_count);
uint32_t ls_make_subcell2(const DocStructure* doc, const LsParams2* params, const LsPageStats* stats,
                          LsTable** tables, uint16_t* count, uint16_t node_count);

// ---- Keyword step (ls_main_keyword) ----
uint32_t ls_main_keyword(const DocPageImage* page, void* context, DocStructure** doc, const LsParams* params,
                         const LsPageStats* stats, LsKeywordSet** results, const int32_t* counts, uint16_t set_no,
                         int32_t extra_count);

// ---- Keyword connection (ls_connecting_kwd) ----
uint32_t ls_connecting_kwd(const DocStructure* doc, const LsParams* params, const LsPageStats* stats,
                           LsKeywordSet* sets, int32_t count);
uint32_t ls_kwd_prepend_region(LsExtract* extract, DocChar* c);
uint32_t ls_kwd_append_region(LsExtract* extract, DocChar* c);

// ---- Keyword checks (ls_check_items) ----
uint32_t ls_keyword_in_item_text(const DocStructure* doc, const LsParams* params, const LsPageStats* stats,
                                 const LsNodeInfo* info, LsCandidate* item, const char* text);
uint32_t ls_keyword_in_data_text(const DocStructure* doc, const LsParams* params, const LsPageStats* stats,
                                 const LsNodeInfo* info, LsCandidate* data, const char* text);
uint32_t ls_check_keywords(const DocStructure* doc, const LsParams* params, const LsPageStats* stats,
                           LsTable* table);
uint32_t ls_check_item_strings(const LsParams* params, const LsPageStats* stats, const LsNodeInfo* info,
                               LsCandidate* cand, int32_t count, char* const* strings);
uint32_t ls_check_data_strings(const LsParams* params, const LsPageStats* stats, const LsNodeInfo* info,
                               LsCandidate* cand, int32_t count, char* const* strings);
uint32_t ls_bar_line_test(DocChar* const* chars, int32_t count, const LsParams* params, const LsPageStats* stats,
                          uint16_t* result);
