// The page conversions of the keyword flows: the reduced copy of a page
// prepared for recognition, the 1-bit copy of a bi-level page as a text
// image, the input area scaled into a text image, and the release of image
// records.
#pragma once

#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct DocumentImage;

// The first byte of p[0, n) that is not 0xFF (a channel of a white pixel)
// in *first and one past the last in *end; false when all are.
bool non_white_span(const uint8_t* p, int64_t n, int64_t* first, int64_t* end);

// A new copy of the DIB reduced by scale (nearest sampling, a colour page's
// strokes one pixel thick between the samples kept; a plain copy at scale
// 1), its rows stored from the top as the text-image conversion reads them;
// null out of memory or for a DIB it cannot read. Freed with OCR_FREE.
void* recognize_document_convert_dib(const void* dib, int scale);
// A 1-bit DIB of rows stored from the top (as the conversion above makes
// them) into the text image record (text black):
// 1, or 0 after freeing what it made.
int bitmap_to_text_image_record(const void* dib, int resolution, OcrBitImage* text);
// The input's area and exclusions, multiplied by scale, into the text image
// record: 1, or 0 after freeing what it made.
int scale_input_to_text_image(const DocumentImage& input, int scale, OcrBitImage* text);
// Frees the pixels and exclusions of up to two records and clears them.
void free_image_records(OcrBitImage* first, OcrBitImage* second);
