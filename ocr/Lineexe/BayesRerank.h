// The Bayes re-ranking of the classifier's detail candidates.
#pragma once

#include <cstdint>

struct BayesRerankModel;
struct DetailEntry;
struct RecognitionWork;

// Writes into the first word of each of the count entries (sorted by
// distance) a character code, best first, and returns the number of
// entries. With a Bayes model of at least one class in the dictionary set
// the leading candidates are re-ranked by it (bayes_rerank); without one
// every entry takes the code of its own category and the ranks stay by
// distance. Sets *error to 1 when the re-ranking runs out of memory.
int bayes_rerank_candidates(const uint8_t* features, DetailEntry* list, int count, uint32_t* error,
                            RecognitionWork* work);

// The dot product of 288 differences with one axis of signed bytes, in 36
// groups of 8 products each wrapped to 16 bits, the groups added in 32 bits.
// wide: on 256-bit registers where the processor has them (the same value).
int32_t bayes_axis_dot(const int16_t* d, const int8_t* axis, bool wide);

// The score of one class for the feature vector x (smaller is better).
float bayes_discriminant(const int8_t* x, const int8_t* mean, const uint16_t* eigenvalues, const int8_t* eigenvectors,
                         uint32_t ca, uint32_t cb, float s0, int k);

// Re-ranks the first entries of a candidate list (first word the
// recognition category, second its order word; at most 70 entries) by the
// model: the distinct classes of the list, the first max_rerank of them
// ordered by their scores (ties by order word), the rest after them; the
// first words become the classes' codes. Entries whose category has no
// class follow, unscored, with their category's own code from
// category_codes (dropped when it has none there), each code once.
// Returns the number of distinct entries; 0 with *no_memory set when the
// work buffer cannot be had (the entries then hold class numbers).
int bayes_rerank(const int8_t* features, DetailEntry* candidates, int count, const BayesRerankModel& model,
                 bool* no_memory, const uint16_t* category_codes = nullptr, uint32_t category_code_count = 0);

// qsort order of scored candidates: score, then order word, ascending.
int compare_bayes_scores(const void* a, const void* b);
