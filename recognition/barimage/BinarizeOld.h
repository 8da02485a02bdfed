// The window Niblack binarisation of 8-bit images: each candidate pixel is
// compared with the mean of its window, or, in a flat window, the mean with a
// fixed threshold. Failures raise CImpException.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Types.h"
#include "recognition/barimage/BarimageApi.h"

class CImpImage;

class BARIMAGE_API CImpBinarizeOld {
public:
    struct tag_NIBLACK {
        int32_t candidate_max;     // only pixels with grey < candidate_max can turn black
        int32_t sure_black_max;    // a candidate with grey <= this is black without a window test
        int32_t reserved1[3];      // not read
        int32_t mean_offset;       // with contrast: black when grey < window mean - mean_offset
        int32_t min_contrast;      // a window whose range exceeds this has contrast
        int32_t smooth_test;       // nonzero: the weighted 3 x 3 mean must be < candidate_max too
        int32_t black_noise_size;  // black specks at most this wide and high are removed (0: none)
        int32_t white_noise_size;  // white holes at most this wide and high are filled (0: none)
        int32_t flat_threshold;    // flat window: black when its mean < this; <= 0: the middle of the two bounds
        int32_t window_size;       // odd, at least 3
        int32_t options;           // 1 quadrant windows, 2 boundary peeling, 4 flat-region cleanup
        int32_t reserved2;         // not read
    };

    // The shared default record (208, 96, -, 10, 30, 1, 1, 1, 0, 11, 0).
    static const tag_NIBLACK* getDefNiblackParam();

    // Replaces an 8-bit image by the 1-bit binarisation of the rectangle
    // (null: the whole image); a 1-bit image is returned unchanged. Raises
    // IMP_E_PARAM for other depths, a refused rectangle or a window size
    // below 3 or even; the image is unchanged then.
    static void Niblack(CImpImage& image, const tag_NIBLACK* param, const RECT* rect);
};
