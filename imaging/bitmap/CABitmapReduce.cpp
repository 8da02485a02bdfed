// Reduction of 1-bit bitmaps by 2, 4 or 8 (OR, AND or sampling) and the
// rotation of any bitmap by an angle, nearest pixel.
#include "imaging/bitmap/CABitmap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// For each byte: the four pair bits (factor 2) and the two nibble bits
// (factor 4) of OR and AND, the leftmost group in the highest bit.
struct ReduceTables {
    // Byte 0xB4 splits into the pairs 10 11 01 00, so pairOr is 1110 and pairAnd is 0100. Both
    // nibbles have ink but neither is full, so quadOr is 3 and quadAnd is 0.
    uint8_t pairOr[256], pairAnd[256], quadOr[256], quadAnd[256];
    ReduceTables() {
        for (int v = 0; v < 256; ++v) {
            uint8_t po = 0, pa = 0;
            for (int k = 0; k < 4; ++k) {
                const int pair = (v >> (6 - 2 * k)) & 3;
                if (pair) po |= static_cast<uint8_t>(8 >> k);
                if (pair == 3) pa |= static_cast<uint8_t>(8 >> k);
            }
            pairOr[v] = po;
            pairAnd[v] = pa;
            quadOr[v] = static_cast<uint8_t>(((v & 0xF0) ? 2 : 0) | ((v & 0x0F) ? 1 : 0));
            quadAnd[v] = static_cast<uint8_t>(((v & 0xF0) == 0xF0 ? 2 : 0) | ((v & 0x0F) == 0x0F ? 1 : 0));
        }
    }
};

}  // namespace

// Replaces the 2 by 2 part by its inverse and returns the old determinant. With a determinant of 0
// the matrix stays as it was, so callers must test the return. The translation is not inverted;
// Rotate subtracts it before applying the inverse.
double ABMatrix::InvertLinear() {
    const double det = m0 * m3 - m1 * m2;
    if (det != 0) {
        // The four results are finished before the members are overwritten, as they depend on the
        // old values.
        const double a = m3 / det, b = -m1 / det, c = -m2 / det, d = m0 / det;
        m0 = a;
        m1 = b;
        m2 = c;
        m3 = d;
    }
    return det;
}

