// The post-check of a recognised character's candidate list: the context
// and shape rules decide a corrected first code, which goes to the head of
// the list with a plausible distance; the thread's context (the preceding
// character) moves on; every candidate is moved to the width the caller
// allows or dropped. A list left with no candidate gets the reject code.
// The EUC-KR form has its own, smaller rule set and notes word spaces.
#pragma once

#include <cstdint>

struct CandidatePair;
struct CharBoxNode;
struct RecognitionWork;

// One character given as ink box and frame box (x1, y1, x2, y2); kind 1
// horizontal, 2 vertical; n entries in the list; size the line's nominal
// character size. Under GBK the GBK form does the work.
void checkchar2_fix_candidates(const int16_t* ink_box, const int16_t* frame_box, CandidatePair* list, int kind, int n,
                               int size, const uint8_t* image, int image_width, RecognitionWork* work);
// The same for a character of a recognised line; the line's candidate
// lists lie one after the other, 10 entries each (the rules read the next
// character's list).
void checkchar2_fix_path_candidates(const CharBoxNode& node, CandidatePair* list, int kind, int n, int size,
                                    const uint8_t* image, int image_width, RecognitionWork* work);
// After the path form, in a horizontal line: a gap to the next box wider
// than the line's word-gap threshold, and the line's end when the category
// word asks for no kana or kanji (Latin text), leave a space as the next
// character's context, as in the EUC-KR form, so that the first character
// of a word (of a line) is not judged by the last of the word (line) before
// ("the 1987" is not "the l987").
void checkchar2_context_after_word_gap(const CharBoxNode& node, int gap_threshold, RecognitionWork* work);
// The EUC-KR form: a gap to the next box wider than gap_threshold leaves a
// space as the next character's context.
void checkchar_fix_candidates_euckr(const CharBoxNode& node, CandidatePair* list, int kind, int n, int size,
                                    const uint8_t* image, int image_width, int gap_threshold, RecognitionWork* work);
// The corrected first code of an EUC-KR character, and its two rule steps
// (each returns its code unchanged when no row applies).
uint16_t checkchar_decide_code_euckr(const CharBoxNode& node, const CandidatePair* list, int n, int size,
                                     RecognitionWork* work);
uint16_t checkchar_case_by_height_euckr(uint16_t code, float hr, const RecognitionWork* work);
uint16_t checkchar_symbol_rules_euckr(uint16_t code, float hr, float top, const RecognitionWork* work);

// Puts code at the head of a list of n entries when it differs from the
// first code: the filled entries move one slot on (a full list loses its
// last), and the head gets a distance derived from those that follow. A
// list without any candidate is left alone.
void checkchar2_put_code_in_front(CandidatePair* list, int n, uint16_t code);

// The GBK forms the two Shift_JIS entry points hand over to.
void checkchar2_fix_candidates_gbk(const int16_t* ink_box, const int16_t* frame_box, CandidatePair* list, int kind,
                                   int n, int size, const uint8_t* image, int image_width, RecognitionWork* work);
void checkchar2_fix_path_candidates_gbk(const CharBoxNode& node, CandidatePair* list, int kind, int n, int size,
                                        const uint8_t* image, int image_width, RecognitionWork* work);
