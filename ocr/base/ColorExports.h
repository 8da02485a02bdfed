// The colour exports: the colour recognition flow, colour adding to a
// document structure, and colour comparison (the colour segmentation is in
// ColorSegmentExports.h).
#pragma once

#include "ocr/base/OcrExport.h"

#include <cstdint>

struct ColorRecognitionInput;
struct DocumentStructure;

// The options word whose low byte is the recognition mode (0, 1 or 4).
inline constexpr int kColorOptionModeWord = 2;
// The colour recognition flow after the engine's argument check for it
// (check_color_recognition_args) and its own (0x20008 for a page without
// resolution or with its region past the DIB, 0x2000E for a mode other than
// 0, 1 and 4 or a categories word of 0), each failure with a null document; a flow status below
// 0x10000 is folded with 0x20000.
OCR_EXPORT uint32_t yobl_ocr_segment_color_recognition(const ColorRecognitionInput* input, const uint32_t* options,
                                                       DocumentStructure** doc);
// The colour-adding flow's status, unchanged.
OCR_EXPORT uint32_t yobl_ocr_add_color(void* doc, const void* page, uint32_t word, void* out);
// The distance of two colours (three bytes B, G, R each) of the kind; NaN
// for a null colour.
OCR_EXPORT float yobl_ocr_get_color_distance(const uint8_t* a, const uint8_t* b, int32_t kind);
// 1 when the colours count as near for the kind, else 0 (also for a null colour).
OCR_EXPORT int32_t yobl_ocr_get_color_is_near(const uint8_t* a, const uint8_t* b, int32_t kind);
