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
uint32_t ls_make_nodeinfo(const LsParams* params, const LsBooking* stats, LsWork* table, LsNodeInfo* infos,
                          uint16_t node_count);
uint32_t ls_nodeinfo_link(const LsParams* params, const LsBooking* stats, LsWork* table, uint16_t node_count,
                          uint16_t link_count, const uint16_t* parent_index, const uint16_t* child_index);
uint32_t ls_nodeinfo_make_matrix(int32_t level, LsNodeWork* node, LsNodeWork* ancestor, int32_t ancestor_cands,
                                 int32_t node_cands);
uint32_t ls_nodeinfo_add_cell(LsNodeWork* node, int32_t index);
uint32_t ls_nodeinfo_add_item(LsNodeWork* node, int32_t index);
void ls_nodeinfo_free(const LsParams* params, const LsBooking* stats, LsWork* table);
inline constexpr float kLsNoLink = 1000000.0f;

// Release of the keyword sets.
uint32_t ls_ext_free_list(LsKeywordSet* sets, int32_t count);
uint32_t ls_ext_free_set(LsKeywordSet* set);
void ls_ext_free_item_word(LsItemWord* word);
void ls_ext_free_data_word(LsDataWord* word);
void ls_ext_free_extract(LsExtract* extract);
void ls_ext_free_ptr(void** block);

// ---- Tree building (ls_make_tree) ----
uint32_t ls_make_tree_grow(LogicalTree*** trees, int32_t* count);
uint32_t ls_make_tree_root(LogicalTree** slot, LsWork* table);
uint32_t ls_make_tree_add_table(LogicalTree* tree, LsWork* table);
uint32_t ls_make_tree_build(LogicalTree* tree, LogicalNode* parent, LogicalNode** slot, LsNodeWork* work);
uint32_t ls_make_tree_add(LogicalTree* tree, LogicalNode* node, LsNodeWork* work);
uint32_t ls_make_tree_node(LogicalTree* tree, LogicalNode** out);
uint32_t ls_make_tree_append(LogicalTree* tree, LogicalCandidate*** groups, uint32_t* group_count, LogicalString*** cells,
                             int32_t* cell_count, int32_t n);
uint32_t ls_make_tree_cell_item(LogicalString* cell, const LsCandidate* item);
uint32_t ls_make_tree_cell_data(LogicalString* cell, const LsCandidate* data);
// A recognised word as the second generation hands it to a tree cell.
struct LsWordRecord {
    uint16_t box[4];
    float rate;
    int32_t count;
    DocChar** chars;
    DocNode** cells;
    int32_t cell_count;
};
uint32_t ls_make_tree_fill_string(LogicalString* cell, const LsWordRecord* word);
uint32_t ls_make_tree_text(char** out, DocChar* const* chars, int32_t count);
uint32_t ls_make_tree_chars(DocChar*** out, DocChar* const* source, int32_t count);

// ==== Steps after tree building: sub-cell maps, data location, list data
// location, area extension, the table-less steps and cell fill ====

// ---- Cell fill (ls_cell_fill) ----
uint32_t ls_cell_fill(LsWork* table);
// first and end are packed as column | row << 16 (end exclusive).
uint32_t ls_cell_fill_new_cell(LsWork* table, uint32_t first, uint32_t end);

// ---- Sub-cell maps (ls_SetSubCellMap) ----
uint32_t ls_SetSubCellMap(const LsWork* table, LsSubCellMap* map, const LogicalTree* tree, const DocNode* page,
                          const DocStructure* doc);
void ls_SetSubCellMap_free(LsSubCellMap* map);
uint32_t ls_map_cell_fill(const LsWork* table, const LsSubCell* slot, LsMapCell* cell, const LogicalTree* tree);
void ls_find_cell_region(DocNode** best, const uint16_t* box, DocNode* cell);
// The nearest cell region of `box` on the page; the page's own box counts as
// a region too (*on_page, with *best null, when it is the nearest).
void ls_find_cell_region_start(DocNode** best, const uint16_t* box, const DocNode* page, bool* on_page = nullptr);

