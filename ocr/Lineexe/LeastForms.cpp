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

int split_off_ruled_lines_per_line(LabelRect**, uint16_t*, int, LabelRect** ruled, uint16_t* ruled_count, int,
                                   void*) {
    if (ruled) *ruled = nullptr;
    if (ruled_count) *ruled_count = 0;
    return kLeastFormCode;
}

int nest2d_merge_nested(const LabelRect*, uint16_t, LabelRect** out, uint16_t* out_count) {
    *out = nullptr;
    *out_count = 0;
    return kLeastFormCode;
}

int nest2d_merge_nested2(const LabelRect*, uint16_t, LabelRect** out, uint16_t* out_count, int, void*) {
    *out = nullptr;
    *out_count = 0;
    return kLeastFormCode;
}

int slant_prune_neighbour_links(BoxNeighbours*, const LabelRect*, uint16_t, int) { return kLeastFormCode; }

int detect_o_text_direction(const BoxNeighbours*, const LabelRect*, uint16_t, int, int* status) {
    if (status) *status = kLeastFormCode;
    return 0;
}

int detect_o_text_direction2(const BoxNeighbours*, const LabelRect*, uint16_t, int, int* status) {
    if (status) *status = kLeastFormCode;
    return 0;
}

int search_line_build_lines(const BoxNeighbours*, uint16_t, int, uint16_t** index_lists, int32_t* line_count) {
    *index_lists = nullptr;
    *line_count = 0;
    return kLeastFormCode;
}

int make_oneline(const LabelRect*, uint16_t, TextLineNode** lines, int) {
    *lines = nullptr;
    return kLeastFormCode;
}

int underline_detect_remove_text(TextLineNode*, int32_t, uint8_t*, int, int, int, OcrBox*, uint16_t*) {
    return kLeastFormCode;
}

int integ_small_strings(TextLineNode**, int32_t*, int, int, int) { return kLeastFormCode; }

int slant_estimate_angle(TextLineNode*, int32_t, int, int, int* status) {
    if (status) *status = kLeastFormCode;
    return 0;
}

int slant_shear_lines(TextLineNode*, int32_t, int, int, int) { return kLeastFormCode; }
int slant_shear_boxes(TextLineNode*, int32_t, int, int, int) { return kLeastFormCode; }

int kdrec2_recognize_lines(const LineRecogniserArgs& args) {
    if (args.status) *args.status = kLeastFormCode;
    return 0;
}

int eqpitch_single_char_lines(TextLineNode*) { return -1; }

int lcut_recognize_line(const OcrBitImage&, uint32_t, uint32_t, uint32_t, void*, TextLineNode*, int, const uint8_t*,
                        int, int, int, void*, void*, int*) {
    return 0;
}

namespace {
int Refuse(const LineRecogniserArgs& args) {
    if (args.status) *args.status = kLeastFormCode;
    return 0;
}
}  // namespace

void kdrec2_recognize_lines_ext(const LineRecogniserArgs& args) { Refuse(args); }
int kdrec2_recognize_lines_lang_path(const LineRecogniserArgs& args) { return Refuse(args); }
int eqpitch_recognize_line(const LineRecogniserArgs& args) {
    Refuse(args);
    return kLeastFormCode;
}
int eqpitch_recognize_line2(const LineRecogniserArgs& args) {
    Refuse(args);
    return kLeastFormCode;
}

int lcut_prepare_request(const OcrBitImage&, uint32_t, uint32_t, void*, const uint16_t*, uint32_t) {
    return kLeastFormCode;
}

int eval_text_recognize_lines(void*, TextLineNode*, int, int* status) {
    if (status) *status = kLeastFormCode;
    return kLeastFormCode;
}

int split_off_ruled_lines(LabelRect**, uint16_t*, int, LabelRect** ruled, uint16_t* ruled_count) {
    if (ruled) *ruled = nullptr;
    if (ruled_count) *ruled_count = 0;
    return kLeastFormCode;
}

int underline_detect_remove(TextLineNode*, int32_t, uint8_t*, int, int, int, int) { return kLeastFormCode; }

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
    if (h->biClrUsed) return h->biClrUsed;
    switch (h->biBitCount) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}
