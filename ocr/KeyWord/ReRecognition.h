// Reading parts of the page again for data-area verification: an area and
// a single character box of the page's text-pattern record, optionally
// restricted to a character set, as character records; and the characters
// of an earlier result that lie inside a rectangle.
#pragma once

#include "ocr/base/DocumentRecords.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>

inline constexpr int kReRecognitionNoMemory = 0x10001;
// The option bits that select character categories; a given set replaces
// them.
inline constexpr uint32_t kReRecognitionCategoryBits = 0x8FFFF;

// Recognises the text inside rect of image (its region is put back) into a
// new array of exactly *count zeroed character records (ordinary characters
// only; freed record by record and then the array with OCR_FREE). A failed
// recognition gives success with no characters. 0, 0x10001, or the failure
// of the result transfer.
int vda_ocr_text3(OcrBitImage* image, const OcrBox* rect, const DocumentOptions* options, DocChar*** chars,
                  int32_t* count, const uint16_t* set, int32_t set_count);
// Recognises the one character in rect into *out (zeroed first). 0, 0x10001
// without memory for the candidates, or the recognition's own code.
int vda_ocr_char3(OcrBitImage* image, const OcrBox* rect, const DocumentOptions* options, DocChar* out,
                  const uint16_t* set, int32_t set_count);
// Copies of the characters whose centre (horizontal from the box, vertical
// from the outer box) lies in rect, ordered by their box's left edge. 0 or
// 0x10001 (nothing kept).
int vda_MakeChars2(const OcrBox* rect, DocChar* const* chars, int32_t count, DocChar*** out, int32_t* out_count);
// Releases an array of character records made above.
void vda_FreeChars(DocChar** chars, int32_t count);