// ---- Map-cell classification and merging (fu_classify_cells) ----
// A grid span of a map cell: row_first, col_first, row_last, col_last,
// inclusive.
struct LsSpan {
    int32_t v[4];
};
inline LsSpan ls_map_span(const LsMapCell& c) { return {{c.row_first, c.col_first, c.row_last, c.col_last}}; }
inline void ls_set_map_span(LsMapCell& c, const LsSpan& s) {
    c.row_first = s.v[0];
    c.col_first = s.v[1];
    c.row_last = s.v[2];
    c.col_last = s.v[3];
}
struct LsMergeEntry {
    int32_t cell_span[4];
    int32_t joined_span[4];
    int32_t cell;
};
// The merges of one map and the merge grid, a work copy of its cell_of.
struct LsMergeList {
    LsMergeEntry* entries;
    int32_t count;
    int32_t capacity;
    int32_t* grid;
};
struct LsNeighbourHits {
    int32_t items;
    int32_t right_hits, right_other;
    int32_t below_hits, below_other;
};
void fu_cell_spans(LsSubCellMap* map);
uint32_t fu_classify_cells(LsSubCellMap* map, const LsParams* params, const LsBooking* stats,
                           const LsNodeDefSet* defs, int32_t* grid);
void fu_neighbour_right(const LsSubCellMap* map, int32_t* ok, int32_t* index, const int32_t* grid, int32_t cell,
                        int32_t mask);
void fu_neighbour_left(const LsSubCellMap* map, int32_t* ok, int32_t* index, const int32_t* grid, int32_t cell,
                       int32_t mask);
void fu_neighbour_below(const LsSubCellMap* map, int32_t* ok, int32_t* index, const int32_t* grid, int32_t cell,
                        int32_t mask);
void fu_neighbour_above(const LsSubCellMap* map, int32_t* ok, int32_t* index, const int32_t* grid, int32_t cell,
                        int32_t mask);
void fu_span_union(int32_t* out, const int32_t* a, const int32_t* b);
void fu_span_rest(int32_t* out, const int32_t* a, const int32_t* b);
void fu_fill_span(int32_t* grid, int32_t cols, const int32_t* span, int32_t value);
bool fu_cell_in_grid(const int32_t* grid, const LsSubCellMap* map, int32_t cell);
void fu_child_data_in_span(int32_t* flag, int32_t first, int32_t last, int32_t cell, const LsSubCellMap* map);
void fu_item_in_span(int32_t* flag, const int32_t* span, const LsSubCellMap* map);
void fu_neighbour_hits(const int32_t* grid, const LsSubCellMap* map, int32_t cell, LsNeighbourHits* out);
uint32_t fu_merge_item_cells(LsSubCellMap* map, LsMergeList* list);
void fu_merge_pending(int32_t* grid, LsSubCellMap* map);
uint32_t fu_merge_append(LsMergeList* list, const int32_t* cell_span, const int32_t* joined_span, int32_t cell);

// ---- Data location (FU_FixDataLocation) ----
uint32_t FU_FixDataLocation(LsSubCellMap* maps, int32_t count, const LsParams* params, const LsBooking* stats,
                            LogicalTree* tree, const LsNodeDefSet* defs);
uint32_t fu_fix_map(LsSubCellMap* map, const LsParams* params, const LsBooking* stats, LogicalTree* tree,
                    const LsNodeDefSet* defs);
uint32_t fu_grow_right(int32_t cell, int32_t* found, int32_t* span, const int32_t* grid, const LsSubCellMap* map,
                       int32_t mask);
uint32_t fu_grow_down(int32_t cell, int32_t* found, int32_t* span, const int32_t* grid, const LsSubCellMap* map,
                      int32_t mask);
uint32_t fu_merge_pass(LsSubCellMap* map, LsMergeList* list, int32_t* changes, int32_t grow_mask, int32_t over_mask);
uint32_t fu_write_data_cells(const LsSubCellMap* map, LogicalTree* tree, const LsMergeList* list);

// ---- Area extension (LS_Extend_AreaData) ----
uint32_t LS_Extend_AreaData(LogicalTree** trees, int32_t tree_count, const LsNodeDefSet* defs, const DocStructure* doc,
                            const LsParams* params, const LsBooking* stats);

// ---- Tables without item cells (ls_itemless) ----
// What the two table-less steps read of the run.
struct LsItemlessArgs {
    const DocPageImage* page;
    const DocStructure* doc;
    const LsNodeDefSet* defs;
    const LogicalTree* tree;  // the last tree
    const LsParams* params;
    const LsBooking* stats;
    const LsWork* outer;
    const LsWork* inner;
    int32_t inner_count;
    LsNodeInfo* infos;
    uint16_t node_count;
    LsNodeStrings* node_strings;
    uint16_t string_total;
    LsKeywordSet* sets;
    const LsStringInfo* string_infos;
    const uint16_t* node_list;
    const uint16_t* parent_index;
    const uint16_t* child_index;
    uint16_t link_count;
    int32_t extra_count;
};
// *page is allocated when null; the caller frees it with its contents.
uint32_t ls_itemless(const LsItemlessArgs& args, LsWork** page);
uint32_t ls_itemless_alt(const LsItemlessArgs& args, LsWork** page);

