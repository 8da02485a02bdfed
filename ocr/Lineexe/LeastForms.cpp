#include "ocr/Lineexe/LeastForms.h"

#include "ocr/Lineexe/Checkchar.h"
#include "platform/base/Bitmap.h"

uint16_t checkchar2_decide_code_gbk(const int16_t*, const int16_t*, const CandidatePair* list, int, int, int,
                                    const uint8_t*, int, RecognitionWork*) {
    return list[0].code;
}

uint16_t checkchar2_decide_path_code_gbk(const CharBoxNode&, const CandidatePair* list, int, int, int, const uint8_t*,
                                         int, RecognitionWork*) {
    return list[0].code;
}

void checkchar_set_category_mask(int direction) { checkchar_set_counterpart_mask(direction); }

void checkchar_mark_unique_codes_line(OcrCandidate* candidates, int count) {
    for (int i = 0; i < count; ++i) {
        if (candidates[i].code == 0 || candidates[i].code == 0xFFFE) continue;
        for (int j = i + 1; j < count; ++j)
            if (candidates[j].code == candidates[i].code) candidates[j].code = 0xFFFE;
    }
}

void checkchar2_fix_candidates_gbk(const int16_t*, const int16_t*, CandidatePair*, int, int, int, const uint8_t*, int,
                                   RecognitionWork*) {}
void checkchar2_fix_path_candidates_gbk(const CharBoxNode&, CandidatePair*, int, int, int, const uint8_t*, int,
                                        RecognitionWork*) {}


