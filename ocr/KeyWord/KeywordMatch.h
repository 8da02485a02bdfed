// The occurrences of keyword patterns among recognised characters: the
// candidates of each pattern character, the consistent occurrences as
// maximal cliques of a compatibility graph, the filters that reject
// implausible ones, and the occurrence boxes.
#pragma once

#include "ocr/KeyWord/KeywordSpec.h"

#include <cstdint>

struct DocumentStructure;

// Candidate lists of every pattern character (three recognition candidates
// compared in mode 4, two otherwise). 0 or 0x10001 (all lists freed).
int label_pattern_chars(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count, int32_t mode);
// The keyword export's item words: a Latin letter compared through three
// candidates, another character through two, and a capital O of the label
// also taken where a ring ("○", "◯", "◎") is read.
int label_item_word_chars(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count);
// Occurrences by maximal cliques, threshold per mille of the characters.
int estimate_consistency(const DocumentStructure* doc, int32_t resolution, KeywordPattern* patterns, int32_t count,
                         const int32_t* block_numbers, int32_t vertical, int32_t threshold);
// The symmetric 0/1 matrix of a pattern's candidates; gap factor 0 leaves
// the gap unlimited.
void compat_horizontal(const DocumentStructure* doc, const KeywordPattern* pattern, int32_t tolerance,
                       int32_t gap_factor, const int32_t* block_numbers, int32_t* matrix);
void compat_vertical(const DocumentStructure* doc, const KeywordPattern* pattern, int32_t tolerance,
                     int32_t gap_factor, const int32_t* block_numbers, int32_t* matrix);
void reject_short_matches(KeywordPattern* patterns, int32_t count, int32_t minimum, int32_t permille);
void reject_intruded_matches(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count, int32_t vertical,
                             int32_t region_required);
void reject_irregular_pitch(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count);
void reject_mixed_blocks(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count,
                         const int32_t* block_numbers);
int set_keyword_area(KeywordPattern* patterns, int32_t count, const DocumentStructure* doc);
// Partial occurrences of a Latin label that lie within a longer word:
// beside the first or last matched character, as near as a word's letters
// stand, a letter where the label has no character left, or, in the place
// of a missing end character, a letter that cannot be read as it or ink
// of the line that gave no character.
void reject_partials_inside_words(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count,
                                  int32_t resolution);
// Occurrences of a Japanese label of kanji followed by a hiragana: matched
// in part with its last characters missing and the hiragana not read as the
// next one, or, with `whole`, matched whole. A word of a sentence.
void reject_labels_before_kana(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count,
                               int32_t resolution, bool whole);
// Whole occurrences of a label of capitals read in part as small letters
// that stand inside another word: a letter beside the first or last
// character, as near as a word's letters stand.
void reject_whole_labels_inside_words(const DocumentStructure* doc, KeywordPattern* patterns, int32_t count,
                                      int32_t resolution);
// Partial occurrences of one keyword's labels that use a character of a
// better occurrence of another keyword's label (whole, or with more of its
// characters matched, or as many and a larger share); the better match
// keeps the characters.
void reject_claimed_partials(KeywordSpec* specs, int32_t count);
// Partial occurrences of Latin labels whose first letter was matched through
// a later candidate of a character read first as another capital, with one
// letter matched besides it: another word's first letter. Called after
// reject_claimed_partials.
void reject_labels_of_another_first_letter(const DocumentStructure* doc, KeywordSpec* specs, int32_t count);
void extend_vertical_occurrence_ends(KeywordPattern* patterns, int32_t count, const DocumentStructure* doc,
                                     const int32_t* block_numbers);

// The occurrence arrays of a pattern for n occurrences (values -1,
// matched indexes -1); the old ones are released. false without memory.
bool alloc_occurrences(KeywordPattern* pattern, int32_t n);
// Releases a pattern's candidate lists and occurrences.
void clear_pattern_results(KeywordPattern* pattern);
// Releases the candidate lists of a pattern's characters and its flattened
// list, leaving the counts 0.
void free_pattern_candidates(KeywordPattern* pattern);
// The character a position of the flattened candidate list belongs to; -1
// past the end.
int32_t pattern_char_of_position(const KeywordPattern* pattern, int32_t position);

// The two-level search of words printed over several lines (columns):
// pieces within a line as cliques of candidates, then pieces that continue
// each other as cliques of pieces. Occurrences as estimate_consistency
// makes them, with the number of pieces in occurrence_flags. 0 or 0x10001.
int estimate_consistency_multiline(const DocumentStructure* doc, int32_t resolution, KeywordPattern* patterns,
                                   int32_t count, const int32_t* block_numbers, int32_t vertical, int32_t threshold);
