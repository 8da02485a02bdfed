// The maximal cliques of a compatibility graph, the compatibility of the
// entries of one candidate round, and the choice of such a round.
#pragma once

#include "ocr/KeyWord/KeywordSpec.h"

#include <cstdint>

inline constexpr int kCliqueNoMemory = 0x3D03E9;
inline constexpr int32_t kCliqueLimit = 1000000;

// Enumerates the maximal cliques of the n x n matrix (row-major, nonzero
// compatible). *rows gets count x (n + 1) values: the members of each clique
// in the order the search chose them, then -1 to the end of the row; freed
// with OCR_FREE. At most min(n^3, limit) cliques. 0 or kCliqueNoMemory
// (nothing kept).
int find_max_cliques(int32_t n, const int32_t* matrix, int32_t* count, int32_t** rows, int32_t limit);

// One round of candidates of a pattern: per pattern position a window
// (start, count) into that position's candidate list, and the total.
struct SubKeyword {
    int32_t position_count;
    int32_t* starts;
    int32_t* counts;
    int32_t total;
};
void free_sub_keyword(SubKeyword* round);

// Fills the total x total matrix of a round (candidates numbered position
// after position) from the entries' boxes. With `letters` (a company's name,
// a word of letters) two entries whose boxes each share half their height
// with the other stand on one line too, whatever their centres, and two
// letters up to three positions apart lie at most (positions apart + 1)
// times the taller one's height apart, as a printed name's letters do.
void word_compat_matrix(const ExtractWordEntry* entries, const KeywordPattern* pattern, const SubKeyword* round,
                        int32_t tolerance, int32_t adjacent_gap, int32_t* matrix, bool letters = false);

// Takes up to limit candidates of the pattern, from each position's start
// offset on, always the untaken candidate with the smallest top edge. 0 or
// 0x10001.
int make_sub_keyword(const ExtractWordEntry* entries, const KeywordPattern* pattern, const int32_t* starts,
                     int32_t limit, SubKeyword* round);
