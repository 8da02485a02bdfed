/*
 * Offers the extended exports: grey-image character recognition, and the logical-tree, data-area
 * and word-evaluation calls that exist in two generations. For the latter, the caller's parameter
 * record selects the generation, and the call is forwarded with the parameters that generation
 * expects. The grey entry builds a work object for each call, runs the recogniser on it and
 * completes the result. The extract exports at the end forward their words without consulting a
 * generation.
 */
#include "ocr/base/ExtendedInterface.h"

#include "ocr/GrayText/GrayClassify.h"
#include "ocr/GrayText/GrayTextStages.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/RecognizeDocument/DocumentFlowStages.h"
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/base/GlobalData.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"
#include "ocr/logstructure/LogicalTree.h"

#include <cstring>
#include <memory>

namespace {

// Which generation the record asks for: 1, 2, or 0 for none.
int Generation(const OcrExtendedParams* p) {
    // A version counts only when its own pointer is set: version 2 with just firstGeneration
    // filled gives 0. The cases below can therefore pass on the chosen pointer knowing it is not
    // null.
    if (!p) return 0;
    if (p->version == 1 && p->firstGeneration) return 1;
    if (p->version == 2 && p->secondGeneration) return 2;
    return 0;
}

// Returned when the first generation is asked for a partial tree, to keep that apart from the 0
// given when no generation is selected.
constexpr uint32_t kNotOffered = 0x10000;

// Lets unique_ptr hand the work back on every return path of the grey entry, including the early
// one for a failed window.
struct WorkRelease {
    void operator()(RecognitionWork* w) const { global_data_free_work(w); }
};

}  // namespace

OCR_EXPORT uint32_t yobl_ocr_init_ex(void* w0, void* w1, void* w2, void*, void*) {
    return gray_text_init(w0, w1, w2);
}

OCR_EXPORT uint32_t yobl_ocr_end_ex() {
    gray_text_release();
    return 0;
}

OCR_EXPORT uint32_t yobl_ocr_char_ex(const OcrCharImage* image, const OcrGrayCharRequest* request,
                                     OcrCharResult* result) {
    if (!image || !request || !request->gray || !result) return kOcrCatArgs | kOcrNullArgument;
    std::unique_ptr<RecognitionWork, WorkRelease> work(global_data_create_work());
    if (!work) return kOcrStatusNoMemory;
    call_set_range_JP(request->range_words[1]);
    OcrGrayImageRecord& gray = *request->gray;
    // Each packed corner holds one coordinate in its low half and the other in its high half:
    // 0x00140010 splits into 16 and 20.
    const OcrBox box{static_cast<uint16_t>(gray.box_start & 0xFFFF), static_cast<uint16_t>(gray.box_start >> 16),
                     static_cast<uint16_t>(gray.box_end & 0xFFFF), static_cast<uint16_t>(gray.box_end >> 16)};
    const MqdfParams* mqdf = work->dictionaries ? &work->dictionaries->mqdf : nullptr;
    // Without dictionaries the recogniser gets a null table and 0 here; otherwise the first four
    // bytes of the table are copied out as a float.
    float first_word = 0;
    if (mqdf) std::memcpy(&first_word, mqdf, sizeof first_word);
    int32_t status = 0;
    // Last coordinates are inclusive in the records and passed as exclusive ends, hence the + 1: a
    // box from 10 to 19 is passed as 10 and 20. The row width is given in pixels at one bit each,
    // so 16 bytes become 128.
    const uint32_t code = ocr_gray_text_recognize(
        image->pixels, static_cast<uint16_t>(image->row_bytes * 8), image->rows, image->x, image->y,
        image->last_x + 1, image->last_y + 1, &gray, request->scale, box.x1, box.y1, box.x2 + 1, box.y2 + 1, result, 10,
        &status, mqdf, first_word, work.get());
    // A window that cannot be cut is no recognition: nothing is written.
    if (code == kGrayWindowFailed) return code;
    // Reached for every code except the failed window, even if status reports an error. Both boxes
    // are the requested one and the confidence is a fixed 999, replacing whatever the recogniser
    // put in these fields.
    result->box = box;
    result->second_box = box;
    result->confidence = 999;
    // The caller gets the status the recogniser stored through its pointer; the returned code
    // serves only for the window test above.
    return static_cast<uint32_t>(status);
}

