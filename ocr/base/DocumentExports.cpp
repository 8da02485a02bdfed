/*
 * Exposes the document-level operations as flat exports, each handing its arguments to one
 * internal routine. The two layout entries run theirs inside a profiler section, while the others
 * call straight through. The two release entries free what earlier calls allocated with the
 * tracked allocator and report 0, whatever they are given.
 */
#include "ocr/base/DocumentExports.h"

#include "ocr/Lineexe/EvalTextRecognize.h"
#include "ocr/RecognizeDocument/DocumentFlowStages.h"
#include "ocr/RecognizeDocument/TagFields.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/ResultSearch.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/KeyWord/KeywordExtract.h"
#include "ocr/KeyWord/KeywordStages.h"
#include "ocr/Meishi/MeishiMatch.h"

namespace {

// The status is held in a local so that the section can be closed before the table is written;
// writing first would leave this run's section still open in the CSV. A failing status takes the
// same path, so failed runs are timed and written too.
template <class Run>
uint32_t Profiled(const char* section, const char* csv, Run run) {
    profile_begin(section);
    const uint32_t status = run();
    profile_end(section);
    profile_write_csv(csv);
    return status;
}

}  // namespace

// The first and last words carry integers in pointer-sized slots. The cast through uintptr_t keeps
// their low 32 bits, and neither is ever dereferenced.
OCR_EXPORT uint32_t yobl_ocr_tag(void* w0, void* w1, void* w2, void* w3, void* w4) {
    // Mode, settings, field table, characters and their count.
    return tag_run(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w0)), static_cast<const TagSettings*>(w1),
                   static_cast<TagFieldTable*>(w2), static_cast<const OcrCharResult*>(w3),
                   static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w4)));
}

OCR_EXPORT uint32_t yobl_ocr_recognize_layout_structure(const void* page, const void* options, DocumentStructure** doc) {
    return Profiled("yobl_ocr_recognize_layout_structure", "yobl_ocr_recognize_layout_structure_profile.csv",
                    [&] { return recognize_layout_structure(page, options, doc); });
}

OCR_EXPORT uint32_t yobl_ocr_recognize_layout_structure2(const void* page, const void* options,
                                                         DocumentStructure** doc) {
    return Profiled("yobl_ocr_recognize_layout_structure2", "yobl_ocr_recognize_layout_structure2_profile.csv",
                    [&] { return recognize_layout_structure2(page, options, doc); });
}

OCR_EXPORT uint32_t yobl_ocr_extract_keyword(void* w0, void* w1, void* w2) { return extract_keyword_run(w0, w1, w2); }

OCR_EXPORT uint32_t yobl_ext_ocr_extract_keyword(const void* page, const void* options, DocumentStructure** doc) {
    return ext_extract_keyword_run(page, options, doc);
}

OCR_EXPORT uint32_t yobl_ocr_document_matching(const void* page, const void* options, DocumentStructure** document,
                                               MatchResult** result, int32_t* count) {
    return document_matching_run(page, options, document, result, count);
}

// Frees the block at result itself and follows no pointers inside it.
OCR_EXPORT uint32_t yobl_ocr_free_match_result(MatchResult* result) {
    OCR_FREE(result);
    return 0;
}

OCR_EXPORT uint32_t yobl_ocr_recognize_logical_structure(void* w0, void* w1, void* w2, void* w3, void* w4) {
    return recognize_logical_structure_run(w0, w1, 0, w2, w3, w4);
}

OCR_EXPORT uint32_t yobl_ocr_eval_text_end(OcrTextEvaluation* evaluation) {
    if (!evaluation) return 0;
    eval_text_free_details(evaluation);
    // The per-line details go first, since they are reached through the evaluation that holds this
    // array. The evaluation record itself is not freed; pointer and count are reset together so
    // that it describes an empty list.
    OCR_FREE(evaluation->lines);
    evaluation->lines = nullptr;
    evaluation->line_count = 0;
    return 0;
}
