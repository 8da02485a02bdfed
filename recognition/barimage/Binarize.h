// Global and extended Niblack binarisation of grey and colour images into
// 1-bit images. Each function builds its result apart and hands it to dst
// last, so dst may be the source or empty and is untouched when a call fails.
// Failures raise CImpException.
#pragma once

#include "platform/base/Types.h"
#include "recognition/barimage/BarimageApi.h"

class CImpImage;

namespace CImpBinarize {

struct BinarizeOtsuParam {
    int32_t dark_levels;      // levels 0 .. dark_levels - 1 are left out of the histograms
    int32_t empty_threshold;  // threshold of a channel whose histogram is then empty
    int32_t min_threshold;    // lower bound of every channel threshold
    int32_t max_threshold;    // upper bound, applied after the lower one
    int32_t slice_type;       // how a 24-bit source is sliced (BinarizeSlice types)
};

struct BinarizeExtNiblackParam {
    int32_t edge_strength;  // edge when gx^2 + gy^2 > edge_strength^2; >= 1024 without a mask: plain Otsu
    int32_t edge_grey_min;  // an edge pixel's grey must exceed this
    int32_t edge_grey_max;  // and lie below this
    float niblack_k;        // factor on the local standard deviation
    int32_t niblack_radius; // half size of the local window
    BinarizeOtsuParam otsu_param;
};

// The shared default records (0, 80, 32, 204, 1 and 120, 8, 248, -0.1, 5).
BARIMAGE_API const BinarizeOtsuParam* BinarizeOtsuDefaultParam();
BARIMAGE_API const BinarizeExtNiblackParam* BinarizeExtNiblackDefaultParam();

// dst becomes src sliced by fixed thresholds (red, green, blue; an 8-bit
// source uses the first): black where grey <= threshold; for 24-bit sources
// type 0 slices the luminance, 1 any channel, 2 all channels. A 1-bit source
// is copied. Raises IMP_E_PARAM for a source without pixels or another type.
BARIMAGE_API void BinarizeSlice(CImpImage& dst, const CImpImage& src, LONG threshold, LONG type);
BARIMAGE_API void BinarizeSlice(CImpImage& dst, const CImpImage& src, const LONG* thresholds, LONG type);

// dst becomes src sliced by per-channel Otsu thresholds, moved toward the
// light (shift > 0) or dark (shift < 0) class mean and bounded; out (may be
// null) receives the three thresholds. A null param means the default.
BARIMAGE_API void BinarizeOtsu(CImpImage& dst, const CImpImage& src, const BinarizeOtsuParam* param, LONG* out);
BARIMAGE_API void BinarizeShiftOtsu(CImpImage& dst, const CImpImage& src, const BinarizeOtsuParam* param,
                                    double shift, LONG* out);

// The global Otsu result away from grey-level edges, a local Niblack
// threshold near them: with an edge mask built from src, or the caller's
// 1-bit mask of src's size.
BARIMAGE_API void BinarizeExtNiblack(CImpImage& dst, const CImpImage& src, const BinarizeExtNiblackParam* param);
BARIMAGE_API void BinarizeExtNiblack(CImpImage& dst, const CImpImage& src, const CImpImage& mask,
                                     const BinarizeExtNiblackParam* param);

}  // namespace CImpBinarize
