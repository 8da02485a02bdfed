// Recognition of one image region's text through the engine's own text
// export, for the callers that compare several trial orientations, and the
// validity check of a bitmap header (the row and palette queries sit with
// the other header queries).
#pragma once

#include <cstdint>

#include "ocr/base/OcrRecords.h"

// Recognises the region (automatic direction, every category) and hands the
// characters over in the result set, which is cleared first; the caller
// frees its character array. 1 on success, 0 on any failure (no array).
int recog_execute_line(const OcrBitImage& region, OcrResultSet* result);

// True when the header is present, at least 40 bytes, uncompressed, of
// nonzero height and positive width.
bool dib_is_valid(const void* header);
