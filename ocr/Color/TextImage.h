// Text images: the 1-bit image on which line segmentation and recognition
// work, made from a grey page at the scale chosen from its resolution. A
// text image of a w x h input at scale s is (w - 1) s + 1 wide and
// (h - 1) s + 1 high, rows of whole 32-bit words, most significant bit
// leftmost, a set bit text.
#pragma once

#include "ocr/base/OcrExport.h"
#include "ocr/base/OcrRecords.h"

#include <cstdint>

struct LabelRect;


// Row bytes of a text image of the given width.
inline int text_image_row_bytes(int text_width) { return ((text_width + 31) / 32) * 4; }

// Chooses the parameters for a resolution and tells the text image's size
// (0 for an empty image). Returns 0; 0x60002 when an output pointer is null
// and 0x60009 when the text image's width or buffer size does not fit in 32
// bits (so a caller never allocates less than the conversion writes); a
// refused call writes nothing.
OCR_EXPORT uint32_t yobl_ocr_ExtractTextPara(uint32_t resolution, uint32_t width, uint32_t height, TextImgPara* para,
                                             uint32_t* text_width, uint32_t* text_height, uint32_t* buffer_size);
// An 8-bit grey page (rows padded to 4 bytes, 0 black) into the text image
// (cleared first). 0, 0x60002 without pixels, 0x10001 when the nesting
// merge's buffer cannot be had, 0x60000 | a step's code otherwise.
OCR_EXPORT uint32_t yobl_ocr_GrayToTextImg(const uint8_t* grey, int32_t width, int32_t height, uint32_t flags,
                                           TextImgPara para, uint8_t* text);

// A device-independent bitmap (header, palette, then the rows apart; 1, 4,
// 8 or 24 bits a pixel) into the text image (cleared first). With flag 0x02
// the bitmap goes to grey and on as yobl_ocr_GrayToTextImg, whose code is
// returned; 0x60001 when the grey buffer cannot be had; 0x60008 for any
// other bit count. Without flag 0x02 the page is split into a lightness and
// two colour-difference planes and each region binarised on the plane that
// separates it best (0x60001 when the planes cannot be had).
OCR_EXPORT uint32_t yobl_ocr_BitmapToTextImg(const void* bitmap_info, const uint8_t* bits, uint32_t flags,
                                             TextImgPara para, uint8_t* text);

// The nesting merge the conversion uses (nest2d_merge_nested in the engine):
// the outer boxes of the count given are written into *out, an array of
// count entries the caller allocated; 0, or a code on failure.
using NestedMergeFn = int (*)(const LabelRect*, uint16_t, LabelRect**, uint16_t*);
// The body of yobl_ocr_GrayToTextImg with the nesting merge given.
uint32_t gray_to_text_image(const uint8_t* grey, int32_t width, int32_t height, uint32_t flags, const TextImgPara& para,
                            uint8_t* text, NestedMergeFn nest);