// ---- List data location (fu_list_data_location) ----
// The data rows and columns of a list table, grid edge indices; all 0 when
// no list was found.
struct LsListRange {
    uint16_t col_first, row_first, col_end, row_end;
};
// The rule profiles of a range: per row edge or column edge, the corners
// with a rule passing, crossing or branching.
struct LsRuleProfiles {
    uint16_t* through_rows;
    uint16_t* through_cols;
    uint16_t* cross_rows;
    uint16_t* cross_cols;
    uint16_t* tees_down;
    uint16_t* tees_up;
    uint16_t* tees_right;
    uint16_t* tees_left;
};
inline constexpr int32_t kLsListItemMax = 100;
// The header items of a list, sorted by their left edge: the first work
// cell and the left and right edge of each item, and the grid column edges
// of its data columns.
struct LsListHeader {
    const LsCell* cells[kLsListItemMax];
    int32_t x1[kLsListItemMax], x2[kLsListItemMax];
    int32_t left[kLsListItemMax], right[kLsListItemMax];
    int32_t count;
};
// From the member count of each grid row: the header rows [head_first,
// head_end) and the data block below them, ended by a row ruled across the
// list or by a large gap between text lines. An empty range (and -1 rows)
// when no list is found. 0, 0x10001.
uint32_t fu_list_block(const LsWork* table, const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                       const int32_t* hist, LsListRange* range, int32_t* head_first, int32_t* head_end);
// The data columns of each header item over the block, split at the ruled
// lines between the items. 0, 0x10001, 0x10000 when no split is found; with
// `skipped` given, a first item without columns is instead left out of the
// header and *skipped set to 1.
uint32_t fu_list_columns(const LsWork* table, const LsParams* params, const LsListRange* range, LsListHeader* header,
                         int32_t* skipped = nullptr);
uint32_t fu_list_data_location(const LsWork* table, const DocStructure* doc, LogicalTree* tree, const LsNodeDefSet* defs,
                               const LsParams* params, const LsBooking* stats);
uint32_t fu_list_data_range(const LsWork* table, const DocStructure* doc, LogicalTree* tree, const LsParams* params,
                            const LsBooking* stats, LsListRange* range);
uint32_t fu_list_data_below(const LsWork* table, const DocStructure* doc, LogicalTree* tree, const LsParams* params,
                            const LsBooking* stats, const LsListRange* range, int32_t kind);
void fu_rule_profiles(const LsWork* table, const LsListRange* range, LsRuleProfiles* profiles);
uint32_t fu_chars_in_box(const uint16_t* box, const DocStructure* doc, DocChar*** list, int32_t* count);
uint32_t fu_list_gap_end(const LsWork* table, const DocStructure* doc, const LsParams* params,
                         const LsBooking* stats, LsListRange* range);
uint32_t fu_list_gap_cut(const LsWork* table, const DocStructure* doc, const LsParams* params,
                         const LsBooking* stats, const LsListRange* range, LogicalString* const* cells,
                         int32_t cell_count);
void fu_list_cell_span(const LsWork* table, const LsCell* first, uint32_t start, uint32_t end, int32_t limit,
                       LogicalString* cell);

// ---- Corner matrix (ls_cornertomatrix) ----
uint32_t ls_cornertomatrix_first(const LsParams* params, const LsBooking* stats, DocTable* const* tables,
                                 uint16_t table_count, LsWork* table, uint16_t node_count, uint16_t* rejected);
// The second generation's form: the row and column gaps of its area block.
uint32_t ls_cornertomatrix(const LsParams2* params, const LsBooking* stats, DocTable* const* tables,
                           uint16_t table_count, LsWork* table, uint16_t node_count, uint16_t* rejected);
uint32_t ls_trim_subcells(DocTable* const* tables, uint16_t* count);
uint32_t ls_collect_tables(DocTable* const* tables, uint16_t count, DocTable*** out, uint16_t* total);
void ls_count_tables(const DocTable* table, uint16_t* count);
void ls_list_tables(DocTable** list, uint16_t* fill, DocTable* table);
uint32_t ls_classify_lines(DocTable* const* tables, uint16_t count, uint16_t** codes);