int CABitmap::Reduce(const CABitmap& source, int32_t factor, int32_t mode) {
    // This bitmap's pixels go first, before the arguments are checked, so the source must be a
    // different object and a failed call does not keep the former image.
    Release();
    if ((factor != 2 && factor != 4 && factor != 8) || source.bitsPerPixel != 1) return -1;
    // Sizes round up so that a partial block still gets a pixel: 10 columns reduced by 4 give 3.
    const int32_t w = (source.width + factor - 1) / factor, h = (source.height + factor - 1) / factor;
    CABitmapInfo info{};
    void* handle = AllocBitmapMemory(&info, w, h, 1, 0);
    if (!handle) return -1;
    AttachInfo(info);
    memoryHandle = handle;
    owned = 1;
    if (mode == 3) {
        // Block (X, Y) takes source pixel (factor X, factor Y).
        for (int32_t y = 0; y < h; ++y) {
            // Rounding up keeps the sample inside the source: with height 10 and factor 4 the rows
            // read are 0, 4 and 8. Bits are set by OR throughout this method, which needs the new
            // memory to start out clear.
            const uint8_t* s = source.bits + static_cast<ptrdiff_t>(y) * factor * source.stride;
            uint8_t* d = bits + static_cast<ptrdiff_t>(y) * stride;
            for (int32_t x = 0; x < w; ++x) {
                const int32_t sx = x * factor;
                if (s[sx >> 3] & (0x80u >> (sx & 7))) d[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
            }
        }
        return 0;
    }
    if (mode != 1 && mode != 2) return 0;
    // Factor 8 is done with OR in both modes, so mode 2 differs from mode 1 for factors 2 and 4.
    const bool useAnd = mode == 2 && factor != 8;
    static const ReduceTables t;
    const uint8_t* toBits = factor == 2 ? (useAnd ? t.pairAnd : t.pairOr) : (useAnd ? t.quadAnd : t.quadOr);
    const int32_t srcBytes = (source.width + 7) / 8;
    // Pixels past the width are white.
    const uint8_t lastMask = static_cast<uint8_t>(0xFFu << ((8 - source.width % 8) % 8));
    std::vector<uint8_t> group(static_cast<size_t>(srcBytes) + 1);
    for (int32_t y = 0; y < h; ++y) {
        // The bottom block may have fewer rows: with height 10 and factor 4 the third block
        // combines rows 8 and 9. Missing rows do not count as white, so AND can still set a pixel
        // there.
        const int32_t y0 = y * factor, y1 = std::min(y0 + factor, source.height);
        const uint8_t* first = source.bits + static_cast<ptrdiff_t>(y0) * source.stride;
        std::memcpy(group.data(), first, static_cast<size_t>(srcBytes));
        for (int32_t sy = y0 + 1; sy < y1; ++sy) {
            const uint8_t* s = source.bits + static_cast<ptrdiff_t>(sy) * source.stride;
            if (useAnd) {
                for (int32_t i = 0; i < srcBytes; ++i) group[i] &= s[i];
            } else {
                for (int32_t i = 0; i < srcBytes; ++i) group[i] |= s[i];
            }
        }
        // Stray padding bits would otherwise blacken the last block under OR. Columns past the
        // width do count as white, so under AND a partial block at the right edge stays clear.
        group[srcBytes - 1] &= lastMask;
        uint8_t* d = bits + static_cast<ptrdiff_t>(y) * stride;
        if (factor == 8) {
            // One combined source byte is exactly one block of eight columns, so any set bit sets
            // the output pixel.
            for (int32_t i = 0; i < srcBytes; ++i)
                if (group[i]) d[i >> 3] |= static_cast<uint8_t>(0x80u >> (i & 7));
        } else if (factor == 4) {
            // Four source bytes fill one output byte with two bits apiece, at shifts 6, 4, 2 and
            // 0.
            for (int32_t i = 0; i < srcBytes; ++i)
                d[i >> 2] |= static_cast<uint8_t>(toBits[group[i]] << (6 - 2 * (i & 3)));
        } else {
            // Two source bytes fill one output byte; the even one supplies the high nibble.
            for (int32_t i = 0; i < srcBytes; ++i)
                d[i >> 1] |= static_cast<uint8_t>(toBits[group[i]] << (4 - 4 * (i & 1)));
        }
    }
    return 0;
}

// Turns the corners of the source to find the enclosing box, then walks the destination and maps
// its pixels back through the inverse matrix. Working backwards leaves no holes, which pushing
// source pixels forward would.
int CABitmap::Rotate(const CABitmap& source, double angle, int32_t /*reserved*/) {
    ABRect area;
    area.Set(0, 0, source.width - 1, source.height - 1);
    source.ClipRect(area);
    const double theta = angle * 3.141592653589793 * 0.005555555555555556;
    ABMatrix m{std::cos(theta), -std::sin(theta), std::sin(theta), std::cos(theta), 0, 0};
    const double cx[4] = {double(area.left), double(area.right), double(area.left), double(area.right)};
    const double cy[4] = {double(area.top), double(area.top), double(area.bottom), double(area.bottom)};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        const double x = m.m0 * cx[i] + m.m1 * cy[i], y = m.m2 * cx[i] + m.m3 * cy[i];
        if (i == 0 || x < minX) minX = x;
        if (i == 0 || x > maxX) maxX = x;
        if (i == 0 || y < minY) minY = y;
        if (i == 0 || y > maxY) maxY = y;
    }
    int32_t x0 = static_cast<int32_t>(minX), x1 = static_cast<int32_t>(maxX);
    int32_t y0 = static_cast<int32_t>(minY), y1 = static_cast<int32_t>(maxY);
    // The casts cut toward zero, so bounds on the far side of zero are moved outward by one: -3.2
    // becomes -3 and then -4, while 3.2 becomes 3 and then 4. The other bounds are left alone.
    if (x0 < 0) --x0;
    if (y0 < 0) --y0;
    if (x1 > 0) ++x1;
    if (y1 > 0) ++y1;
    // Shifts the box so that its top left corner lands on destination pixel (0, 0).
    m.tx = -x0;
    m.ty = -y0;
    const double det = m.InvertLinear();
    // For a finite angle the determinant is cos² + sin², about 1, so a rotation passes this test.
    if (det > -0.001 && det < 0.001) return -1;
    const int rc = Create(x1 - x0 + 1, y1 - y0 + 1, source.bitsPerPixel, 0);
    if (rc != 0) return rc;
    const bool wholeSource = area.left == 0 && area.top == 0 && area.right == source.width - 1 &&
                             area.bottom == source.height - 1;
    if (source.bitsPerPixel == 1 && wholeSource) {
        // 16.16 fixed point: integer steps along rows and columns.
        const int64_t sx0 = static_cast<int64_t>((-m.tx * m.m0 + -m.ty * m.m1 + 0.5) * 65536);
        const int64_t sy0 = static_cast<int64_t>((-m.tx * m.m2 + -m.ty * m.m3 + 0.5) * 65536);
        // One step right in the destination moves (colX, colY) in the source, one step down moves
        // (rowX, rowY). At 90 degrees colX is 0 and colY about -65536, so going right climbs one
        // source row per pixel.
        const int64_t colX = static_cast<int64_t>(m.m0 * 65536), colY = static_cast<int64_t>(m.m2 * 65536);
        const int64_t rowX = static_cast<int64_t>(m.m1 * 65536), rowY = static_cast<int64_t>(m.m3 * 65536);
        // Needs 64 bits: a width of 40000 becomes 2621440000, beyond a signed 32-bit value.
        const int64_t limX = static_cast<int64_t>(source.width) * 65536;
        const int64_t limY = static_cast<int64_t>(source.height) * 65536;
        for (int32_t y = 0; y < height; ++y) {
            int64_t sx = sx0 + y * rowX, sy = sy0 + y * rowY;
            uint8_t* d = bits + static_cast<ptrdiff_t>(y) * stride;
            for (int32_t x = 0; x < width; ++x, sx += colX, sy += colY) {
                // Destination pixels that map outside the source keep the value Create gave them.
                // Testing before the shift also keeps negative positions from being used as
                // indexes.
                if (sx < 0 || sy < 0 || sx >= limX || sy >= limY) continue;
                const int32_t px = static_cast<int32_t>(sx >> 16);
                const uint8_t* s = source.bits + static_cast<ptrdiff_t>(sy >> 16) * source.stride;
                if (s[px >> 3] & (0x80u >> (px & 7))) d[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
            }
        }
        return 0;
    }
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* d = bits + static_cast<ptrdiff_t>(y) * stride;
        // The part that depends on y is computed once per row; the translation is taken off before
        // the inverse is applied.
        const double rowX = (y - m.ty) * m.m1, rowY = (y - m.ty) * m.m3;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t sx = static_cast<int32_t>((x - m.tx) * m.m0 + rowX);
            const int32_t sy = static_cast<int32_t>((x - m.tx) * m.m2 + rowY);
            if (sx < area.left || sx > area.right || sy < area.top || sy > area.bottom) continue;
            const uint8_t* s = source.bits + static_cast<ptrdiff_t>(sy) * source.stride;
            switch (source.bitsPerPixel) {
                case 8: d[x] = s[sx]; break;
                case 16:
                    d[2 * x] = s[2 * sx];
                    d[2 * x + 1] = s[2 * sx + 1];
                    break;
                case 24: {
                    const uint8_t* p = s + 3 * static_cast<ptrdiff_t>(sx);
                    uint8_t* q = d + 3 * static_cast<ptrdiff_t>(x);
                    q[0] = p[0];
                    q[1] = p[1];
                    q[2] = p[2];
                    break;
                }
                default: {
                    uint32_t v = 0;
                    source.GetPixel(sx, sy, &v);
                    SetPixel(x, y, v);
                    break;
                }
            }
        }
    }
    return 0;
}
