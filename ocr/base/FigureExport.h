// Recognition of the text inside a figure region: the figure's text part is
// cut out as an image of its own and read with the text export.
#pragma once

#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/OcrStatus.h"

#include <cstdint>

// Leaves the figure's characters (page coordinates) as the thread's text
// result. 0 (also with no result when the figure holds too little text);
// 0x10001 without thread state; the text check's codes folded with 0x20000;
// 0x20003 for a region not elongated enough (long side below 2.2 times the
// short one, unless skip_shape is set) or when the text part cannot be cut
// out; otherwise the text export's status.
OCR_EXPORT uint32_t yobl_ocr_figure(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t language,
                                    OcrProgressFn callback, OcrTextCounts* counts, int32_t skip_shape);
// The same for the stages (EngineDrivers).
uint32_t figure_text_recognize(OcrBitImage image, uint32_t mode, uint32_t category, uint32_t language,
                                    OcrProgressFn callback, OcrTextCounts* counts, int32_t skip_shape);
