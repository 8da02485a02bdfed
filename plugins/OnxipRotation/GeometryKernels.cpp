/*
 * Works row by row through images given as plain pointers: clips and copies rectangles, moves and
 * sets runs of bits, and converts between 1-bit and 8-bit pixels. CopyRectBits does the clipping
 * for 1-bit images and hands each row's visible part to CopyBits, while LeadMask supplies the
 * masks for partly used bytes. The two lookup tables are constants built at compile time, so the
 * functions share no changing state. Strides and buffer sizes are taken as given, and source and
 * destination must not overlap because the copies use memcpy.
 */
#include "plugins/OnxipRotation/GeometryKernels.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace geometry_kernels {

namespace {

// Each byte of a 1-bit row as eight 8-bit pixels.
struct ExpandTable {
    uint8_t bytes[256][8];
    constexpr ExpandTable() : bytes{} {
        for (int b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k) bytes[b][k] = (b & (0x80 >> k)) ? 0xFF : 0;
    }
};
constexpr ExpandTable kExpand;

// Each byte of a 1-bit row with every bit standing twice; the high byte
// holds the high half.
struct DoubleTable {
    uint16_t words[256];
    // The bit k places from the left becomes the pair of bits 2k and 2k+1 from the left: 0xA0
    // (1010 0000) sets 0xC000 and 0x0C00, giving 0xCC00.
    constexpr DoubleTable() : words{} {
        for (int b = 0; b < 256; ++b) {
            unsigned v = 0;
            for (int k = 0; k < 8; ++k)
                if (b & (0x80 >> k)) v |= 0xC000u >> (2 * k);
            words[b] = static_cast<uint16_t>(v);
        }
    }
};
constexpr DoubleTable kDouble;

// The mask of the first n bits (1..8) of a byte.
inline uint8_t LeadMask(int n) { return static_cast<uint8_t>(0xFF00u >> n); }

}  // namespace

// Each row is split into fill, source pixels and fill again. With columns -2..5 of a 4-pixel,
// 24-bit source, lead is 6 bytes, inside 12 and rowBytes 24, which leaves 6 bytes of fill on the
// right. The width is computed in 32 bits, so the column range must fit there.
void CopyRect(const uint8_t* src, size_t srcStride, int32_t srcWidth, int32_t srcHeight, int32_t bytesPerPixel,
              int32_t firstLine, int32_t lastLine, int32_t firstColumn, int32_t lastColumn, uint8_t fill,
              uint8_t* dst, size_t dstStride) {
    const int32_t width = lastColumn - firstColumn + 1;
    // The columns that lie inside the source, as offsets into a row of dst.
    const int32_t inFirst = std::max(firstColumn, 0), inLast = std::min(lastColumn, srcWidth - 1);
    const size_t lead = inFirst > firstColumn ? static_cast<size_t>(inFirst - firstColumn) * bytesPerPixel : 0;
    const size_t inside = inLast >= inFirst ? static_cast<size_t>(inLast - inFirst + 1) * bytesPerPixel : 0;
    const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
    for (int32_t y = firstLine; y <= lastLine; ++y) {
        uint8_t* out = dst + static_cast<size_t>(y - firstLine) * dstStride;
        // Also taken when the columns miss the source entirely, so the copy below never forms an
        // address from an inFirst beyond the row.
        if (y < 0 || y >= srcHeight || inside == 0) {
            std::memset(out, fill, rowBytes);
            continue;
        }
        if (lead) std::memset(out, fill, lead);
        std::memcpy(out + lead, src + static_cast<size_t>(y) * srcStride + static_cast<size_t>(inFirst) * bytesPerPixel,
                    inside);
        if (lead + inside < rowBytes) std::memset(out + lead + inside, fill, rowBytes - lead - inside);
    }
}

