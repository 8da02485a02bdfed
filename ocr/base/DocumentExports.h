// The document-level exports: tagging, layout structure, keywords, logical
// structure and the release of a text evaluation. Each is a thin entry into
// its document flow and passes the flow's status on.
#pragma once

#include "ocr/base/OcrExport.h"

#include <cstdint>

struct DocumentStructure;
struct OcrTextEvaluation;

// Field tagging: mode, settings, field table, characters and their count.
OCR_EXPORT uint32_t yobl_ocr_tag(void* w0, void* w1, void* w2, void* w3, void* w4);
// Each timed as a profiler section named after the export, whose table is
// then written to "<export>_profile.csv".
OCR_EXPORT uint32_t yobl_ocr_recognize_layout_structure(const void* page, const void* options, DocumentStructure** doc);
OCR_EXPORT uint32_t yobl_ocr_recognize_layout_structure2(const void* page, const void* options,
                                                         DocumentStructure** doc);
OCR_EXPORT uint32_t yobl_ocr_extract_keyword(void* w0, void* w1, void* w2);
OCR_EXPORT uint32_t yobl_ext_ocr_extract_keyword(const void* page, const void* options, DocumentStructure** doc);
// Logical-structure tagging (mode, TagSettings, structure, address of the
// caller's TagSet pointer, a word not read), entered with a 0 flag after
// the second word. The tag set is released with the structure by
// yobl_ocr_free_document_structure.
OCR_EXPORT uint32_t yobl_ocr_recognize_logical_structure(void* w0, void* w1, void* w2, void* w3, void* w4);
// Releases the lines' buffers and the line array of yobl_ocr_eval_text: 0.
OCR_EXPORT uint32_t yobl_ocr_eval_text_end(OcrTextEvaluation* evaluation);
