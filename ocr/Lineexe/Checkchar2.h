// Context and shape rules for Shift_JIS characters: a corrected first code
// for a recognised character from its ink box against its classification
// frame, the line's character size, the previous character (prev_code of
// the work record) and, for some codes, the next character and the other
// candidates; and its width (half or full) from the cell width and the
// allowed categories. Under GBK both entry points hand over to their GBK
// forms.
#pragma once

#include <cstdint>

struct CandidatePair;
struct CharBoxNode;
struct RecognitionWork;
struct OcrBox;
struct OcrCharResult;

// The corrected first code of a character with ink box `ink` and frame
// `frame` (x1, y1, x2, y2), candidates `list` (n, best first), kind 1
// horizontal or 2 vertical, nominal size `size`. The first code when no rule
// applies; 0xFFFF when the first code is not allowed by the category mask;
// 0 and 0xFFFD come back unchanged.
uint16_t checkchar2_decide_code(const int16_t* ink, const int16_t* frame, const CandidatePair* list, int kind, int n,
                                int size, const uint8_t* image, int image_width, RecognitionWork* work);
// The same for a character of a recognised line: the node's box is the ink,
// its frame the frame; the next character's first code lies 10 entries on
// when the node has a next.
uint16_t checkchar2_decide_path_code(const CharBoxNode& node, const CandidatePair* list, int kind, int n, int size,
                                     const uint8_t* image, int image_width, RecognitionWork* work);
// The Shift_JIS rules of the path form whatever the code page (the language
// path's post-check has no GBK form).
uint16_t checkchar2_decide_path_code_sjis(const CharBoxNode& node, const CandidatePair* list, int kind, int n,
                                          int size, const uint8_t* image, int image_width, RecognitionWork* work);

// The driver's form over a result record: its box is the ink, its second
// box the frame, its candidates the list (n of them, at most 10).
uint16_t checkchar2_decide_code(const OcrBox* box, const OcrBox* second_box, const OcrCharResult* record, int kind,
                                int n, int size, const uint8_t* image, int image_width, RecognitionWork* work);

// The GBK forms the entry points hand over to under the GBK code page.
uint16_t checkchar2_decide_code_gbk(const int16_t* ink, const int16_t* frame, const CandidatePair* list, int kind,
                                    int n, int size, const uint8_t* image, int image_width, RecognitionWork* work);
uint16_t checkchar2_decide_path_code_gbk(const CharBoxNode& node, const CandidatePair* list, int kind, int n,
                                         int size, const uint8_t* image, int image_width, RecognitionWork* work);

// The rule operations; each returns its code unchanged when no row applies.
uint16_t checkchar_case_by_height(uint16_t code, float hr, const RecognitionWork* work);
uint16_t checkchar_small_kana_by_size(uint16_t code, float value, int kind);
uint16_t checkchar_small_kana_by_position(uint16_t code, float value, int kind);
// A small kana of a column or its large form by the ink's longer side over
// the column's width.
uint16_t checkchar_small_kana_by_extent(uint16_t code, float extent);
uint16_t checkchar_voiced_small_kana(uint16_t code, float hr);
uint16_t checkchar_half_small_kana(uint16_t code, float hr);
// The twin of a kana of the small-kana tables (the 22 full-width rows, or
// with half_width the nine rows ｧ/ｱ … ｯ/ﾂ): its large form when large, else
// its small form; the code itself when it has no row.
uint16_t checkchar_kana_twin(uint16_t code, bool large, bool half_width);
// 1 when the ink box (x1, y1, x2, y2) holds on average more than `limit`
// black runs per column, else 0.
int checkchar_is_ring(const int16_t* box, const uint8_t* image, int image_width, float limit);
int checkchar_is_ring_node(const CharBoxNode& node, const uint8_t* image, int image_width, float limit);
uint16_t checkchar_script_context(uint16_t code, const RecognitionWork* work);
uint16_t checkchar_horizontal_symbol_rules(uint16_t code, float hr, float wr, float top, float cw,
                                           const RecognitionWork* work);
uint16_t checkchar_vertical_symbol_rules(uint16_t code, float hr, float wr, float top, float left, float ch,
                                         const RecognitionWork* work);

// A row of the case table: small letter, capital, threshold in thousandths.
struct CasePair {
    uint16_t small, capital;
    int16_t threshold;
};
extern const CasePair case_pairs_half[9];
extern const CasePair case_pairs_full[9];

// The missed-character recovery after the language model: each character
// takes the better code the line segmenter's check finds for it.
void recover_missed_chars(int count, OcrCharResult* chars, int direction, int candidates, const uint8_t* image,
                          int image_width, int x_origin, int y_origin, RecognitionWork* work);
