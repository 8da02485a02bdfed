// The quarter and half turns of the bitmap class. 1-bit images are turned
// a source byte at a time (zero bytes skipped); other depths pixel by pixel.
// The source is only read.
#include "imaging/bitmap/CABitmap.h"

#include <cstddef>

namespace {

// Turns part or all of a bitmap by 90 degrees either way or by 180 into a destination created
// afresh at the same depth. The public methods only supply inclusive bounds and a direction;
// TurnInto clips the bounds, creates the destination and moves the pixels. At 1 bit the half turn
// builds whole destination bytes from EightBits and the BitReversal table, while the quarter turns
// go through SetBit. The destination is created before any pixel is read, so it has to be a
// different bitmap from the source.
enum class Turn { Anticlockwise, Clockwise, Half };

// Only ever sets bits, so the quarter turns rely on Create handing over zeroed rows. Column 10
// gives byte 1 and mask 0x20.
inline void SetBit(uint8_t* bits, int32_t stride, int32_t x, int32_t y) {
    bits[static_cast<ptrdiff_t>(y) * stride + (x >> 3)] |= static_cast<uint8_t>(0x80u >> (x & 7));
}

// Mirror image of every byte value, needed because a half turn also reverses the pixels within a
// byte: 0x06 becomes 0x60.
struct BitReversal {
    uint8_t table[256];
    BitReversal() {
        for (int v = 0; v < 256; ++v) {
            int r = 0;
            for (int b = 0; b < 8; ++b)
                if (v & (1 << b)) r |= 0x80 >> b;
            table[v] = static_cast<uint8_t>(r);
        }
    }
};

// The eight pixels of a 1-bit row from column start on (start may be
// negative: those pixels read as 0), the first in the highest bit.
inline uint8_t EightBits(const uint8_t* row, int32_t start) {
    const int32_t first = start >> 3, shift = start & 7;  // arithmetic shift keeps negatives below
    const uint32_t hi = first >= 0 ? row[first] : 0;
    // With shift 0 the next byte would add nothing and is not read, which keeps an aligned read
    // inside the row. For start -3, first is -1 and shift 5, so the result is row[0] >> 3: three
    // empty pixels, then columns 0 to 4.
    const uint32_t lo = (shift && first + 1 >= 0) ? row[first + 1] : 0;
    return static_cast<uint8_t>(((hi << 8 | lo) << shift) >> 8);
}

// In a 3 x 2 image the pixel (0, 0) lands at (0, 2) anticlockwise, (1, 0) clockwise and (2, 1)
// after a half turn.
int TurnInto(CABitmap& dst, const CABitmap& src, const int32_t bounds[4], Turn turn) {
    int32_t b[4] = {bounds[0], bounds[1], bounds[2], bounds[3]};
    src.ClipBounds(b);
    const int32_t x1 = b[0], y1 = b[1], x2 = b[2], y2 = b[3];
    const int32_t w = x2 - x1 + 1, h = y2 - y1 + 1;
    const int32_t dw = turn == Turn::Half ? w : h, dh = turn == Turn::Half ? h : w;
    if (dst.Create(dw, dh, src.bitsPerPixel, 0) != 0) return -1;
    if (w <= 0 || h <= 0) return 0;
    if (src.bitsPerPixel != 1) {
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x) {
                uint32_t v = 0;
                src.GetPixel(x, y, &v);
                if (turn == Turn::Anticlockwise) {
                    dst.SetPixel(y - y1, x2 - x, v);
                } else if (turn == Turn::Clockwise) {
                    dst.SetPixel(y2 - y, x - x1, v);
                } else {
                    dst.SetPixel(x2 - x, y2 - y, v);
                }
            }
        return 0;
    }
    if (turn == Turn::Half) {
        static const BitReversal reversal;
        const int32_t bytes = (w + 7) / 8;
        // Clears what EightBits picked up left of x1. For columns 10..19 the last byte holds two
        // pixels and the mask is 0xC0.
        const uint8_t lastMask = static_cast<uint8_t>(0xFF00u >> ((x2 - x1) % 8 + 1));
        for (int32_t y = y1; y <= y2; ++y) {
            const uint8_t* s = src.bits + static_cast<ptrdiff_t>(y) * src.stride;
            uint8_t* d = dst.bits + static_cast<ptrdiff_t>(y2 - y) * dst.stride;
            // Destination byte j holds source columns x2 - 8j down to x2 - 8j - 7.
            for (int32_t j = 0; j < bytes; ++j) d[j] = reversal.table[EightBits(s, x2 - 8 * j - 7)];
            d[bytes - 1] &= lastMask;
        }
        return 0;
    }
    const int32_t firstByte = x1 >> 3, lastByte = x2 >> 3;
    const uint8_t firstMask = static_cast<uint8_t>(0xFFu >> (x1 & 7));
    // Both masks apply when the window lies within one byte: columns 10..13 give 0x3F and 0xFC,
    // together 0x3C.
    const uint8_t lastMask = static_cast<uint8_t>(~(0xFFu >> ((x2 & 7) + 1)));
    for (int32_t y = y1; y <= y2; ++y) {
        const uint8_t* s = src.bits + static_cast<ptrdiff_t>(y) * src.stride;
        for (int32_t k = firstByte; k <= lastByte; ++k) {
            uint8_t v = s[k];
            if (k == firstByte) v &= firstMask;
            if (k == lastByte) v &= lastMask;
            if (!v) continue;
            for (int32_t bit = 0; bit < 8; ++bit) {
                if (!(v & (0x80u >> bit))) continue;
                const int32_t x = 8 * k + bit;
                if (turn == Turn::Anticlockwise) {
                    SetBit(dst.bits, dst.stride, y - y1, x2 - x);
                } else {
                    SetBit(dst.bits, dst.stride, y2 - y, x - x1);
                }
            }
        }
    }
    return 0;
}

}  // namespace

// This quarter turn is the anticlockwise one: the right column of rect becomes the top row.
int CABitmap::Rotate90(const CABitmap& source, const ABRect& rect) {
    const int32_t b[4] = {rect.left, rect.top, rect.right, rect.bottom};
    return TurnInto(*this, source, b, Turn::Anticlockwise);
}

int CABitmap::Rotate90All(const CABitmap& source) {
    ABRect all;
    all.Set(0, 0, source.width - 1, source.height - 1);
    return Rotate90(source, all);
}

int CABitmap::RotateQuarterClockwise(const CABitmap& source, const int32_t bounds[4]) {
    return TurnInto(*this, source, bounds, Turn::Clockwise);
}

int CABitmap::RotateQuarterClockwise(const CABitmap& source) {
    const int32_t b[4] = {0, 0, source.width - 1, source.height - 1};
    return RotateQuarterClockwise(source, b);
}

int CABitmap::RotateHalfTurn(const CABitmap& source, const int32_t bounds[4]) {
    return TurnInto(*this, source, bounds, Turn::Half);
}

int CABitmap::RotateHalfTurn(const CABitmap& source) {
    const int32_t b[4] = {0, 0, source.width - 1, source.height - 1};
    return RotateHalfTurn(source, b);
}
