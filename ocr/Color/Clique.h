// Maximal cliques of a compatibility graph for the figure text analysis.
// Every block comes from the thread's texture memory list, so a search cut
// short by a failure is cleaned up when the figure's list is freed.
#pragma once

#include <cstdint>

// The figure code's out-of-memory result.
inline constexpr int kCliqueNoMemory = (0x3D << 16) | 0x3E9;
// The bound on recorded cliques of the uncapped searches (also never more
// than n^3).
inline constexpr int64_t kCliqueMaxRecords = 1000000;

// All maximal cliques of the n x n matrix (row-major, nonzero = the two
// vertices are compatible, diagonal 0): *count cliques, each an array of
// n + 1 entries, its members in the order they were added, then -1. 0, or
// kCliqueNoMemory (outputs 0 and null).
int clique_enumerate(int n, const int32_t* matrix, int* count, int32_t*** cliques);
// The same cliques in one array of count x (n + 1) entries.
int clique_enumerate_flat(int n, const int32_t* matrix, int* count, int32_t** flat);
// As clique_enumerate_flat with at most min(n^3, *limit_and_count) cliques;
// the count is written back into the same word.
int clique_enumerate_capped(int n, const int32_t* matrix, int* limit_and_count, int32_t** flat);
// Frees each member array, then the list.
void cliques_free(int count, int32_t** cliques);
// The two result forms of count records of n + 1 entries; the records and
// their array are freed. 0 or kCliqueNoMemory.
int cliques_pack_lists(int n, int32_t** records, int count, int* out_count, int32_t*** out);
int cliques_pack_flat(int n, int32_t** records, int count, int* out_count, int32_t** out);
