// The Bayes re-ranking of the classifier's detail candidates.
#pragma once

#include <cstdint>

struct DetailEntry;
struct RecognitionWork;

// Writes into the first word of each of the count entries (sorted by
// distance) a character code, best first, and returns the number of
// entries. This build has no Bayes dictionary: every entry takes the code
// of its own category and the ranks stay by distance. Never sets the error
// word.
int bayes_rerank_candidates(const uint8_t* features, DetailEntry* list, int count, uint32_t* error,
                            RecognitionWork* work);
