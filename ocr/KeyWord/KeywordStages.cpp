#include "ocr/KeyWord/KeywordStages.h"

#include "ocr/KeyWord/LsKeywordRecords.h"
#include "ocr/base/DocumentRecords.h"
#include "ocr/base/TrackedAlloc.h"

uint32_t extract_keyword_run(void*, void*, void*) { return kKeywordStageNotSupported; }
uint32_t ext_extract_keyword_run(const void*, const void*, DocumentStructure** doc) {
    if (doc) *doc = nullptr;
    return kKeywordStageNotSupported;
}
OCR_EXPORT uint32_t yobl_ocr_verify_data_area(void*, void*, void*, void*, void*, void*, void*) {
    return kKeywordStageNotSupported;
}
uint32_t verify_data_area2(void*, void*, void*, void*, void*, void*, void*) { return kKeywordStageNotSupported; }
OCR_EXPORT uint32_t yobl_ocr_extract_word_evaluate(void*, void*, void*, void*, void*, void*) {
    return kKeywordStageNotSupported;
}
uint32_t extract_word_evaluate2(void*, void*, void*, void*, void*, void*) { return kKeywordStageNotSupported; }
uint32_t extract_data_run(void*, void*, void*, void*, void*, void*, void*) { return kKeywordStageNotSupported; }
uint32_t recog_extract_data_run(void*, void*, void*) { return kKeywordStageNotSupported; }
uint32_t extract_item_run(void*, void*, void*, void*, void*, void*, void*) { return kKeywordStageNotSupported; }
uint32_t recog_extract_item_run(void*, void*, void*) { return kKeywordStageNotSupported; }

uint32_t ext_make_result(const DocPageImage*, void*, DocumentStructure**, void*, int32_t, int32_t) {
    return kKeywordStageNotSupported;
}
uint32_t extract_word_run(int32_t, uint32_t, uint32_t, const uint8_t*, uint16_t, DocumentStructure*, LsKeywordSet*,
                          int32_t, uint32_t) {
    return kKeywordStageNotSupported;
}

namespace {

bool HitUses(const LsKeywordSet* sets, int32_t count, const DocChar* c) {
    auto in = [c](const LsExtract* e, int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            for (int32_t k = 0; k < e[i].num; ++k)
                if (e[i].chars && e[i].chars[k] == c) return true;
        return false;
    };
    for (int32_t s = 0; s < count; ++s) {
        for (int32_t w = 0; w < sets[s].item_count; ++w)
            if (in(sets[s].items[w].extracts, sets[s].items[w].extract_count)) return true;
        for (int32_t w = 0; w < sets[s].data_count; ++w)
            if (in(sets[s].data[w].extracts, sets[s].data[w].extract_count)) return true;
    }
    return false;
}

}  // namespace

void ext_cut_chars(DocumentStructure* doc, LsKeywordSet* sets, int32_t count, uint32_t char_count) {
    if (!doc || !doc->chars || char_count >= doc->char_count) return;
    uint32_t kept = char_count;
    for (uint32_t i = char_count; i < doc->char_count; ++i) {
        DocChar* c = doc->chars[i];
        if (c && sets && HitUses(sets, count, c)) {
            doc->chars[kept++] = c;
        } else {
            OCR_FREE(c);
        }
    }
    for (uint32_t i = kept; i < doc->char_count; ++i) doc->chars[i] = nullptr;
    doc->char_count = kept;
}
