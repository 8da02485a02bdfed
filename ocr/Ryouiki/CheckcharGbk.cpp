/*
 * Connects the GBK entry points to the shared checkchar_core routines, with the counterpart mask
 * kept in the engine's global data.
 */
#include "ocr/Ryouiki/CheckcharGbk.h"

#include "ocr/Lineexe/Checkchar.h"
#include "ocr/base/GlobalData.h"

// Any mode other than 1 clears the mask instead of leaving the old one. Returns 0 when there is no
// global data, else 1.
int checkchar_set_counterpart_mask_gbk(int mode) {
    GlobalData* g = global_data_get();
    if (!g) return 0;
    g->twin_categories = mode == 1 ? checkchar_core::counterpart_bits(g->second_category_word) : 0;
    return 1;
}

uint16_t checkchar_widen_code_gbk(uint16_t, const RecognitionWork*) { return 0; }
uint16_t checkchar_filter_code_gbk(uint16_t, const RecognitionWork*) { return 0; }
int checkchar_line_max_height_gbk(const TextLineNode* line) { return checkchar_core::line_max_height(line); }
int checkchar_mark_unique_codes_gbk(CandidatePair* list, int n) { return checkchar_core::mark_unique_codes(list, n); }
int checkchar_box_relation_gbk(const int16_t* a, const int16_t* b, int kind, int, float limit) {
    return checkchar_core::box_relation(a, b, kind, limit);
}
