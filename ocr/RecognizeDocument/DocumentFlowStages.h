// The document flows the engine's document exports enter: layout-structure
// recognition (first and second generation, DocumentFlow.cpp), colour
// adding (AddColor.cpp: input, options, a reserved word and the slot of the
// caller's structure), logical-structure tagging (LogicalStructure.cpp),
// colour recognition (SegmentColorRecognition.cpp) and data-area
// recognition (DataAreaRecognition.cpp).
#pragma once

#include "ocr/base/OcrExport.h"

#include <cstdint>

struct DocumentStructure;
struct OcrBitImage;

uint32_t recognize_layout_structure(const void* page, const void* options, DocumentStructure** doc);
uint32_t recognize_layout_structure2(const void* page, const void* options, DocumentStructure** doc);
// The second generation over a bi-level page image that replaces the
// binarisation; both line-height parameters are unset afterwards.
uint32_t recognize_layout_structure_given_image(const void* page, const void* options, const OcrBitImage* given,
                                                DocumentStructure** doc);
// The logical-structure tagging: mode, TagSettings, a flag (0 from the
// export; the cell tagging's colour flag), the structure, the address of the
// caller's TagSet pointer and a word that is not read. The status of
// recognize_logical_structure (LogicalStructure.h).
uint32_t recognize_logical_structure_run(void* w0, void* w1, uint32_t flag, void* w2, void* w3, void* w4);
uint32_t add_color_run(void* doc, const void* page, uint32_t word, void* out);
// The segment-colour recognition flow (SegmentColorRecognition.cpp): the
// page is the colour page record, the options a DocumentOptions record.
// 0 with the new structure in *doc, else an error with *doc null.
uint32_t segment_color_recognition_run(const void* page, const uint32_t* options, DocumentStructure** doc);
// The data-area recognition (input, options, structure, list of area sets,
// their count as a word, and the meta logical structure): first generation
// (an export of its own, plain sets) and second generation (grouped sets,
// the meta structure in the versioned parameter record). 0, or 1 when a
// recognised text cannot be copied.
OCR_EXPORT uint32_t yobl_ocr_recognize_data_area(void* w0, void* w1, void* w2, void* w3, void* w4, void* params);
uint32_t recognize_data_area_run(void* w0, void* w1, void* w2, void* w3, void* w4, const void* record);
