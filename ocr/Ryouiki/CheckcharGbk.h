// The GBK forms of the character-category filters, which the Shift_JIS
// forms hand over to when the engine runs with the GBK code page.
//
// The GBK width pairs are the printable ASCII codes and their full-width
// forms (0xA3A1-0xA3FE, with ＄ 0xA1E7 and ～ 0xA1AB for $ and ~). GBK
// has no half-width kana, so digits, letters and symbols are the only
// categories with two widths. The counterpart mask, the line height, the
// duplicate removal and the box test work as their Shift_JIS forms do.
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
// The single lookups behind them: 0 when the code has no twin.
uint16_t checkchar_half_to_full_gbk(uint16_t code);
uint16_t checkchar_full_to_half_gbk(uint16_t code);
int checkchar_line_max_height_gbk(const TextLineNode* line);
int checkchar_mark_unique_codes_gbk(CandidatePair* list, int n);
int checkchar_box_relation_gbk(const int16_t* a, const int16_t* b, int kind, int unused, float limit);
