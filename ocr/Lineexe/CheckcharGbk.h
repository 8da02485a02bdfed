// The GBK forms of the character-category filters, which the Shift_JIS
// forms hand over to when the engine runs with the GBK code page.
//
// The GBK width pairs are the printable ASCII codes and their full-width
// forms (0xA3A1-0xA3FE, with ＄ 0xA1E7 and ～ 0xA1AB for $ and ~). GBK
// has no half-width kana, so digits, letters and symbols are the only
// categories with two widths. The counterpart mask works as its Shift_JIS
// form does.
#pragma once

#include <cstdint>

struct CandidatePair;
struct RecognitionWork;
struct TextLineNode;

int checkchar_set_counterpart_mask_gbk(int mode);
// A half-width code to its full-width twin when only the full width of its
// category is allowed; else 0.
uint16_t checkchar_widen_code_gbk(uint16_t code, const RecognitionWork* work);
// 0xFFFF for a full-width symbol without a half-width twin (rows 0xA1 and
// 0xA3) while only half-width symbols are allowed; the half-width twin of a
// full-width code where only the half width is allowed; else 0.
uint16_t checkchar_filter_code_gbk(uint16_t code, const RecognitionWork* work);
// The width decisions of the GBK context rules: for a narrow character,
// 0xFFFF for a full-width symbol without a half-width form while only
// half-width symbols are allowed, else the half-width twin when the half
// width of its category is allowed (whatever the full width); for a wide
// one, the full-width twin when the full width of its category is allowed.
// 0 when nothing applies.
uint16_t checkchar_to_half_width_gbk(uint16_t code, const RecognitionWork* work);
uint16_t checkchar_to_full_width_gbk(uint16_t code, const RecognitionWork* work);
// The single lookups behind them: 0 when the code has no twin.
uint16_t checkchar_half_to_full_gbk(uint16_t code);
uint16_t checkchar_full_to_half_gbk(uint16_t code);

// The line character checks under GBK.
// The largest character-box height of the line (a signed 16-bit maximum
// from 0); 0 for a line without boxes.
int16_t line_max_char_height_gbk(const TextLineNode* line);
// Drops repeated codes and 0xFFFE entries, stopping at the first code 0;
// the kept entries move to the front in order, the rest become {0, 3000}.
// Returns the number kept.
int checkchar_mark_unique_codes_gbk(CandidatePair* list, int n);
// Size ratios of box a to box b (x1, y1, x2, y2; 0 when b's side is 0):
// kind 0 both ratios at most limit, 1 the width ratio, 2 the height ratio;
// 1 or 0, and 0 for any other kind.
int checkchar_box_relation_gbk(const int16_t* a, const int16_t* b, int kind, int unused, float limit);