// ---- Filler cells (ls_fill_empty_boxes) ----
// The one cell-fill step of both drivers, ls_cell_fill: every grid box
// without a table cell gets a filler cell (used 0, appended to fillers,
// numbered after the table cells) and the borders between neighbouring
// fillers are cleared. 0, 0x10000 for null, 0x10001.
uint32_t ls_fill_empty_boxes(LsWork* work);

// ---- Sub-cell records (ls_make_subcell) ----
uint32_t ls_make_subcell(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                         LsWork** tables, uint16_t* count, uint16_t node_count);
uint32_t ls_make_subcell2(const DocStructure* doc, const LsParams2* params, const LsBooking* stats,
                          LsWork** tables, uint16_t* count, uint16_t node_count);

// ---- Keyword step (ls_main_keyword) ----
uint32_t ls_main_keyword(const DocPageImage* page, void* context, DocStructure** doc, const LsParams* params,
                         const LsBooking* stats, LsKeywordSet** results, const int32_t* counts, uint16_t set_no,
                         int32_t extra_count);

// ---- Keyword connection (ls_connecting_kwd) ----
uint32_t ls_connecting_kwd(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                           LsKeywordSet* sets, int32_t count);
uint32_t ls_kwd_prepend_region(LsExtract* extract, DocChar* c);
uint32_t ls_kwd_append_region(LsExtract* extract, DocChar* c);

// ---- Keyword checks (ls_check_items) ----
uint32_t ls_keyword_in_item_text(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                                 const LsNodeInfo* info, LsCandidate* item, const char* text);
uint32_t ls_keyword_in_data_text(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                                 const LsNodeInfo* info, LsCandidate* data, const char* text);
uint32_t ls_check_keywords(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                           LsWork* table);
uint32_t ls_check_item_strings(const LsParams* params, const LsBooking* stats, const LsNodeInfo* info,
                               LsCandidate* cand, int32_t count, char* const* strings);
uint32_t ls_check_data_strings(const LsParams* params, const LsBooking* stats, const LsNodeInfo* info,
                               LsCandidate* cand, int32_t count, char* const* strings);
uint32_t ls_bar_line_test(DocChar* const* chars, int32_t count, const LsParams* params, const LsBooking* stats,
                          uint16_t* result);

// ---- Flag copy, flag push and table grouping (ls_copy_flag, ls_push_flag, ls_group_table) ----
// Node n of one tree is nodes[n] of every table of the array.
uint32_t ls_copy_flag(LsWork* tables, int32_t table_count, LsNodeWork* source, LsNodeWork* model);
uint32_t ls_copy_flag_mark(LsWork* tables, int32_t table_count, LsNodeWork* node);
uint32_t ls_push_flag(const LsWork* table, LsNodeSnapshot** out);
uint32_t ls_push_flag_restore(LsWork* table, const int32_t* nodes, int32_t count, const LsNodeSnapshot* snapshots);
void ls_push_flag_free(LsNodeSnapshot** snapshots, int32_t count);
uint32_t ls_group_table_single(LsTableGroup** groups, int32_t* count);
uint32_t ls_group_table(int32_t table_count, const int32_t* order, LsTableGroup** groups, int32_t* count);
uint32_t ls_group_table_clear(LsWork* tables, const LsTableGroup* group);

// ---- Item-string similarity (ls_alltbl) and spot nodes (ls_spot_node) ----
uint32_t ls_string_codes(const char* bytes, uint16_t* codes, int32_t length, int32_t* count);
uint32_t ls_edit_counts(const char* p, const char* q, int32_t p_length, int32_t q_length, LsEditCounts* p_to_q,
                        LsEditCounts* q_to_p);
inline constexpr int32_t kLsEditTextMax = 1000;
uint32_t ls_alltbl(const LsNodeInfo* infos, const LsStringInfo* string_infos, const LsKeywordSet* sets,
                   const LsKeywordSet* second_sets, const uint16_t* conv_no, uint16_t node_count,
                   LsNodeStrings* node_strings, uint16_t string_total);
uint32_t ls_spot_node(const LsWork* tables, uint16_t table_count, int32_t* order);
// Spot lists hold node indices, at most kLsSpotMax of them.
inline constexpr int32_t kLsSpotMax = 100;
void ls_spot_count_table(const LsWork* table, uint16_t* hits, uint16_t* counted);
void ls_spot_count_up(const LsNodeWork* node, uint16_t* hits, uint16_t* counted, uint16_t increment);
uint32_t ls_spot_share(const LsWork* table, const uint16_t* hits, const uint16_t* counted, int32_t* share);
uint32_t ls_spot_select(const LsParams* params, const LsBooking* stats, const LsWork* table, const uint16_t* hits,
                        const uint16_t* counted, int32_t* list, int32_t* count, int32_t kind);
