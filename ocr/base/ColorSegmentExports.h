// The segmentation of a colour page into blocks: its text blocks divided
// into text areas by colour, or the regions of a full layout analysis. The
// blocks are left as the calling thread's result (yobl_ocr_result).
#pragma once

#include "ocr/base/OcrExport.h"

#include <cstdint>

struct DocumentImage;
struct OcrTextCounts;

// Binarises the 24-bit page, segments it at about 400 dpi and divides its
// text blocks into text areas; boxes in the page's own pixels, the count in
// the high half of the counts' third word (counts may be null). 0; 0x10001
// without thread state; 0x40008 for a page that is not a 24-bit,
// uncompressed DIB of nonzero size (or has no resolution); 0x40001 when the
// row copy cannot be had; 14 or 1 when the binarisation fails (0x20010
// without the binarisation library); 0x20001 when memory runs out later;
// otherwise the status of the page's segmentation (0x40008: no block).
OCR_EXPORT uint32_t yobl_ocr_segment_color(DocumentImage* page, uint32_t layoutMode, OcrTextCounts* counts);
// One block per region of the page's layout analysis (its status passed on
// when nonzero); 0x10001 without thread state, 0x20001 when the blocks
// cannot be had.
OCR_EXPORT uint32_t yobl_ocr_segment_color2(const DocumentImage* page, uint32_t word, OcrTextCounts* counts);
