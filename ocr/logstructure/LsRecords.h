// The work records of a first-generation logical-structure run and the
// logical tree it hands to its caller. One run owns every record but the
// tree; references between records are plain pointers that own nothing.
// Lists are pointer arrays grown one slot at a time with the tracked
// allocator; grid ranges are end-exclusive.
#pragma once

#include "ocr/KeyWord/LsKeywordRecords.h"
#include "ocr/base/LogicalTreeRecords.h"
#include "ocr/logstructure/LsParams.h"

#include <cstdint>

struct DocNode;
struct DocRuledLine;
struct LsCandidate;
struct LsNodeWork;
struct LsCell;

// Result codes of the steps.
inline constexpr uint32_t kLsMissing = 0x10000, kLsNoMemory = 0x10001, kLsOverLimit = 1;

struct LsEditCounts {
    int16_t deletions, insertions, substitutions, matches, distance;
};
struct LsNodeSimilarity {
    uint32_t reserved;
    uint16_t count;  // the other node's item_string_count
    LsEditCounts* counts;
};
struct LsStringPair {
    LsNodeSimilarity* per_node;
    uint32_t node_count;
};

// One per node definition.
struct LsNodeInfo {
    uint16_t attr;
    uint16_t node_no;
    uint32_t node_type;  // 0 ordinary, 1 repeating, 2 skipped by spot flagging
    uint32_t kind;       // 0 item node, 1 data node
    uint16_t back_count;
    LsNodeInfo** backs;
    uint16_t fore_count;
    LsNodeInfo** fores;
    uint16_t elim_count;
    LsNodeInfo** elims;
    uint16_t extra_count;
    LsNodeInfo** extras;
    uint16_t max_str_no;
    int16_t clique_flag;
    int16_t matrix_flag;
    int16_t upper_item;
    uint32_t position_flag;
    uint32_t independent_flag;
    LsNodeDef* def;
    LsExtraDef* extra_def;
    char name[256];
};

// One per keyword string over all nodes.
struct LsStringInfo {
    uint16_t node_no;
    uint16_t string_no;
    uint16_t max_char_no, min_char_no, fixed_char_no;
    uint32_t flags;   // bit 0: a data hit must lie inside one sub-cell
    uint32_t weight;  // per mille
    uint32_t percent;
};

// One per node: its item-string and data-string numbers, one entry per text
// variant (per data pattern).
struct LsNodeStrings {
    uint16_t* item_strings;
    uint16_t item_string_count;
    uint16_t* data_strings;
    uint16_t data_string_count;
    LsStringPair* similarity;
};

// One per grid corner.
struct LsGridPoint {
    uint16_t sides;  // 1 a border runs up, 2 down, 4 left, 8 right
    DocRuledLine* v_line;
    DocRuledLine* h_line;
    uint16_t v_max_y, v_min_y;
    uint16_t h_max_x, h_min_x;
};
inline constexpr uint16_t kLsSideUp = 1, kLsSideDown = 2, kLsSideLeft = 4, kLsSideRight = 8;

struct LsSubCell {
    LsCell* owner;
    int16_t slot_no;
    uint16_t* node_counts_a;
    uint16_t* node_counts_b;
    int16_t node_count;
};

struct LsCell {
    int16_t group;
    int16_t cell_index;
    int16_t used;
    int16_t cell_no;
    uint16_t col_first, row_first, col_end, row_end;
    uint16_t inner_col_first, inner_row_first, inner_col_end, inner_row_end;
    DocNode* doc_cell;
    LsCell* merged_into;
    uint16_t item_count;
    LsCandidate** items;
    void** item_links;
    uint16_t data_count;
    LsCandidate** data;
    void** data_links;
    uint16_t* node_counts_a;
    uint16_t* node_counts_b;
    int16_t node_count;
};

struct LsClassGroup {
    LsExtraDef* def;
    uint16_t count;
    LsCandidate** cands;
};

