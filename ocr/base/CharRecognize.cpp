#include "ocr/base/CharRecognize.h"

#include "ocr/Lineexe/CharClassify.h"
#include "ocr/Lineexe/ClassifierCascade.h"
#include "ocr/Lineexe/LeastForms.h"
#include "ocr/base/ArgumentChecks.h"
#include "ocr/base/CharCategories.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/EngineState.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/CharConfidence.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kOptNoStageB = 0x10000000;
constexpr uint32_t kOptNoStageA = 0x20000000;
constexpr uint32_t kOptNoCheckcharMask = 0x80000000;

static_assert(sizeof(CandidatePair) == sizeof(OcrCandidate));

uint32_t Fold(uint32_t code, uint32_t category) { return merge_error_code(&code, category); }

bool CharRecognizeInList(uint16_t code, const uint16_t* list, uint32_t count) {
    for (uint32_t i = 0; list && i < count; ++i)
        if (list[i] == code) return true;
    return false;
}

// What one call holds; released on every path.
struct Call {
    RecognitionWork* work = nullptr;
    CandidatePair* candidates = nullptr;
    uint16_t* expanded = nullptr;
    AllowedClassBitmap* allowed = nullptr;
    CodeFilter* filter = nullptr;
    ~Call() {
        OCR_FREE(filter);
        free_allowed_class_bitmap(allowed);
        OCR_FREE(expanded);
        OCR_FREE(candidates);
        global_data_free_work(work);
    }
};

// The black extent of the region x1..x2, y1..y2 (inclusive) of a 1-bit page;
// false when the region holds no black pixel. Bytes are scanned whole, the
// region's edge bits masked.
bool BlackExtent(const uint8_t* pixels, int row_bytes, int x1, int y1, int x2, int y2, OcrBox* out) {
    const int b1 = x1 / 8, b2 = x2 / 8;
    const uint8_t first_mask = static_cast<uint8_t>(0xFF >> (x1 % 8));
    const uint8_t last_mask = static_cast<uint8_t>(0xFF << (7 - x2 % 8));
    auto masked = [&](const uint8_t* row, int b) {
        uint8_t v = row[b];
        if (b == b1) v &= first_mask;
        if (b == b2) v &= last_mask;
        return v;
    };
    int top = -1, bottom = -1, left = x2 + 1, right = -1;
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * row_bytes;
        int first = b1;
        while (first <= b2 && !masked(row, first)) ++first;
        if (first > b2) continue;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first * 8 + __builtin_clz(masked(row, first)) - 24);
        int last = b2;
        while (!masked(row, last)) --last;
        right = std::max(right, last * 8 + 7 - __builtin_ctz(masked(row, last)));
    }
    if (top < 0) return false;
    *out = {static_cast<uint16_t>(left), static_cast<uint16_t>(top), static_cast<uint16_t>(right),
            static_cast<uint16_t>(bottom)};
    return true;
}

// The classifier's filter from the allowed-class bitmap; null without memory.
CodeFilter* FilterOf(const AllowedClassBitmap* allowed) {
    auto* f = static_cast<CodeFilter*>(OCR_MALLOC(sizeof(CodeFilter)));
    if (!f) return nullptr;
    std::memcpy(f->allowed, allowed->code_allowed, sizeof(f->allowed));
    f->category_bits = allowed->bits;
    return f;
}

}  // namespace

