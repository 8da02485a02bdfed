// Content deskew: the page is binarised with an automatic (Otsu) threshold,
// the skew of its printed content measured, and the whole page turned by
// that angle into an output window of the paper size.
#pragma once

#include "plugins/OnxipDeskewCropping/advanced/AdvancedTypes.h"
#include "plugins/OnxipDeskewCropping/bitmap/TextSkew.h"

#include <cstdint>

namespace advanced {

// The skew measurement the deskew uses (DetectContentSkew in the plug-in).
using SkewDetector = int32_t (*)(const onxdc::BinaryImage& image, int32_t dpi, double* angle);

// Turns an 8- or 24-bit page by the skew of its content into the output
// (outWidth x outHeight at offsetX, offsetY; white first with fillWhite 1),
// which the parameters' call-back allocates. 0, 34 (no memory, or the
// measurement failed), 54 (rotation failed) or the call-back's code.
int32_t ContentDeskew(const OnxipImageInfo& input, OnxipImageInfo* output, const AdvancedCropParam& param);
// The same with a given measurement.
int32_t ContentDeskewWith(SkewDetector detect, const OnxipImageInfo& input, OnxipImageInfo* output,
                          const AdvancedCropParam& param);

// The 1-bit image of an 8- or 24-bit page (pipeline memory, rows padded to
// 32 bits): 0, or 34 with nothing left allocated.
int32_t MakeBinaryImage(const OnxipImageInfo& input, onxdc::BinaryImage* out);
// The grey copy of a 24-bit image (stride = width): 0 or 34.
int32_t ToGrey(OnxipImageInfo* grey, const OnxipImageInfo& colour);
// The Otsu threshold of an 8-bit image.
int32_t OtsuThreshold(const OnxipImageInfo& grey);
// Fills the 1-bit image: 1 where the grey value is below the threshold.
void Binarise(const OnxipImageInfo& grey, int32_t threshold, onxdc::BinaryImage* out);

}  // namespace advanced