OCR_EXPORT uint32_t yobl_ocr_extended_recognize_logical_tree(void* doc, void* page, void* layout, void** trees,
                                                              int32_t* count, const OcrExtendedParams* params) {
    switch (Generation(params)) {
    case 1: return yobl_ocr_recognize_logical_tree(doc, page, layout, trees, count, params->firstGeneration);
    case 2: return recognize_logical_tree2(doc, page, layout, params, trees, count, nullptr, 0, 0);
    // With no generation selected nothing is called, so trees and count keep the caller's values
    // although the result is 0.
    default: return 0;
    }
}

OCR_EXPORT uint32_t yobl_ocr_extended_partial_recognize_logical_tree(void* doc, void* page, void* layout, void* tree,
                                                                      const OcrExtendedParams* params) {
    switch (Generation(params)) {
    case 1: return kNotOffered;
    case 2: return partial_recognize_logical_tree2(doc, page, layout, params, tree, nullptr, 0, 0);
    default: return 0;
    }
}

OCR_EXPORT uint32_t yobl_ocr_extended_recognize_data_area(void* w0, void* w1, void* w2, void* w3, void* w4,
                                                           const OcrExtendedParams* params) {
    switch (Generation(params)) {
    case 1: return yobl_ocr_recognize_data_area(w0, w1, w2, w3, w4, params->firstGeneration);
    // The second generation receives the whole parameter record here, as in the tree calls,
    // whereas the first gets only its own part.
    case 2: return recognize_data_area_run(w0, w1, w2, w3, w4, params);
    default: return 0;
    }
}

OCR_EXPORT uint32_t yobl_ocr_extended_verify_data_area(void* w0, void* w1, void* w2, const OcrExtendedParams* params,
                                                        void* w4, void* w5, void* w6) {
    switch (Generation(params)) {
    case 1: return yobl_ocr_verify_data_area(w0, w1, w2, params->firstGeneration, w4, w5, w6);
    // Unlike the data-area recognition above, this passes the secondGeneration pointer alone, so
    // the two forms must not be interchanged.
    case 2: return verify_data_area2(w0, w1, w2, params->secondGeneration, w4, w5, w6);
    default: return 0;
    }
}

OCR_EXPORT uint32_t yobl_ocr_extended_extract_word_evaluate(void* w0, void* w1, void* w2,
                                                             const OcrExtendedParams* params, void* w4, void* w5) {
    switch (Generation(params)) {
    case 1: return yobl_ocr_extract_word_evaluate(w0, w1, w2, params->firstGeneration, w4, w5);
    // Also takes the inner secondGeneration pointer, in the same argument position as the first
    // generation's.
    case 2: return extract_word_evaluate2(w0, w1, w2, params->secondGeneration, w4, w5);
    default: return 0;
    }
}

// These four take no OcrExtendedParams, so no version test stands before the call and the flow's
// status comes back unchanged.
OCR_EXPORT uint32_t yobl_ocr_extract_data(void* w0, void* w1, void* w2, void* w3, void* w4, void* w5, void* w6) {
    return extract_data_run(w0, w1, w2, w3, w4, w5, w6);
}
OCR_EXPORT uint32_t yobl_ocr_recog_extract_data(void* w0, void* w1, void* w2) { return recog_extract_data_run(w0, w1, w2); }
OCR_EXPORT uint32_t yobl_ocr_extract_item(void* w0, void* w1, void* w2, void* w3, void* w4, void* w5, void* w6) {
    return extract_item_run(w0, w1, w2, w3, w4, w5, w6);
}
OCR_EXPORT uint32_t yobl_ocr_recog_extract_item(void* w0, void* w1, void* w2) { return recog_extract_item_run(w0, w1, w2); }
