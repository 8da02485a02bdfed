// The post-checks of a language-path request: the candidate post-check and
// the baseline checks of letter case and small kana run over a chain of
// context lines, with a corrected code put in front at the distance of the
// entry it displaces.
#pragma once

#include <cstdint>

struct CandidatePair;
struct CharBoxNode;
struct LineBaseline;
struct RecognitionWork;
struct TextLineNode;

// Puts code at the head of a list of n entries when it differs from the
// first code: the filled entries move one slot on (a full list loses its
// last) and the head takes the distance of the entry it displaced (0 when
// the list held no candidate).
void lang_path_put_code_in_front(CandidatePair* list, int n, uint16_t code);

// The candidate post-check of a path character (arguments as
// checkchar2_fix_path_candidates), with the Shift_JIS rules under every
// code page; the preceding character's distance is left as it was.
void lang_path_fix_path_candidates(const CharBoxNode& node, CandidatePair* list, int kind, int n, int size,
                                   const uint8_t* image, int image_width, RecognitionWork* work);
// Letter case by the x-height (as checkchar2_case_by_xheight): 0 or the
// status of the x-height threshold. Under GBK the Latin case pass does the work.
int lang_path_case_by_xheight(TextLineNode* lines, const LineBaseline* records, int mode, RecognitionWork* work);
// Small and large kana by the baseline (as checkchar2_small_kana_by_baseline):
// 0, or 1 when memory runs out.
int lang_path_small_kana_by_baseline(TextLineNode* lines, const LineBaseline* records, RecognitionWork* work);