uint32_t ocr_char_recognize(const CharDriverArgs& a) {
    Call call;
    // 1-2. The work record, then the arguments.
    call.work = global_data_create_work();
    if (!call.work) return kOcrStatusNoMemory;
    GlobalData* g = call.work->global;
    g->twin_categories = 0;
    const bool has_list = a.list && a.list_count;
    if (const uint32_t code = check_char_args(a.image, a.category, a.char_box, a.request, a.list, a.list_count))
        return Fold(code, kOcrCatArgs);

    // 3. Stages, the dictionary parts they need, the working words.
    const uint32_t category = a.category;
    g->stage_a_on = (category & kOptNoStageA) ? 0 : 1;
    g->stage_b_on = (category & kOptNoStageB) ? 0 : 1;
    g->stages_off = !g->stage_a_on && !g->stage_b_on;
    const DictionarySet& dict = engine_dictionary_set();
    const bool has_chars = dict.code_list && dict.code_count > 0;
    if ((g->stage_a_on && (!has_chars || !dict.reduction_loaded)) || (g->stage_b_on && !dict.reduction_loaded))
        return kOcrCatArgs | kOcrDictionaryMissing;
    g->dictionary_flags = static_cast<int16_t>(category >> 16);
    g->category_word = category & 0x8FFFF;
    const uint8_t mode = a.mode & 0xFF;
    g->text_mode = mode == 2 ? 0 : mode;
    const bool checkchar = (code_page_bits & kCodePageShiftJis) && !(category & kOptNoCheckcharMask);
    if (checkchar) {
        g->second_category_word = g->category_word;
        checkchar_set_category_mask(1);
    }

    // 4. The character box: the caller's, else the region's black extent.
    const int x1 = a.image.region_start & 0xFFFF, y1 = a.image.region_start >> 16;
    const int x2 = a.image.region_end & 0xFFFF, y2 = a.image.region_end >> 16;
    const int row_bytes = static_cast<int16_t>(a.image.resolution_rowbytes >> 16);
    OcrBox box{};
    if (a.char_box) box = *a.char_box;
    else if (!BlackExtent(a.image.pixels, row_bytes, x1, y1, x2, y2, &box)) box = {};

    // 5. The candidate buffer and the classifier's direction.
    call.candidates = static_cast<CandidatePair*>(OCR_CALLOC(kCharCandidateCapacity, sizeof(CandidatePair)));
    if (!call.candidates) return kOcrStatusNoMemory;
    const int direction = mode == 1 ? 2 : 1;
    if (checkchar) g->category_word |= g->twin_categories;

    // 6. The allowed codes.
    int expanded_count = 0;
    if (a.language) {
        if (!expand_code_list(has_list ? static_cast<int>(a.list_count) : 0, a.list, &call.expanded, &expanded_count))
            return kOcrStatusNoMemory;
    }
    const uint16_t* allowed_list = a.language ? call.expanded : a.list;
    const uint32_t allowed_count = a.language ? static_cast<uint32_t>(expanded_count) : (has_list ? a.list_count : 0);
    if (allowed_list && allowed_count) {
        call.allowed = build_allowed_class_bitmap(allowed_list, allowed_count, dict.code_list, dict.code_count, g);
        if (!call.allowed) return kOcrStatusNoMemory;
        call.filter = FilterOf(call.allowed);
        if (!call.filter) return kOcrStatusNoMemory;
    }

    // 7. Classify. The buffer holds 70 pairs: a larger count is served with 70.
    const int wanted = std::clamp<int>(a.request->count, 0, kCharCandidateCapacity);
    const int height = a.char_box ? box.y2 - box.y1 + 1 : y2 - y1 + 1;
    const int16_t char_box[4] = {static_cast<int16_t>(box.x1), static_cast<int16_t>(box.y1),
                                 static_cast<int16_t>(box.x2), static_cast<int16_t>(box.y2)};
    const int16_t region_box[4] = {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                                   static_cast<int16_t>(y2)};
    int32_t status = 0;
    int32_t method = direction;
    const int image_width = row_bytes * 8;
    classify_char_box(char_box, call.candidates, direction, a.image.pixels,
                      static_cast<uint16_t>(std::min(image_width, 0xFFFF)), wanted, height, height, &status,
                      call.filter, 0, &method, a.matching, call.work);
    OCR_FREE(call.filter);
    call.filter = nullptr;
    free_allowed_class_bitmap(call.allowed);
    call.allowed = nullptr;
    if (status) return Fold(static_cast<uint32_t>(status), kOcrCatRecognition);

    // 8. Comma and hyphen forms the list asks for.
    auto* pairs = reinterpret_cast<OcrCandidate*>(call.candidates);
    substitute_punctuation(call.expanded, static_cast<uint32_t>(expanded_count), pairs, kCharCandidateCapacity);
    OCR_FREE(call.expanded);
    call.expanded = nullptr;

    // 9. Post-check, then the language flag's list rule.
    int delivered = wanted;
    if (checkchar) {
        call.work->prev_code = 0xFFFF;
        call.work->prev_code_saved = 0xFFFF;
        call.work->prev_dist = 0;
        if (!has_list || a.language)
            checkchar2_fix_candidates(char_box, region_box, call.candidates, 1, wanted, y2 - y1 + 1, a.image.pixels,
                                      image_width, call.work);
        const uint16_t first = pairs[0].code;
        if (has_list && a.language && delivered >= 1 && first != kOcrCodeRejectAll && first != kOcrCodeReject &&
            !CharRecognizeInList(first, a.list, a.list_count)) {
            // The post-check may have left the dropped code a second time
            // further down (its width twin mapped back); it goes too.
            int kept = 0;
            for (int i = 0; i < kCharCandidateCapacity; ++i)
                if (pairs[i].code != first) pairs[kept++] = pairs[i];
            for (int i = kept; i < kCharCandidateCapacity; ++i) pairs[i] = {0, 0};
            // Nothing left when the repeats were all the delivered candidates.
            if (--delivered == 0 || pairs[0].code == 0) {
                pairs[0] = {kOcrCodeRejectAll, 10000};
                delivered = 1;
            }
        }
    }

    // 10. Repeated codes marked, then the caller's record.
    checkchar_mark_unique_codes_line(pairs, kCharCandidateCapacity);
    OcrCharRequest& r = *a.request;
    delivered = std::min(delivered, kCharCandidateCapacity);
    for (int i = 0; r.candidates && i < delivered; ++i)
        r.candidates[i] = {private_to_sjis_symbol(pairs[i].code), pairs[i].distance};
    r.count = static_cast<int16_t>(r.candidates ? delivered : 0);
    r.confidence = static_cast<int32_t>(char_confidence_from_distance(reinterpret_cast<const uint16_t*>(pairs)) * 1000);
    r.char_box = box;
    r.region = {static_cast<uint16_t>(x1), static_cast<uint16_t>(y1), static_cast<uint16_t>(x2),
                static_cast<uint16_t>(y2)};

    // 11. Candidates the categories and the list do not allow.
    if (r.candidates && r.count > 0) {
        // The caller's word: the width counterparts the classifier was
        // allowed to consider are not delivered.
        filter_candidates(r.candidates, r.count, category, a.list, has_list ? a.list_count : 0);
    }
    return 0;
}

