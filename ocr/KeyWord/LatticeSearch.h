// The lattice table of the lattice matcher and the search of the longest
// chains of allowed (position, character) cells through its two lattices.
#pragma once

#include <cstdint>

// A node of a lattice: the nodes that may stand before it and the nodes
// that may follow it (the successors are filled by the search).
struct LatticeNode {
    int32_t* prev;
    int32_t prev_count;
    int32_t* next;
    int32_t next_count;
};

// One path, from its first cell to its last.
struct LatticePath {
    int32_t* pos;
    int32_t* chars;
    int32_t length;
};

// The two lattices of one matching (pattern positions and area characters),
// which character may stand at which position, and the search's results.
// The five result tables and `allowed` are pos_count rows of char_count.
struct LatticeTable {
    LatticeNode* pos_nodes;
    int32_t pos_count;
    LatticeNode* char_nodes;
    int32_t char_count;
    int32_t* pos_first;
    int32_t pos_first_count;
    int32_t* char_first;
    int32_t char_first_count;
    int32_t* pos_last;
    int32_t pos_last_count;
    int32_t* char_last;
    int32_t char_last_count;
    int32_t** allowed;
    int32_t pos_skip_limit;   // 0: no limit
    int32_t char_skip_limit;  // 0: no limit
    int32_t** prev_pos;
    int32_t** prev_char;
    int32_t** length;
    int32_t** pos_dist;
    int32_t** char_dist;
    LatticePath* paths;
    int32_t path_count;
};

inline constexpr int32_t kLatticeSkipLimit = 5;

// A zeroed table of rows arrays of columns values (null for none); null
// without memory.
int32_t** ltc_MakeGrid(int32_t rows, int32_t columns);
void ltc_FreeGrid(int32_t** grid, int32_t rows);

// Fills the table's results (successors, first and last lists, the five
// tables and the paths) in the caller's node numbers. 0 or 0x10001.
int ltc_LatticeMatching(LatticeTable* table);

// A topological copy of the table into a zeroed *sorted; the orders map
// each node to its number in the copy.
int ltc_SortLatticeTable(const LatticeTable* table, LatticeTable* sorted, int32_t** pos_order_out,
                         int32_t** char_order_out);
// The topological order of one lattice: the sorted nodes (predecessors as
// sorted numbers), their count, and each node's number.
int ltc_SortLattice(const LatticeNode* nodes, int32_t count, LatticeNode** sorted_nodes_out, int32_t* count_out,
                    int32_t** order_out);
int ltc_SetAfter(LatticeNode* nodes, int32_t count);
int ltc_SetFirst(const LatticeNode* nodes, int32_t count, int32_t** list_out, int32_t* count_out);
int ltc_SetLast(const LatticeNode* nodes, int32_t count, int32_t** list_out, int32_t* count_out);
int ltc_InitDistance(LatticeTable* table);
int ltc_SetPath(LatticeTable* table);
int ltc_SetAns(LatticeTable* table);
int ltc_RestoreLatticeTable(LatticeTable* table, const LatticeTable* sorted, const int32_t* pos_order,
                            const int32_t* char_order);

// Releases every array of the table, its nodes and paths, and clears the
// fields; the record stays with the caller.
void ltc_FreeLatticeTable(LatticeTable* table);
