#include "ocr/Lineexe/ClassifierCascade.h"
#include "ocr/base/OcrExport.h"

// Export: releases the four lists of a classifier's matching info and zeroes
// the record; a null record is ignored.
OCR_EXPORT void yobl_ocr_free_mathcing_info(MatchingInfo* info) { matching_info_free(info); }
