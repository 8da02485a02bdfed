// Grey and 1-bit conversions of the engine's interface: bitmap and packed
// colour to 8-bit grey (rows padded with zeros to (width + 3) & ~3), and a
// reduced grey image to a full-resolution 1-bit image by interpolated
// Niblack thresholds.
#pragma once

#include "ocr/base/OcrExport.h"

#include <cstdint>

// Binarisation parameters chosen from the resolution (24 bytes).
struct BinImgPara {
    double global_weight;
    int32_t scale;
    int32_t window;
    double local_weight;
};
static_assert(sizeof(BinImgPara) == 24);

// The lightness of each palette entry of a 1-, 4- or 8-bit bitmap (header,
// then the palette) in `table`; entries beyond the palette, and every entry
// of a 24-bit bitmap, are 255.
void bitmap_palette_lightness(const void* bitmap_info, uint8_t table[256]);
// One row of a 1-, 4-, 8- or 24-bit bitmap into `width` lightness bytes
// (palette bitmaps through the table of bitmap_palette_lightness).
void bitmap_row_lightness(const uint8_t* row, int depth, int width, const uint8_t table[256], uint8_t* out);

// A bitmap (header and palette, then separate rows padded to 4 bytes) of 1,
// 4, 8 or 24 bits into grey; other depths leave the buffer alone. Returns 0.
OCR_EXPORT uint32_t yobl_ocr_BitmapToGrayImg(const void* bitmap_info, const uint8_t* bits, uint8_t* grey);
// Packed B, G, R colour, (width + 3) & ~3 pixels a row, into grey. 0,
// 0x60002 for a null pointer, 0x6000E for a zero size.
OCR_EXPORT uint32_t yobl_ocr_ColorToGrayImg(const uint8_t* colour, int32_t width, int32_t height, uint8_t* grey);
// The record for a resolution and the output's size (0 for an empty image).
// Returns 0.
OCR_EXPORT uint32_t yobl_ocr_GrayToBinImgPara(uint32_t resolution, uint32_t width, uint32_t height, BinImgPara* para,
                                              uint32_t* out_width, uint32_t* out_height, uint32_t* out_size);
// 0; 0x60002 without grey or output; 0x6000E for a zero or invalid weight,
// scale or window, or an image without rows or columns; 0x60001 when memory
// runs out.
OCR_EXPORT uint32_t yobl_ocr_GrayToBinImg(const uint8_t* grey, int32_t width, int32_t height, double global_weight,
                                          int32_t scale, int32_t window, double local_weight, uint8_t* out);
// Bitmap to grey to 1-bit; 1 when the grey buffer cannot be had.
OCR_EXPORT uint32_t yobl_ocr_BitmapToBinImg(const void* bitmap_info, const uint8_t* bits, double global_weight,
                                            int32_t scale, int32_t window, double local_weight, uint8_t* out);

// trunc(mean + sd x weight) over stride x height bytes.
int global_niblack_threshold(const uint8_t* grey, int stride, int height, double weight);
// The 1-bit conversion: 0, 1 (memory), 2 (no output), 14 (window).
int gray_to_bin_interpolated(const uint8_t* grey, int width, int height, int global_threshold, int scale, int window,
                             double local_weight, uint8_t* out);
