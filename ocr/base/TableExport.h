// The table export: a table region's cells extracted with the table code,
// the text of each cell recognised with the text export.
#pragma once

#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"

#include <cstdint>

// 0x10001 without thread state or memory for the page copy; the text
// export's argument check folded with 0x20000 (the mode's low 4 bits as the
// text mode); 0x20006 when the classifier part the category word asks for is
// not loaded; a failed table extraction folded with 0x50000. Exclusion boxes
// are erased in a copy of the page, never in the caller's. The table library
// and the cells' text recognition are not in this build, so a call that
// passes the checks ends with 0x5000E and no result.
// The thread's previous result is released in every case.
OCR_EXPORT uint32_t yobl_ocr_table(OcrBitImage image, uint32_t mode, uint32_t category, const uint16_t* list,
                                   OcrProgressFn callback, OcrTextCounts* counts);

// The page the table export works on. Without exclusion boxes it is the
// caller's, *copy null. With them it is a copy of the whole page in which
// the boxes lying inside the region are erased, with no exclusion list left;
// *copy holds the copy, which the caller releases with OCR_FREE. False (and
// *copy null) when the copy cannot be allocated.
bool table_working_page(const OcrBitImage& image, OcrBitImage* page, uint8_t** copy);