// The work record: one per group of tables, one for the whole page outside
// the tables (no grid), and those the itemless steps make. Besides the grid
// it collects what the stages find: `groups` holds the cells of each merged
// table (group_count tables, cell_counts[i] cells each), `slots` one entry
// per grid box, `extras` the data-word matches per class, `nodes` the
// per-node information (released by the node-information stage, never by
// ls_free), `string_total` the definition's string count.
struct LsWork {
    uint16_t col_first, row_first, col_end, row_end;
    uint16_t x_count, y_count;
    uint16_t* x_lines;
    uint16_t* y_lines;
    LsGridPoint** points;  // [row boundary][column boundary]
    uint16_t group_count;
    uint16_t* cell_counts;
    int16_t cell_total;
    LsCell** groups;
    uint16_t filler_count;
    LsCell** fillers;
    uint16_t subcell_count;
    LsSubCell* slots;
    LsSubCell*** grid;  // grid[row][col]
    uint16_t item_count;
    LsCandidate** items;
    uint16_t data_count;
    LsCandidate** data;
    uint16_t extra_count;
    LsClassGroup** extras;
    uint16_t node_count;
    LsNodeWork** nodes;
    uint16_t string_total;
    uint32_t reserved;
};

// Node states and candidate flags.
inline constexpr int16_t kLsNodeFixed = 1, kLsNodeTakenOver = 2, kLsNodeResolved = 8, kLsNodeInBand = 0x10;
inline constexpr int16_t kLsCandBooked = 1, kLsCandOther = 2, kLsCandChecked = 4, kLsCandNoCheck = 8,
                         kLsCandRejected = 0x1000;

// One per node and table.
struct LsNodeWork {
    LsNodeWork* parent;
    uint16_t child_count;
    LsNodeWork** children;
    uint16_t item_cand_count;
    LsCandidate** item_cands;
    uint16_t data_cand_count;
    LsCandidate** data_cands;
    int16_t state;
    float pick_belief, pick_down;
    uint16_t item_pick_count;
    LsCandidate** item_picks;
    uint16_t data_pick_count;
    LsCandidate** data_picks;
    int16_t mode;
    LsNodeInfo* info;
    float none_down, none_up, none_belief;
    int16_t none_allowed;
    int32_t* matrix_cols;
    int32_t* matrix_rows;
    float*** matrices;  // per ancestor level: row pointers into one block
};

// One keyword hit bound to a node; the item and data forms share one record.
struct LsCandidate {
    int16_t flags;
    void* entry;  // the keyword-set word that produced the hit
    int16_t entry_no;
    LsKeywordSet* keyword_set;
    int16_t node_no;
    LsExtract* extract;
    int16_t extract_no;
    int16_t repeat_no;
    LsNodeWork* node;
    uint16_t subcell_count;
    LsCell** subcells;
    int16_t inner_char_count;  // item candidates
    int32_t region_grown;
    float down;
    float up;     // item candidates
    float prior;  // data candidates
    float belief;
    uint16_t item_booking_count;
    LsCandidate** item_bookings;
    uint16_t data_booking_count;
    LsCandidate** data_bookings;
    float link_weight;
    float aux_weight;
    LsStringInfo* string_info;
    float weight;
    int32_t percent;  // data candidates, 100 by default
};

// The decision state of one node and its candidates, saved before an
// attempt of the belief step and restored for chosen subtrees.
struct LsNodeSnapshot {
    int16_t state;
    float pick_belief, pick_down;
    int16_t mode;
    uint16_t item_count;
    int16_t* item_flags;
    float* item_link_weights;
    float* item_aux_weights;
    uint16_t data_count;
    int16_t* data_flags;
    float* data_link_weights;
    float* data_aux_weights;
};

// Tables decided together: indices into the table array.
struct LsTableGroup {
    int32_t* members;
    int32_t count;
};

// The map of one inner table's cells with the tree cells in them.
struct LsMapCell {
    uint16_t x1, y1, x2, y2;
    int32_t item_flag_count;
    int32_t* item_flags;
    int32_t data_flag_count;
    int32_t* data_flags;
    int32_t tree_cell_count;
    LogicalString** tree_cells;
    int32_t kind;
    int32_t row_first, col_first, row_last, col_last;
    int32_t mark;
    uint16_t mx1, my1, mx2, my2;
    DocNode* doc_cell;
    uint16_t* hits;
    int16_t has_text;
    int16_t flags;
};
struct LsSubCellMap {
    int16_t x1, y1, x2, y2;
    int32_t rows, cols;
    LsMapCell* subcells;
    int32_t* cell_of;
    int32_t cell_count;
    LsMapCell* cells;
    int32_t hit_count;  // entries of every cell's hits: the table's node count
};

// The logical tree handed to the caller is the engine's LogicalTree; a node
// made but not yet filled has attribute and kind kLsTreeUnfilled.
inline constexpr uint32_t kLsTreeUnfilled = 0xFFFF;
