// The GBK forms of the character-category filters, which the Shift_JIS
// forms hand over to when the engine runs with the GBK code page.
//
// This build knows no GBK width pairs: the width conversions answer 0 (no
// code is moved or rejected). The counterpart mask, the line height, the
// duplicate removal and the box test work as their Shift_JIS forms do.
#pragma once

#include <cstdint>

struct CandidatePair;
struct RecognitionWork;
struct TextLineNode;

int checkchar_set_counterpart_mask_gbk(int mode);
uint16_t checkchar_widen_code_gbk(uint16_t code, const RecognitionWork* work);
uint16_t checkchar_filter_code_gbk(uint16_t code, const RecognitionWork* work);
int checkchar_line_max_height_gbk(const TextLineNode* line);
int checkchar_mark_unique_codes_gbk(CandidatePair* list, int n);
int checkchar_box_relation_gbk(const int16_t* a, const int16_t* b, int kind, int unused, float limit);
