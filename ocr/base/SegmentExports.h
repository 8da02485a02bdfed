// The block-level layout driver and the segmentation exports over it, the
// single-line text exports, the page layout export and the component
// extraction entries kept for the interface.
#pragma once

#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"

#include <cstdint>

struct ColorPageRecord;
struct DocumentStructure;
struct LayoutOptions;

// Segments the region into text regions (text_block 0) or text blocks
// (text_block 1) and leaves them as the thread's pending block result
// (boxes in page coordinates). 0; 0x10001; 0x2xxxx argument and labelling
// failures; 0x4xxxx segmentation failures; 0x40008 when no block is found
// (no pending result then).
uint32_t ocr_segment_blocks(OcrBitImage image, uint32_t mode, OcrTextCounts* counts, int text_block);

OCR_EXPORT uint32_t yobl_ocr_segment(OcrBitImage image, uint32_t mode, OcrTextCounts* counts);
OCR_EXPORT uint32_t yobl_ocr_textblock(OcrBitImage image, uint32_t mode, OcrTextCounts* counts);

// The characters of the region as one line: the text export's result with
// line ends and box-less spaces dropped, ordered by x1 (text mode 1: y1),
// the end record last. The caller's counts keep the text export's values.
OCR_EXPORT uint32_t yobl_ocr_line3(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t language,
                                   OcrProgressFn callback, OcrTextCounts* counts, const uint16_t* list,
                                   uint32_t list_count);
OCR_EXPORT uint32_t yobl_ocr_line(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t language,
                                  OcrProgressFn callback, OcrTextCounts* counts);

// The page layout analysis; the structure is released with
// yobl_ocr_free_document_structure.
OCR_EXPORT uint32_t yobl_ocr_layout_analysis(const ColorPageRecord* page, const LayoutOptions* options,
                                             DocumentStructure** result);

// Kept for the interface: they do nothing and answer 0.
OCR_EXPORT uint32_t yobl_ocr_extract_cc(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                                        uintptr_t, uintptr_t);
OCR_EXPORT uint32_t yobl_ocr_free_cc(uintptr_t, uintptr_t);
