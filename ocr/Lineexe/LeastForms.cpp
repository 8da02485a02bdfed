/*
 * Marks repeated codes within one candidate list and passes a line direction on to the counterpart
 * mask.
 */
#include "ocr/Lineexe/LeastForms.h"

#include "ocr/Lineexe/Checkchar.h"
#include "platform/base/Bitmap.h"

void checkchar_set_category_mask(int direction) { checkchar_set_counterpart_mask(direction); }

void checkchar_mark_unique_codes_line(OcrCandidate* candidates, int count) {
    for (int i = 0; i < count; ++i) {
        if (candidates[i].code == 0 || candidates[i].code == 0xFFFE) continue;
        // The first occurrence keeps its code: 5, 7, 5, 5 becomes 5, 7, 0xFFFE, 0xFFFE.
        for (int j = i + 1; j < count; ++j)
            if (candidates[j].code == candidates[i].code) candidates[j].code = 0xFFFE;
    }
}