namespace {

CharDriverArgs Args(const OcrBitImage& image, uint32_t mode, uint32_t category, const OcrBox* box,
                    OcrCharRequest* request, const uint16_t* list, uint32_t list_count, int language,
                    MatchingInfo* matching) {
    return CharDriverArgs{image, mode, category, box, request, list, list_count, language, matching};
}

// Runs the driver and puts the thread's recognition settings back, whatever
// it answered.
uint32_t KeepingSettings(const CharDriverArgs& args) {
    GlobalData* g = global_data_get();
    if (!g) return kOcrStatusNoMemory;
    const int16_t flags = g->dictionary_flags;
    const uint8_t text_mode = g->text_mode;
    const uint32_t category_word = g->category_word;
    const uint32_t stage_a = g->stage_a_on, stage_b = g->stage_b_on, stages_off = g->stages_off;
    const uint32_t twin = g->twin_categories, second = g->second_category_word;
    const uint32_t r = ocr_char_recognize(args);
    g->dictionary_flags = flags;
    g->text_mode = text_mode;
    g->category_word = category_word;
    g->stage_a_on = stage_a;
    g->stage_b_on = stage_b;
    g->stages_off = stages_off;
    g->twin_categories = twin;
    g->second_category_word = second;
    return r;
}

}  // namespace

uint32_t ocr_char_recognize_keeping(const CharDriverArgs& args) { return KeepingSettings(args); }

OCR_EXPORT uint32_t yobl_ocr_char(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t, uint32_t,
                                  const OcrBox* char_box, OcrCharRequest* request) {
    return ocr_char_recognize(Args(image, mode, category, char_box, request, nullptr, 0, 0, nullptr));
}

OCR_EXPORT uint32_t yobl_ocr_char3(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t, uint32_t,
                                   const OcrBox* char_box, OcrCharRequest* request, const uint16_t* list,
                                   uint32_t list_count) {
    return ocr_char_recognize(Args(image, mode, category, char_box, request, list, list_count, 0, nullptr));
}

OCR_EXPORT uint32_t yobl_ocr_char4(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t, uint32_t,
                                   const OcrBox* char_box, OcrCharRequest* request, const uint16_t* list,
                                   uint32_t list_count) {
    return ocr_char_recognize(Args(image, mode, category, char_box, request, list, list_count, 1, nullptr));
}

OCR_EXPORT uint32_t yobl_ocr_char_with_matching_info(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t,
                                                     uint32_t, const OcrBox* char_box, OcrCharRequest* request,
                                                     const uint16_t* list, uint32_t list_count,
                                                     MatchingInfo* matching) {
    return ocr_char_recognize(Args(image, mode, category, char_box, request, list, list_count, 0, matching));
}

OCR_EXPORT uint32_t yobl_ocr_char3_1(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t, uint32_t,
                                     const OcrBox* char_box, OcrCharRequest* request, const uint16_t* list,
                                     uint32_t list_count) {
    return KeepingSettings(Args(image, mode, category, char_box, request, list, list_count, 0, nullptr));
}

OCR_EXPORT uint32_t yobl_ocr_char_1(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t, uint32_t,
                                    const OcrBox* char_box, OcrCharRequest* request) {
    return KeepingSettings(Args(image, mode, category, char_box, request, nullptr, 0, 0, nullptr));
}