// Runs in three stages: single bits up to a destination byte boundary, then whole bytes, then the
// remaining 1 to 7 bits under a mask. A run that ends within the first stage leaves count at 0,
// and the later stages then touch nothing.
void CopyBits(const uint8_t* src, int64_t srcFirst, uint8_t* dst, int64_t dstFirst, int64_t count) {
    if (count <= 0) return;
    src += srcFirst >> 3;
    int shift = static_cast<int>(srcFirst & 7);
    dst += dstFirst >> 3;
    int dstBit = static_cast<int>(dstFirst & 7);
    // Single bits until the destination reaches a byte boundary.
    while (dstBit != 0 && count > 0) {
        const uint8_t bit = static_cast<uint8_t>(0x80 >> dstBit);
        if ((*src >> (7 - shift)) & 1) *dst |= bit;
        else *dst &= static_cast<uint8_t>(~bit);
        if (++shift == 8) shift = 0, ++src;
        if (++dstBit == 8) dstBit = 0, ++dst;
        --count;
    }
    const int64_t bytes = count >> 3;
    // An aligned source needs its own branch: the shifting loop reads src[i + 1], which for shift
    // 0 could lie past the last byte of the run.
    if (shift == 0) {
        std::memcpy(dst, src, static_cast<size_t>(bytes));
    } else {
        const int back = 8 - shift;
        // With shift 3, each output byte takes the low 5 bits of src[i] and the high 3 bits of
        // src[i + 1]. As shift is not 0 here, the last src[i + 1] still holds bits of the run.
        for (int64_t i = 0; i < bytes; ++i) dst[i] = static_cast<uint8_t>((src[i] << shift) | (src[i + 1] >> back));
    }
    const int rest = static_cast<int>(count & 7);
    if (rest) {
        // The last bits may straddle two source bytes. With shift 5 and rest 6 the sum is 11, so
        // the second byte is needed; with shift 2 and rest 6 all bits lie in the first, and the
        // next byte is not read.
        unsigned window = static_cast<unsigned>(src[bytes]) << 8;
        if (shift + rest > 8) window |= src[bytes + 1];
        const uint8_t bits = static_cast<uint8_t>((window << shift) >> 8);
        const uint8_t mask = LeadMask(rest);
        dst[bytes] = static_cast<uint8_t>((dst[bytes] & ~mask) | (bits & mask));
    }
}

void FillBits(uint8_t* row, int64_t first, int64_t count, bool value) {
    if (count <= 0) return;
    row += first >> 3;
    const int bit = static_cast<int>(first & 7);
    if (bit) {
        const int n = static_cast<int>(std::min<int64_t>(8 - bit, count));
        // Bits bit..bit+n-1 of the first byte: for bit 3 and count 2, 0xF8 without 0xE0 leaves
        // 0x18. Taking the minimum above keeps a short run from spilling over into the bits after
        // it.
        const uint8_t mask = static_cast<uint8_t>(LeadMask(bit + n) & ~LeadMask(bit) & 0xFF);
        *row = value ? static_cast<uint8_t>(*row | mask) : static_cast<uint8_t>(*row & ~mask);
        ++row;
        count -= n;
    }
    const int64_t bytes = count >> 3;
    std::memset(row, value ? 0xFF : 0, static_cast<size_t>(bytes));
    const int rest = static_cast<int>(count & 7);
    if (rest) {
        const uint8_t mask = LeadMask(rest);
        row[bytes] = value ? static_cast<uint8_t>(row[bytes] | mask) : static_cast<uint8_t>(row[bytes] & ~mask);
    }
}

void CopyRectBits(const uint8_t* src, size_t srcStride, int32_t srcWidth, int32_t srcHeight, int32_t firstLine,
                  int32_t lastLine, int32_t firstColumn, int32_t lastColumn, bool fillBit, uint8_t* dst,
                  size_t dstStride) {
    const int64_t width = static_cast<int64_t>(lastColumn) - firstColumn + 1;
    const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
    const int32_t inFirst = std::max(firstColumn, 0), inLast = std::min(lastColumn, srcWidth - 1);
    const int64_t lead = static_cast<int64_t>(inFirst) - firstColumn;
    const int64_t inside = inLast >= inFirst ? static_cast<int64_t>(inLast) - inFirst + 1 : 0;
    const uint8_t fill = fillBit ? 0xFF : 0;
    // Mask of the used bits in the last byte of a row: a width of 10 needs 2 bytes and keeps 0xC0
    // of the second; a multiple of 8 keeps the whole byte.
    const uint8_t tail = (width & 7) ? LeadMask(static_cast<int>(width & 7)) : 0xFF;
    for (int32_t y = firstLine; y <= lastLine; ++y) {
        uint8_t* out = dst + static_cast<size_t>(y - firstLine) * dstStride;
        if (y < 0 || y >= srcHeight || inside == 0) {
            std::memset(out, fill, rowBytes);
        } else {
            // The fill goes first over the whole row, because CopyBits then replaces just the bits
            // from lead on and leaves the fill around them standing. It is skipped when the source
            // covers the full width.
            if (inside < width) std::memset(out, fill, rowBytes);
            CopyBits(src + static_cast<size_t>(y) * srcStride, inFirst, out, lead, inside);
        }
        // Has to come last, since both the fill and the bits kept by CopyBits can leave ones after
        // the final pixel.
        out[rowBytes - 1] &= tail;
    }
}