uint32_t ls_spot_nodes(const LsParams* params, const LsBooking* stats, const LsWork* tables,
                       const LsTableGroup* group, int32_t* list, int32_t* count, int32_t kind);
uint32_t ls_spot_filter(const LsParams* params, const LsBooking* stats, const LsWork* tables,
                        const LsTableGroup* group, const int32_t* spots, int32_t spot_count, int32_t* drops,
                        int32_t* drop_count);
uint32_t ls_spot_overlap_check(const LsParams* params, const LsBooking* stats, const LsWork* tables,
                               const LsTableGroup* group, int32_t node, int32_t* flag);
uint32_t ls_remove_listed(int32_t* list, int32_t* count, const int32_t* list2, int32_t count2);
uint32_t ls_spot_flag_nodes(const LsParams* params, const LsBooking* stats, const LsWork* table, uint16_t* flags);
void ls_spot_set_subtree(const LsNodeWork* node, uint16_t* flags);

// ---- Set building and candidate conflict resolution (ls_make_set) ----
uint32_t ls_make_set(const DocStructure* doc, const LsParams* params, LsBooking* stats);
uint32_t ls_accept_extract(const LsParams* params, const LsBooking* stats, const LsStringInfo* string_infos,
                           const uint16_t* node_list, int32_t string_total, const LsExtract* extract, int32_t node_no,
                           int32_t string_no, int32_t* flag);
// Fills a fresh candidate of node position i from hit l of word k of the
// node's keyword set.
uint32_t ls_init_item_cand(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                           const LsWork* table, LsKeywordSet* sets, const LsStringInfo* string_infos,
                           const uint16_t* node_list, const LsNodeStrings* node_strings, int32_t string_total,
                           LsCandidate* cand, int32_t i, int32_t k, int32_t l);
uint32_t ls_init_data_cand(const LsWork* table, LsKeywordSet* sets, const LsStringInfo* string_infos,
                           const uint16_t* node_list, const LsNodeStrings* node_strings, int32_t string_total,
                           LsCandidate* cand, int32_t i, int32_t k, int32_t l);
uint32_t ls_init_extra_cand(LsKeywordSet* set, LsCandidate* cand, int32_t extra_no, int32_t k, int32_t l);
uint32_t ls_cell_share(const LsWork* table, const LsCell* subcell, uint32_t box1, uint32_t box2,
                       uint16_t* share);
uint32_t ls_make_item_set_cells(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                                LsWork* table, LsKeywordSet* sets, const LsStringInfo* string_infos,
                                const uint16_t* node_list, uint16_t node_count, LsNodeStrings* node_strings);
uint32_t ls_make_data_set_cells(const LsParams* params, const LsBooking* stats, LsWork* table, LsKeywordSet* sets,
                                const LsStringInfo* string_infos, const uint16_t* node_list, uint16_t node_count,
                                LsNodeStrings* node_strings);
uint32_t ls_make_item_set(const DocStructure* doc, const LsParams* params, const LsBooking* stats, LsWork* table,
                          LsKeywordSet* sets, const LsStringInfo* string_infos, const uint16_t* node_list,
                          uint16_t node_count, LsNodeStrings* node_strings);
uint32_t ls_make_data_set(const LsParams* params, const LsBooking* stats, LsWork* table, LsKeywordSet* sets,
                          const LsStringInfo* string_infos, const uint16_t* node_list, uint16_t node_count,
                          LsNodeStrings* node_strings);
uint32_t ls_make_extra_sets(const LsNodeDefSet* defs, const LsParams* params, const LsBooking* stats,
                            LsWork* table, LsKeywordSet* sets);
uint32_t ls_resolve_item_cands(const LsParams* params, const LsBooking* stats, LsWork* table,
                               const LsNodeStrings* node_strings);
uint32_t ls_resolve_data_cands(const LsParams* params, const LsBooking* stats, LsWork* table,
                               const LsNodeStrings* node_strings);
uint32_t ls_rescue_items(const LsParams* params, const LsBooking* stats, LsWork* table,
                         const LsStringInfo* string_infos, LsKeywordSet* sets, const uint16_t* node_list,
                         const LsNodeStrings* node_strings);
// Candidate flags of set building and conflict resolution.
inline constexpr int16_t kLsCandConflict = 0x80, kLsCandNoSubCell = 0x100;
// 0x1000 (kLsCandRejected) suppresses an extra-set candidate lying in another.
inline constexpr int16_t kLsCandForeignExtra = static_cast<int16_t>(0x8000);

