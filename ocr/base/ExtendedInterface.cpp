#include "ocr/base/ExtendedInterface.h"

#include "ocr/GrayText/GrayTextStages.h"
#include "ocr/RecognizeDocument/DocumentFlowStages.h"
#include "ocr/kkcall/KeywordStages.h"
#include "ocr/logstructure/LogicalTree.h"

namespace {

// Which generation the record asks for: 1, 2, or 0 for none.
int Generation(const OcrExtendedParams* p) {
    if (!p) return 0;
    if (p->version == 1 && p->firstGeneration) return 1;
    if (p->version == 2 && p->secondGeneration) return 2;
    return 0;
}

constexpr uint32_t kNotOffered = 0x10000;

}  // namespace

OCR_EXPORT uint32_t yobl_ocr_init_ex(void* w0, void* w1, void* w2, void* w3, void* w4) {
    return gray_text_init(w0, w1, w2, w3, w4);
}

OCR_EXPORT uint32_t yobl_ocr_end_ex() {
    gray_text_release();
    return 0;
}

OCR_EXPORT uint32_t yobl_ocr_extended_recognize_logical_tree(void* doc, void* page, void* layout, void** trees,
                                                              int32_t* count, const OcrExtendedParams* params) {
    switch (Generation(params)) {
    case 1: return yobl_ocr_recognize_logical_tree(doc, page, layout, trees, count, params->firstGeneration);
    case 2: return recognize_logical_tree2(doc, page, layout, params, trees, count, 0, 0, 0);
    default: return 0;
    }
}

OCR_EXPORT uint32_t yobl_ocr_extended_partial_recognize_logical_tree(void* doc, void* page, void* layout, void* tree,
                                                                      const OcrExtendedParams* params) {
    switch (Generation(params)) {
    case 1: return kNotOffered;
    case 2: return partial_recognize_logical_tree2(doc, page, layout, params, tree, 0, 0, 0);
    default: return 0;
    }
}

OCR_EXPORT uint32_t yobl_ocr_extended_recognize_data_area(void* w0, void* w1, void* w2, void* w3, void* w4,
                                                           const OcrExtendedParams* params) {
    switch (Generation(params)) {
    case 1: return yobl_ocr_recognize_data_area(w0, w1, w2, w3, w4, params->firstGeneration);
    case 2: return recognize_data_area2(w0, w1, w2, w3, w4, params);
    default: return 0;
    }
}

OCR_EXPORT uint32_t yobl_ocr_extended_verify_data_area(void* w0, void* w1, void* w2, const OcrExtendedParams* params,
                                                        void* w4, void* w5, void* w6) {
    switch (Generation(params)) {
    case 1: return yobl_ocr_verify_data_area(w0, w1, w2, params->firstGeneration, w4, w5, w6);
    case 2: return verify_data_area2(w0, w1, w2, params->secondGeneration, w4, w5, w6);
    default: return 0;
    }
}

OCR_EXPORT uint32_t yobl_ocr_extended_extract_word_evaluate(void* w0, void* w1, void* w2,
                                                             const OcrExtendedParams* params, void* w4, void* w5) {
    switch (Generation(params)) {
    case 1: return yobl_ocr_extract_word_evaluate(w0, w1, w2, params->firstGeneration, w4, w5);
    case 2: return extract_word_evaluate2(w0, w1, w2, params->secondGeneration, w4, w5);
    default: return 0;
    }
}

OCR_EXPORT uint32_t yobl_ocr_extract_data(void* w0, void* w1, void* w2, void* w3, void* w4, void* w5, void* w6) {
    return extract_data_run(w0, w1, w2, w3, w4, w5, w6);
}
OCR_EXPORT uint32_t yobl_ocr_recog_extract_data(void* w0, void* w1, void* w2) { return recog_extract_data_run(w0, w1, w2); }
OCR_EXPORT uint32_t yobl_ocr_extract_item(void* w0, void* w1, void* w2, void* w3, void* w4, void* w5, void* w6) {
    return extract_item_run(w0, w1, w2, w3, w4, w5, w6);
}
OCR_EXPORT uint32_t yobl_ocr_recog_extract_item(void* w0, void* w1, void* w2) { return recog_extract_item_run(w0, w1, w2); }
