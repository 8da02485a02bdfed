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

uint32_t dib_row_bytes(const void* dib) {
    if (!dib) return 0;
    const auto* h = static_cast<const plat::BITMAPINFOHEADER*>(dib);
    const uint32_t w = h->biWidth > 0 ? static_cast<uint32_t>(h->biWidth) : 0;
    uint32_t bytes;
    switch (h->biBitCount) {
        case 1: bytes = (w + 7) / 8; break;
        case 4: bytes = (w + 1) / 2; break;
        case 8: bytes = w; break;
        case 24: bytes = 3 * w; break;
        default: return 0;
    }
    return (bytes + 3) / 4 * 4;
}

uint32_t dib_palette_size(const void* dib) {
    if (!dib) return 0;
    const auto* h = static_cast<const plat::BITMAPINFOHEADER*>(dib);
    // Only palette depths have entries; colours used counts when set.
    switch (h->biBitCount) {
        case 1: return h->biClrUsed ? h->biClrUsed : 2;
        case 4: return h->biClrUsed ? h->biClrUsed : 16;
        case 8: return h->biClrUsed ? h->biClrUsed : 256;
        default: return 0;
    }
}

