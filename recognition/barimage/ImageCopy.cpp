// Cutting a rectangle of an image into a new image at an equal or higher
// bit count.
#include <cstring>

#include "recognition/barimage/BitKernels.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/RowLayout.h"

namespace {

// Works in two stages: the pixels are first copied at the source's own bit count, and only when
// more bits are asked for is a second image made and filled from that cut. The widening helpers
// walk source and target with the same coordinates, so they need the cut, not the original image.
// A null rectangle copies whole rows.
constexpr const char* kImageCopyUnit = "imp_image_copy";

// dst (8- or 24-bit, white) takes the black pixels of the 1-bit src as 0.
void SpreadBits(CImpImage& dst, const CImpImage& src) {
    const int bytesPerPixel = dst.bitcnt / 8;
    for (LONG y = 0; y < src.ysize; ++y) {
        const unsigned char* s = src.lp(y);
        unsigned char* d = dst.lp(y);
        for (LONG x = 0; x < src.xsize; ++x)
            if (s[x >> 3] & (0x80 >> (x & 7))) std::memset(d + x * bytesPerPixel, 0, static_cast<size_t>(bytesPerPixel));
    }
}

// dst (24-bit) takes each grey level g of the 8-bit src as (g, g, g).
void SpreadGrey(CImpImage& dst, const CImpImage& src) {
    for (LONG y = 0; y < src.ysize; ++y) {
        const unsigned char* s = src.lp(y);
        unsigned char* d = dst.lp(y);
        for (LONG x = 0; x < src.xsize; ++x, d += 3) d[0] = d[1] = d[2] = s[x];
    }
}

}  // namespace

CImpImage CImpImage::Copy(const RECT* rect, int bits) const {
    RECT r;
    if (!data || checkRect(this, rect, &r) != 0) ImpRaise(IMP_E_PARAM, 53, kImageCopyUnit);
    if (bits <= 0) bits = bitcnt;
    // Copy can only keep or raise the bit count: asking for 8 bits from a 24-bit image raises an
    // error.
    if (!valid_bitcnt(bits) || bits < bitcnt) ImpRaise(IMP_E_PARAM, 59, kImageCopyUnit);
    CImpImage cut;
    // The edges are inclusive, so left 10 and right 19 give a width of 10.
    const LONG width = r.right - r.left + 1, height = r.bottom - r.top + 1;
    if (!rect) {
        cut = Dup(bitcnt);
        const size_t bytes = static_cast<size_t>(barimage::PixelBytes(xsize, bitcnt));
        for (LONG y = 0; y < ysize; ++y) std::memcpy(cut.lp(y), lp(y), bytes);
    } else if (bitcnt == 1) {
        try {
            cut.Create(width, height, xdpi, ydpi, 1);
        } catch (const CImpException& e) {
            ImpRaise(e.errcd, 76, kImageCopyUnit);
        }
        // At 1 bit the left edge may fall inside a byte, so the row is cut by bits instead of with
        // memcpy.
        for (LONG y = 0; y < height; ++y) barimage::CutBits(cut.lp(y), lp(r.top + y), xbyte, r.left, width, false);
    } else {
        cut.Create(width, height, xdpi, ydpi, bitcnt);
        const int bytesPerPixel = bitcnt / 8;
        for (LONG y = 0; y < height; ++y)
            std::memcpy(cut.lp(y), lp(r.top + y) + r.left * bytesPerPixel, static_cast<size_t>(width) * bytesPerPixel);
    }
    if (bits == bitcnt) return cut;
    CImpImage wide = cut.Dup(bits);
    // SpreadBits writes the black pixels alone and leaves the rest as the white that wide starts
    // with.
    if (bitcnt == 1)
        SpreadBits(wide, cut);
    else
        SpreadGrey(wide, cut);
    return wide;
}

CImpImage CImpImage::Copy(LONG left, LONG top, LONG right, LONG bottom, int bits) const {
    const RECT r{left, top, right, bottom};
    // The pointer is never null here, so even coordinates covering the whole image take the
    // cutting path.
    return Copy(&r, bits);
}
