// OR reduction of 1-bit images, the content rectangle of a 1-bit image and
// the grey colour-table test of bitmaps.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Types.h"
#include "recognition/barimage/BarimageApi.h"

class CImpImage;

class BARIMAGE_API CImpReduce {
public:
    // dst receives src shrunk by factor (2 .. 8): a pixel is black when any
    // pixel of its block is; the resolutions stay. Raises IMP_E_PARAM for a
    // source that is not 1-bit, a factor outside 2 .. 8 or a size outside
    // factor .. 32767; dst is unchanged then.
    static void ReduceOr(CImpImage& dst, CImpImage& src, LONG factor);
};

class BARIMAGE_API CImpImageUtility {
public:
    // The smallest rectangle holding every black pixel of a 1-bit image: 1,
    // or 0 with (width - 1, height - 1, 0, 0) when there is none.
    static int OutsideRect(CImpImage& src, RECT* rect);
};

// 1 when the colour table (blue, green, red, reserved entries; 1 .. 256 of
// them) lists only grey entries, else 0.
int ImpIsGreyColorTable(const unsigned char* entries, unsigned count);
