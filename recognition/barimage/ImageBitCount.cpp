// Column and row projections and the black-pixel count of 1-bit images.
#include <cstring>

#include "recognition/barimage/BitKernels.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

namespace {

// Counts the black pixels of a 1-bit image per column, per row or in total, over a rectangle with
// inclusive bounds. The public methods check depth, pixels and rectangle first, then walk the rows
// and leave the bit work to AddColumns or RowCount.
constexpr const char* kImageBitCountUnit = "imp_image_bitcnt";

// Black pixels of one row between columns left and right.
LONG RowCount(const uint8_t* row, LONG left, LONG right) {
    const LONG b0 = left / 8, b1 = right / 8;
    // With both ends in one byte the two limits must form a single mask, or that byte would be
    // counted twice.
    if (b0 == b1) return CImpImage::BIT_NUMBER[row[b0] & barimage::ByteMask(left % 8, right % 8)];
    LONG n = CImpImage::BIT_NUMBER[row[b0] & barimage::ByteMask(left % 8, 7)] +
             CImpImage::BIT_NUMBER[row[b1] & barimage::ByteMask(0, right % 8)];
    LONG b = b0 + 1;
    // The end bytes are already counted, so only those strictly between them remain. For pixels 3
    // to 20 the masks are 0x1F on byte 0 and 0xF8 on byte 2, which leaves byte 1. A popcount does
    // not depend on byte order.
    for (; b + 8 <= b1; b += 8) {
        uint64_t w;
        std::memcpy(&w, row + b, 8);
        n += __builtin_popcountll(w);
    }
    for (; b < b1; ++b) n += CImpImage::BIT_NUMBER[row[b]];
    return n;
}

// Adds each black pixel of the row between left and right to its column.
void AddColumns(short* out, const uint8_t* row, LONG left, LONG right) {
    for (LONG b = left / 8; b <= right / 8; ++b) {
        unsigned v = row[b];
        if (!v) continue;
        const LONG x0 = b * 8;
        if (x0 < left) v &= barimage::ByteMask(left - x0, 7);
        if (x0 + 7 > right) v &= barimage::ByteMask(0, right - x0);
        while (v) {
            const int bit = 31 - __builtin_clz(v);  // highest set bit: leftmost pixel
            // With left = 10, byte 1 starts at x0 = 8 and is masked with 0x3F; its bit 5 is column
            // 8 + 7 - 5 = 10 and goes to out[0].
            ++out[x0 + 7 - bit - left];
            v &= ~(1u << bit);
        }
    }
}

}  // namespace

CImpImage& CImpImage::xProj(short* out, const RECT* rect) {
    if (bitcnt != 1) ImpRaise(IMP_E_PARAM, 38, kImageBitCountUnit);
    RECT r;
    const LONG status = data ? checkRect(this, rect, &r) : static_cast<LONG>(IMP_E_PARAM);
    if (status) ImpRaise(static_cast<DWORD>(status), 43, kImageBitCountUnit);
    // AddColumns only increments, so out, which must hold right - left + 1 entries, has to start
    // at zero.
    std::memset(out, 0, sizeof(short) * static_cast<size_t>(r.right - r.left + 1));
    for (LONG y = r.top; y <= r.bottom; ++y) AddColumns(out, lp(y), r.left, r.right);
    return *this;
}

CImpImage& CImpImage::xProj(short* out, LONG left, LONG right, LONG top, LONG bottom) {
    if (bitcnt != 1) ImpRaise(IMP_E_PARAM, 66, kImageBitCountUnit);
    const RECT r{left, top, right, bottom};
    return xProj(out, &r);
}

CImpImage& CImpImage::yProj(short* out, const RECT* rect) {
    if (bitcnt != 1) ImpRaise(IMP_E_PARAM, 52, kImageBitCountUnit);
    RECT r;
    const LONG status = data ? checkRect(this, rect, &r) : static_cast<LONG>(IMP_E_PARAM);
    if (status) ImpRaise(static_cast<DWORD>(status), 57, kImageBitCountUnit);
    // Each entry is assigned once, so out needs no clearing; it must hold bottom - top + 1
    // entries.
    for (LONG y = r.top; y <= r.bottom; ++y)
        out[y - r.top] = static_cast<short>(RowCount(lp(y), r.left, r.right));
    return *this;
}

CImpImage& CImpImage::yProj(short* out, LONG left, LONG right, LONG top, LONG bottom) {
    if (bitcnt != 1) ImpRaise(IMP_E_PARAM, 77, kImageBitCountUnit);
    const RECT r{left, top, right, bottom};
    return yProj(out, &r);
}

LONG CImpImage::Count(const RECT* rect) const {
    if (bitcnt != 1) ImpRaise(IMP_E_PARAM, 91, kImageBitCountUnit);
    RECT r;
    const LONG status = data ? checkRect(this, rect, &r) : static_cast<LONG>(IMP_E_PARAM);
    if (status) ImpRaise(static_cast<DWORD>(status), 97, kImageBitCountUnit);
    LONG n = 0;
    for (LONG y = r.top; y <= r.bottom; ++y) n += RowCount(lp(y), r.left, r.right);
    return n;
}
