// Character-category filters: the category bits of the thread's masks, the
// width tables pairing half-width Shift_JIS codes with their full-width
// twins, and the operations that move a candidate code to the width the
// caller allows or reject it (0: no change, 0xFFFF: the mask forbids it).
// Under the GBK code page the mask operations hand over to their GBK forms.
//
// The thread's fields read here keep their engine-base names: the options
// word is `dictionary_flags`, `category_mask` is `category_word`,
// `counterpart_mask` is `twin_categories` and `requested_mask` is
// `second_category_word` of GlobalData.
#pragma once

#include <cstdint>

struct CandidatePair;
struct RecognitionWork;
struct TextLineNode;

inline constexpr uint32_t CAT_KANJI = 0x0001;
inline constexpr uint32_t CAT_FULL_DIGIT = 0x0002;
inline constexpr uint32_t CAT_FULL_UPPER = 0x0004;
inline constexpr uint32_t CAT_FULL_LOWER = 0x0008;
inline constexpr uint32_t CAT_FULL_KATAKANA = 0x0010;
inline constexpr uint32_t CAT_HIRAGANA = 0x0020;
inline constexpr uint32_t CAT_FULL_SYMBOL = 0x0040;
inline constexpr uint32_t CAT_HALF_DIGIT = 0x0080;
inline constexpr uint32_t CAT_HALF_UPPER = 0x0100;
inline constexpr uint32_t CAT_HALF_LOWER = 0x0200;
inline constexpr uint32_t CAT_HALF_KATAKANA = 0x0400;
inline constexpr uint32_t CAT_HALF_HIRAGANA = 0x0800;
inline constexpr uint32_t CAT_HALF_SYMBOL = 0x1000;

// One row of a width table: the half-width code and its full-width twin.
struct WidthPair {
    uint16_t half;
    uint16_t full;
};

// A width-table row with the shape class of its letter or kana: where the
// character reaches in the line (the baseline checks read it; 255: none).
struct ShapedWidthPair {
    uint16_t half;
    uint16_t full;
    uint8_t shape;
};
extern const ShapedWidthPair width_pairs_upper[26];
extern const ShapedWidthPair width_pairs_lower[26];
extern const ShapedWidthPair width_pairs_kana[83];

// Single lookups (no mask); 0 when the code is not in the table.
uint16_t checkchar_half_symbol_to_full(uint16_t code);
uint16_t checkchar_half_digit_to_full(uint16_t code);
uint16_t checkchar_half_upper_to_full(uint16_t code);
uint16_t checkchar_half_lower_to_full(uint16_t code);
uint16_t checkchar_half_kana_to_full(uint16_t code);
uint16_t checkchar_full_symbol_to_half(uint16_t code);
uint16_t checkchar_full_digit_to_half(uint16_t code);
uint16_t checkchar_full_upper_to_half(uint16_t code);
uint16_t checkchar_full_lower_to_half(uint16_t code);
uint16_t checkchar_full_kana_to_half(uint16_t code);
// 1 when the code is one of the 26 two-byte half-width voiced katakana.
int checkchar_is_voiced_half_kana(uint16_t code);

// Mask operations (the category mask of the work record's thread state).
uint16_t checkchar_half_voice_mark_to_full(uint16_t code, const RecognitionWork* work);
uint16_t checkchar_widen_code(uint16_t code, const RecognitionWork* work);
uint16_t checkchar_code_allowed_ranges(uint32_t mask, uint16_t code);
uint16_t checkchar_filter_code(uint16_t code, const RecognitionWork* work);
uint16_t checkchar_to_half_width(uint16_t code, const RecognitionWork* work);
uint16_t checkchar_to_full_width(uint16_t code, const RecognitionWork* work);
// Sets the calling thread's counterpart mask: with mode 1 the other width of
// every requested category that has only one width requested, else 0.
// 0 when the thread has no state, else 1.
int checkchar_set_counterpart_mask(int mode);

// The greatest box height of a line (its character array in order); 0 for
// an empty line.
int checkchar_line_max_height(const TextLineNode* line);
// Removes repeated codes and 0xFFFE entries from a candidate list of n
// entries (n at most 70), up to its first code 0; the kept entries move to
// the front and the other slots become (0, 0xFFFF). Returns the number kept.
int checkchar_mark_unique_codes(CandidatePair* list, int n);
int checkchar_mark_unique_codes_line(CandidatePair* list, int n);
// 1 when the width and/or height ratio of box a to box b (x1, y1, x2, y2)
// is at most limit: kind 0 both, 1 width, 2 height; else 0.
int checkchar_box_relation(const int16_t* a, const int16_t* b, int kind, int unused, float limit);
// 1 for the break codes 10, 11, 12 and the special codes 0xFFFD-0xFFFF.
int is_break_or_special_code(uint16_t code);

// The code-page independent cores that the GBK forms share.
namespace checkchar_core {
uint32_t counterpart_bits(uint32_t requested);
int line_max_height(const TextLineNode* line);
int mark_unique_codes(CandidatePair* list, int n);
int box_relation(const int16_t* a, const int16_t* b, int kind, float limit);
}  // namespace checkchar_core
