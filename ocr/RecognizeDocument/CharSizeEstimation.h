// Character-size estimation: one region recognised as a single text block
// only to measure its character sizes.
#pragma once

#include "ocr/base/OcrExport.h"

#include <cstdint>

struct DocumentInput;
struct DocumentOptions;
struct DocumentStructure;

// A new structure in *out whose root node holds one text block over the
// input's region, recognised (characters, lines and sizes set); the
// structure's own block list stays empty. Returns the recognition's result
// (the structure is handed back also when it fails), 1 with *out null when
// the structure cannot be made, 0x20002 for a missing record and 0x20000
// plus the image check's code (8, 9) for an image that cannot be read.
OCR_EXPORT uint32_t yobl_ocr_charsize_estimation(const DocumentInput* input, const DocumentOptions* options,
                                                 DocumentStructure** out);