void InvertBytes(uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(~data[i]);
}

void FillPixels24(uint8_t* row, int64_t count, uint8_t b0, uint8_t b1, uint8_t b2) {
    if (count <= 0) return;
    // Equal bytes, as in black, white or any grey, allow one memset for the whole run.
    if (b0 == b1 && b1 == b2) {
        std::memset(row, b0, static_cast<size_t>(count) * 3);
        return;
    }
    for (int64_t i = 0; i < count; ++i, row += 3) row[0] = b0, row[1] = b1, row[2] = b2;
}

void ExpandBitsToBytes(const uint8_t* src, size_t srcStride, uint8_t* dst, size_t dstStride, int32_t width,
                       int32_t height) {
    const int32_t full = width / 8, rest = width % 8;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * srcStride;
        uint8_t* d = dst + static_cast<size_t>(y) * dstStride;
        for (int32_t i = 0; i < full; ++i) std::memcpy(d + 8 * i, kExpand.bytes[s[i]], 8);
        // Copies only the pixels that exist, so a width of 10 writes 8 and then 2 bytes and
        // nothing beyond the row's last pixel.
        if (rest) std::memcpy(d + 8 * full, kExpand.bytes[s[full]], static_cast<size_t>(rest));
    }
}

void PackBytesToBits(const uint8_t* src, size_t srcStride, uint8_t* dst, size_t dstStride, int32_t width,
                     int32_t height) {
    const int32_t full = width / 8, rest = width % 8;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * srcStride;
        uint8_t* d = dst + static_cast<size_t>(y) * dstStride;
        for (int32_t i = 0; i < full; ++i) {
            const uint8_t* p = s + 8 * i;
            // The top bit of a pixel is set exactly from 128 up, so it serves as the threshold
            // without a comparison. Pixels 200, 127, 128, 0, 0, 0, 0, 255 give 0xA1.
            d[i] = static_cast<uint8_t>((p[0] & 0x80) | ((p[1] & 0x80) >> 1) | ((p[2] & 0x80) >> 2) |
                                        ((p[3] & 0x80) >> 3) | ((p[4] & 0x80) >> 4) | ((p[5] & 0x80) >> 5) |
                                        ((p[6] & 0x80) >> 6) | (p[7] >> 7));
        }
        if (rest) {
            uint8_t b = 0;
            for (int32_t k = 0; k < rest; ++k) b |= static_cast<uint8_t>((s[8 * full + k] & 0x80) >> k);
            d[full] = b;
        }
    }
}

void DoubleBits(const uint8_t* src, size_t srcStride, int32_t srcRowBytes, uint8_t* dst, size_t dstStride,
                int32_t dstRowBytes, int32_t srcHeight) {
    // Full pairs are limited by both row sizes. For 3 source and 5 destination bytes, pairs is 2
    // and odd is true: the fifth byte takes the high half of the third source byte's doubled word.
    const int32_t pairs = std::min(dstRowBytes / 2, srcRowBytes);
    const bool odd = dstRowBytes > 2 * pairs && pairs < srcRowBytes;
    for (int32_t y = 0; y < srcHeight; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * srcStride;
        uint8_t* d = dst + static_cast<size_t>(2 * y) * dstStride;
        for (int32_t i = 0; i < pairs; ++i) {
            const uint16_t w = kDouble.words[s[i]];
            d[2 * i] = static_cast<uint8_t>(w >> 8);
            d[2 * i + 1] = static_cast<uint8_t>(w);
        }
        if (odd) d[2 * pairs] = static_cast<uint8_t>(kDouble.words[s[pairs]] >> 8);
        // The second row is a copy of the finished first one, so it must follow the odd byte.
        std::memcpy(d + dstStride, d, static_cast<size_t>(dstRowBytes));
    }
}

}  // namespace geometry_kernels