// ---- Candidate area adjustment (ls_set_adjust) ----
uint32_t ls_absorb_separators(LsWork* table, const DocStructure* doc, const LsParams* params,
                              const LsBooking* stats);
uint32_t ls_trim_wildcard_data(LsWork* table, const DocStructure* doc, const LsParams* params,
                               const LsBooking* stats);

// ---- Booking counts (ls_counting_booking) ----
uint32_t ls_booking_lists(LsWork* table);
uint32_t ls_booking_lists_outside(LsWork* table);
uint32_t ls_booking_overlap_outer(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                                  LsWork* table);
uint32_t ls_booking_overlap_inner(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                                  LsWork* table);
uint32_t ls_booking_overlap_items(LsWork* table);
uint32_t ls_booking_neighbours(const LsParams* params, const LsBooking* stats, LsWork* table);
uint32_t ls_booking_neighbours_best(const LsParams* params, const LsBooking* stats, LsWork* table,
                                    uint16_t* changed);
uint32_t ls_booking_eliminations(LsWork* table);
// The candidate of a set with the highest belief above its none belief.
LsCandidate* ls_best_item(const LsNodeWork* set);
LsCandidate* ls_best_data(const LsNodeWork* set);
inline constexpr int16_t kLsCandLost = 0x40, kLsCandCovered = 0x20;

// ---- Cell distances and table-cell tests (ls_cell_distance) ----
inline constexpr int16_t kLsFarCell = 0x7FFF;
uint32_t ls_cell_distance_down(const LsWork* table, const LsCell* from, const LsCell* to, int16_t* distance);
uint32_t ls_cell_distance_right(const LsWork* table, const LsCell* from, const LsCell* to, int16_t* distance);
uint32_t ls_cell_distance_right_wide(const LsWork* table, const LsCell* from, const LsCell* to,
                                     int32_t min_width, int16_t* distance);
uint32_t ls_data_near_item(const LsParams* params, const LsCandidate* item, const LsCandidate* data, uint16_t gap,
                           uint16_t* flag);
uint32_t ls_boxes_adjacent(const uint16_t* a, const uint16_t* b, uint16_t gap, uint16_t* flag);
uint32_t ls_item_size_test(const uint16_t* e_area, const uint16_t* cell_box, uint16_t* flag);

// ---- Score weighting (ls_counting_booking) ----
uint32_t ls_weight_by_distance(const LsParams* params, const LsBooking* stats, LsWork* table);
uint32_t ls_weight_by_alignment(LsWork* table);
uint32_t ls_weight_siblings(const LsParams* params, const LsBooking* stats, LsWork* table);
uint32_t ls_weight_shared_cell(const LsParams* params, const LsBooking* stats, LsWork* table);
uint32_t ls_weight_cell_fill(const LsParams* params, const LsBooking* stats, LsWork* table);
uint32_t ls_weight_page_position(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                                 LsWork* table);
// The page extent is x1, y1, x2, y2 (65535, 65535, 0, 0 when empty).
uint32_t ls_weight_position(const uint16_t* extent, const LsNodeInfo* info, LsCandidate* item, uint32_t flags,
                            float factor);

// ---- Link scoring in inner tables and in the outer table, link settling (ls_score_link) ----
// Grid corners are packed as column | row << 16.
uint32_t ls_score_table_links(const LsParams* params, LsWork* table, uint32_t range_start, uint32_t range_end,
                              uint32_t walk_start, uint32_t walk_end, const uint16_t* parent_index,
                              uint16_t link_count);
uint32_t ls_score_cell_links(const LsParams* params, LsWork* table, uint32_t range_start, uint32_t range_end,
                             const LsCell* subcell, const uint16_t* parent_index, uint16_t link_count);
uint32_t ls_score_data_in_cell(const LsParams* params, LsCandidate* item, LsCandidate* other, LsNodeWork* f,
                               LsNodeWork* g, int32_t level);
uint32_t ls_score_item_in_cell(const LsParams* params, LsCandidate* item, LsCandidate* other, LsNodeWork* f,
                               LsNodeWork* g, int32_t level);
uint32_t ls_score_data_below(const LsParams* params, const LsWork* table, const LsCell* c, const LsCell* s,
                             LsCandidate* item, LsCandidate* other, LsNodeWork* f, LsNodeWork* g, int32_t level);
