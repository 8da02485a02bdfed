// Filling and clearing rectangles of an image.
#include <cstring>

#include "recognition/barimage/BitKernels.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

namespace {
// Writes one value over an inclusive rectangle, with a separate path for each bit count, after
// checkRect has turned the argument into the bounds used. The value is taken literally, with no
// special meaning for -1. Clear is Fill with the white of the bit count.
constexpr const char* kImageFillUnit = "imp_image_clear";
}  // namespace

CImpImage& CImpImage::Fill(const RECT* rect, LONG value) {
    if (!data) ImpRaise(IMP_E_PARAM, 40, kImageFillUnit);
    RECT r;
    if (const LONG status = checkRect(this, rect, &r)) ImpRaise(static_cast<DWORD>(status), 45, kImageFillUnit);
    StandAlone(this);
    const bool whole = r.left == 0 && r.top == 0 && r.right == xsize - 1 && r.bottom == ysize - 1;
    const size_t width = static_cast<size_t>(r.right - r.left + 1);
    if (bitcnt == 8) {
        // Only the low byte counts at 8 bits: 300 is stored as 44.
        for (LONG y = r.top; y <= r.bottom; ++y) std::memset(lp(y) + r.left, value & 0xFF, width);
    } else if (bitcnt == 24) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
                                      static_cast<unsigned char>(value)};
        for (LONG y = r.top; y <= r.bottom; ++y) {
            unsigned char* p = lp(y) + 3 * r.left;
            for (size_t i = 0; i < width; ++i, p += 3) std::memcpy(p, rgb, 3);
        }
    } else if (whole && value == 0) {
        // The shortcut covers whole rows of xbyte bytes, including any beyond the last pixel. It
        // is kept to value 0, as filling with ones this way would set those extra bits too.
        std::memset(data, 0, static_cast<size_t>(xbyte) * static_cast<size_t>(ysize));
    } else {
        for (LONG y = r.top; y <= r.bottom; ++y) barimage::FillBits(lp(y), r.left, r.right, value != 0);
    }
    return *this;
}

CImpImage& CImpImage::Fill(LONG left, LONG top, LONG right, LONG bottom, LONG value) {
    const RECT r{left, top, right, bottom};
    return Fill(&r, value);
}

// White is 0 at 1 bit. Otherwise -1 has all bits set, so each byte written becomes 255.
CImpImage& CImpImage::Clear(const RECT* rect) { return Fill(rect, bitcnt == 1 ? 0 : -1); }

CImpImage& CImpImage::Clear(LONG left, LONG top, LONG right, LONG bottom) {
    const RECT r{left, top, right, bottom};
    return Clear(&r);
}
