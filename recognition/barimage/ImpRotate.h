// CImpRotate: turns an image by any angle about its centre into a new image
// large enough to hold the whole turned source.
#pragma once

#include "platform/base/Types.h"
#include "recognition/barimage/BarimageApi.h"

class CImpImage;

class BARIMAGE_API CImpRotate {
public:
    // dst (which may be src) receives src turned by angle radians, clockwise
    // for a positive angle. Angles within 0.1 degree of whole quarter turns
    // take the exact quarter turn. Pixels outside the turned source follow
    // the fill mode: 0 nearest source pixel (white for 1-bit), 1 white,
    // 3 value (1-bit: black when nonzero), other black.
    static void Rotate(CImpImage& dst, CImpImage& src, double angle, LONG mode, LONG value);
};

namespace barimage {
// The 1-bit mask of the neighbourhood of strong grey-level edges (for a 1-bit
// image: of its boundary pixels), dilated by 2, that confines interpolation.
// Raises IMP_E_PARAM for another bit count than 1, 8 or 24.
BARIMAGE_API CImpImage RotateEdgeMask(const CImpImage& src);
}  // namespace barimage