uint32_t ls_score_item_below(const LsParams* params, const LsWork* table, const LsCell* c, const LsCell* s,
                             LsCandidate* item, LsCandidate* other, LsNodeWork* f, LsNodeWork* g, int32_t level);
uint32_t ls_score_data_right(const LsParams* params, const LsWork* table, const LsCell* c, const LsCell* s,
                             LsCandidate* item, LsCandidate* other, LsNodeWork* f, LsNodeWork* g, int32_t level);
uint32_t ls_score_item_right(const LsParams* params, const LsWork* table, const LsCell* c, const LsCell* s,
                             LsCandidate* item, LsCandidate* other, LsNodeWork* f, LsNodeWork* g, int32_t level);
uint32_t ls_score_item_above(const LsParams* params, const LsWork* table, const LsCell* c, const LsCell* s,
                             LsCandidate* item, LsCandidate* other, LsNodeWork* f, LsNodeWork* g, int32_t level,
                             int32_t kind);
uint32_t ls_score_outer_links(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                              LsWork* table, const uint16_t* parent_index, uint16_t link_count);
uint32_t ls_score_outer_data(const DocStructure* doc, const LsParams* params, const LsBooking* stats,
                             LsCandidate* item, LsCandidate* data, LsNodeWork* f, LsNodeWork* g, int32_t level);
uint32_t ls_score_outer_item(const LsParams* params, const LsBooking* stats, LsCandidate* item, LsCandidate* other,
                             LsNodeWork* f, LsNodeWork* g, int32_t level);
uint32_t ls_booked_cover(const LsCandidate* item, const LsCandidate* data, uint16_t* flag);
uint32_t ls_settle_links_outer(const LsParams* params, LsWork* table);
uint32_t ls_settle_links_inner(const LsParams* params, LsWork* table);

// ---- Candidate beliefs, fixing and reconciliation (ls_bp) ----
uint32_t ls_bp_update_node(const LsParams* params, const LsBooking* stats, LsWork* table, int32_t node);
uint32_t ls_bp_update_nodes(const LsParams* params, const LsBooking* stats, LsWork* table, const int32_t* nodes,
                            int32_t count);
uint32_t ls_bp_clear(const LsParams* params, const LsBooking* stats, LsWork* table, int32_t node);
uint32_t ls_bp_node_pass(const LsParams* params, const LsBooking* stats, LsNodeWork* node, int32_t flag,
                         int32_t* leaf);
uint32_t ls_bp_up_message(const LsParams* params, const LsBooking* stats, LsCandidate* c, int32_t k,
                          LsNodeWork* descendant, int32_t depth, float factor);
uint32_t ls_bp_belief_message(const LsParams* params, const LsBooking* stats, LsCandidate* c, int32_t k,
                              LsNodeWork* descendant, int32_t depth, float factor);
uint32_t ls_bp_fix_inner(const LsParams* params, const LsBooking* stats, LsWork* table, const int32_t* spots,
                         int32_t spot_count, float threshold, int32_t mode);
uint32_t ls_bp_fix_outer(const LsParams* params, const LsBooking* stats, LsWork* table, const int32_t* spots,
                         int32_t spot_count, float threshold, int32_t mode);
uint32_t ls_bp_spot_index(const int32_t* spots, int32_t count, const LsNodeWork* node, int32_t* index,
                          int32_t* found);
uint32_t ls_bp_exclude_data_rivals(const int32_t* spots, int32_t count, LsCandidate* c, int32_t exclude);
uint32_t ls_bp_exclude_item_rivals(const int32_t* spots, int32_t count, LsCandidate* c);
uint32_t ls_bp_fix_subtree(LsNodeWork* node);
uint32_t ls_bp_settle_single(const LsParams* params, const LsBooking* stats, LsNodeWork* node);
uint32_t ls_bp_reconcile_inner(const DocPageImage* page, LsWork* tables, int32_t table_count, int32_t current);
uint32_t ls_bp_reconcile_outer(const DocPageImage* page, LsWork* inner, int32_t inner_count, LsWork* outer);

// ---- Node picks after the table steps (ls_pick) ----
uint32_t ls_pick_inner(LsWork* tables, int32_t count, const int32_t* order);
uint32_t ls_pick_outer(LsWork* outer);
uint32_t ls_drop_unfed_items(LsWork* table);
uint32_t ls_outer_check(const DocStructure* doc, const LsParams* params, const LsBooking* stats, LsWork* outer,
                        const int32_t* sets, int32_t set_count, uint16_t* changed);

// ---- Position and overlap tests (ls_position) ----
uint32_t ls_mark_tree_overlaps(LsWork* table, const LogicalTree* tree);
uint32_t ls_mark_tree_overlap(LsCandidate* cand, const LogicalTree* tree);
uint32_t ls_mark_tree_overlap_item(LsCandidate* cand, const LogicalTree* tree);
uint32_t ls_position_penalty(uint32_t box1, uint32_t box2, const LsWork* a, const LsWork* inner,
                             int32_t inner_count, const LsWork* c, float* factor);
uint32_t ls_mean_char_size(const LsExtract* hit, int32_t* width, int32_t* height, int32_t* area);
uint32_t ls_anchor_point(uint32_t corner1, uint32_t corner2, uint16_t* x, uint16_t* y, float* spread_x,
                         float* spread_y, uint32_t flags);
uint32_t ls_area_all_listed(const LsWork* table, uint32_t first, uint32_t end, LsCell* const* cells,
                            int32_t count, int32_t* flag);
uint32_t ls_area_none_outside(const LsWork* table, uint32_t first, uint32_t end, LsCell* const* cells,
                              int32_t count, int32_t* flag);

// ---- Inner tables (ls_innertable) and the outer table (ls_outertable) ----
uint32_t ls_innertable(const DocPageImage* page, const DocStructure* doc, const LsNodeDefSet* defs,
                       const LsParams* params, const LsBooking* stats, LsWork* tables, int32_t table_count,
                       const int32_t* order, LsNodeInfo* infos, uint16_t node_count, LsKeywordSet* sets,
                       LsKeywordSet* second_sets, const LsStringInfo* string_infos, const uint16_t* conv_no,
                       LsNodeStrings* node_strings, const uint16_t* parent_index, const uint16_t* child_index,
                       uint16_t link_count);
uint32_t ls_outertable(const DocPageImage* page, const DocStructure* doc, const LsNodeDefSet* defs,
                       const LsParams* params, const LsBooking* stats, LsWork* inner, int32_t inner_count,
                       LsWork* outer, LsNodeInfo* infos, const LsStringInfo* string_infos, uint16_t node_count,
                       uint16_t string_total, LsKeywordSet* sets, LsKeywordSet* second_sets,
                       const uint16_t* conv_no, LsNodeStrings* node_strings, const uint16_t* parent_index,
                       const uint16_t* child_index, uint16_t link_count);
// Candidate flags of the outer table: the node is settled inside a table,
// and the candidate lies in an inner table.
inline constexpr int16_t kLsCandInTable = 0x4000, kLsCandInInner = 0x200;
// The assignment passes: a pass repeats while the item checks report a change,
// up to this many passes in one assignment.
inline constexpr int32_t kLsPassMax = 20;
// Bound of the spot-node stabilisation loop.
inline constexpr int32_t kLsStabiliseMax = 50;

// ---- Item interpolation (ls_polate) ----
uint32_t ls_polate_items(const DocStructure* doc, LsWork* tables, int32_t table_count,
                         const LsNodeStrings* node_strings);
uint32_t ls_polate_box(const DocStructure* doc, const LsCandidate* item, uint16_t* box, int32_t direction);
uint32_t ls_polate_grow(const LsWork* table, uint16_t* box, const LsCandidate* item, LsCell*** cells,
                        int32_t* count, int32_t direction);
inline constexpr int32_t kLsPolateMax = 1000;

// ---- Item and list checks (ls_check_items) ----
inline constexpr int32_t kLsCheckSetMax = 1000, kLsListMax = 200;
inline constexpr int16_t kLsCandListPair = 2, kLsCandInBand = 0x2000;
uint32_t ls_check_items(const DocStructure* doc, const LsParams* params, const LsBooking* stats, LsWork* table,
                        const int32_t* sets, int32_t set_count, uint16_t mode, uint16_t* changed);
uint32_t ls_collect_subtree(LsNodeWork* set, LsNodeWork** list, int32_t* count);
// The check's work lists: sets, their best item and best data (or null).
struct LsCheckLists {
    LsNodeWork** sets;
    LsCandidate** best_items;
    LsCandidate** best_data;
    int32_t count;
};
uint32_t ls_pair_list_items(const DocStructure* doc, LsWork* table, const LsCheckLists* lists, uint16_t* changed);
uint32_t ls_mark_list_band(const DocStructure* doc, LsWork* table, const LsCheckLists* lists, uint16_t* changed);
uint32_t ls_boost_items_in_data(LsWork* table, const LsCheckLists* lists, uint16_t* changed);
uint32_t ls_check_tall_items(LsWork* table, const LsCheckLists* lists, uint16_t* changed);
