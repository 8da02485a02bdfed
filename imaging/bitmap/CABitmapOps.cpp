// The whole-image and rectangle operations of the bitmap class: crops,
// fills, inversions, XOR, grey conversion, one-pixel shifts and the row
// flip. 1-bit images are worked a byte or a word at a time; other depths
// move whole bytes where a pixel is whole bytes and go pixel by pixel
// otherwise.
#include "imaging/bitmap/CABitmap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

inline uint8_t* Row(CABitmap& b, int32_t y) { return b.bits + static_cast<ptrdiff_t>(y) * b.stride; }
// Widening y before the multiplication keeps the byte offset of large images out of 32-bit
// overflow.
inline const uint8_t* Row(const CABitmap& b, int32_t y) { return b.bits + static_cast<ptrdiff_t>(y) * b.stride; }

// The mask of the first byte of a 1-bit span (bits from column left on) and
// of its last byte (bits up to column right); both when they share a byte.
struct EdgeMasks {
    int32_t first, last;  // byte indexes
    uint8_t firstMask, lastMask;
    // Columns 3 to 12 give bytes 0 and 1 with masks 0x1F and 0xF8. Columns 2 to 5 share byte 0, so
    // both masks become 0x3F & 0xFC = 0x3C.
    EdgeMasks(int32_t left, int32_t right)
        : first(left >> 3),
          last(right >> 3),
          firstMask(static_cast<uint8_t>(0xFFu >> (left & 7))),
          lastMask(static_cast<uint8_t>(~(0x7Fu >> (right & 7)))) {
        if (first == last) firstMask = lastMask = static_cast<uint8_t>(firstMask & lastMask);
    }
};

// Bytes 0..n-1 of p complemented, a 64-bit word at a time.
void InvertBytes(uint8_t* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        // Copying through memcpy lets the word start at an unaligned address, as it does when
        // InvertRect passes the middle of a row.
        std::memcpy(&w, p + i, 8);
        w = ~w;
        std::memcpy(p + i, &w, 8);
    }
    for (; i < n; ++i) p[i] = static_cast<uint8_t>(~p[i]);
}

// Products of a channel value and its weight, scaled by 256, so that a grey value costs three
// lookups, two additions and a shift. The entries are rounded down: white sums to 19518 + 38319 +
// 7441 = 65278, which shifts down to 254.
struct GreyTables {
    uint16_t r[256], g[256], b[256];
    GreyTables() {
        for (int i = 0; i < 256; ++i) {
            r[i] = static_cast<uint16_t>(std::floor(i * 0.299 * 256));
            g[i] = static_cast<uint16_t>(std::floor(i * 0.587 * 256));
            b[i] = static_cast<uint16_t>(std::floor(i * 0.114 * 256));
        }
    }
};

}  // namespace

// The size comes from the clipped rectangle, so the result can be smaller than the one asked for.
// The source depth is kept.
int CABitmap::Crop(const CABitmap& source, const ABRect& rect) {
    ABRect r;
    source.GetClippedRect(&r, rect);
    const int32_t w = r.Width(), h = r.Height();
    const int rc = Create(w, h, source.bitsPerPixel, 0);
    if (rc != 0) return rc;
    switch (source.bitsPerPixel) {
        case 1: {
            // For columns 3 to 12, s is 3, q is 0 and n is 1, while w is 10 and needs two output
            // bytes. Output byte 0 joins the low five bits of source byte 0 to the top three of
            // byte 1.
            const int32_t s = r.left & 7, q = r.left >> 3, n = (r.right >> 3) - (r.left >> 3);
            const int32_t outBytes = (w + 7) / 8;
            static const uint8_t kKeep[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
            const uint8_t keep = kKeep[(r.right - r.left) & 7];
            for (int32_t y = 0; y < h; ++y) {
                const uint8_t* src = Row(source, r.top + y) + q;
                uint8_t* dst = Row(*this, y);
                if (s == 0) {
                    std::memcpy(dst, src, static_cast<size_t>(outBytes));
                } else {
                    for (int32_t k = 0; k < n; ++k)
                        dst[k] = static_cast<uint8_t>(src[k] << s | src[k + 1] >> (8 - s));
                    // When the output has as many bytes as the span touches, the last one draws on
                    // a single source byte, since the next lies outside the span. Columns 3 to 10
                    // fit in one output byte, which the loop has already finished, and a second
                    // write would leave the row's pixels.
                    if (outBytes == n + 1) dst[n] = static_cast<uint8_t>(src[n] << s);
                }
                // Clears the bits beyond the crop's right edge that came along with the last byte.
                // For ten pixels the mask is 0xC0, which keeps two.
                dst[outBytes - 1] &= keep;
            }
            break;
        }
        case 8:
        case 16:
        case 24: {
            const int32_t bpp = source.bitsPerPixel / 8;
            for (int32_t y = 0; y < h; ++y)
                std::memcpy(Row(*this, y), Row(source, r.top + y) + static_cast<ptrdiff_t>(r.left) * bpp,
                            static_cast<size_t>(w) * bpp);
            break;
        }
        default:
            // Depths that are not handled as whole bytes above go through GetPixel and SetPixel,
            // with the coordinates moved to the crop's origin.
            for (int32_t y = r.top; y <= r.bottom; ++y)
                for (int32_t x = r.left; x <= r.right; ++x) {
                    uint32_t v = 0;
                    source.GetPixel(x, y, &v);
                    SetPixel(x - r.left, y - r.top, v);
                }
            break;
    }
    return 0;
}

void CABitmap::FillRect(const ABRect& rect, uint32_t value) {
    ABRect r;
    GetClippedRect(&r, rect);
    // A rectangle wholly left of or above the bitmap covers no pixel.
    if (!bits || r.right < r.left || r.bottom < r.top) return;
    if (bitsPerPixel == 1) {
        const EdgeMasks m(r.left, r.right);
        const uint8_t fill = value ? 0xFF : 0x00;
        for (int32_t y = r.top; y <= r.bottom; ++y) {
            uint8_t* row = Row(*this, y);
            // When the span lies in one byte both lines hit it with the same mask. That is
            // harmless for OR and AND, which give the same result when repeated.
            if (value) {
                row[m.first] |= m.firstMask;
                row[m.last] |= m.lastMask;
            } else {
                row[m.first] &= static_cast<uint8_t>(~m.firstMask);
                row[m.last] &= static_cast<uint8_t>(~m.lastMask);
            }
            // The edge bytes are done, so memset runs when at least one full byte lies between
            // them.
            if (m.last > m.first + 1) std::memset(row + m.first + 1, fill, static_cast<size_t>(m.last - m.first - 1));
        }
        return;
    }
    if (bitsPerPixel == 8) {
        for (int32_t y = r.top; y <= r.bottom; ++y)
            std::memset(Row(*this, y) + r.left, static_cast<uint8_t>(value), static_cast<size_t>(r.Width()));
        return;
    }
    for (int32_t y = r.top; y <= r.bottom; ++y)
        for (int32_t x = r.left; x <= r.right; ++x) SetPixel(x, y, value);
}

int CABitmap::Invert() {
    // The whole buffer is complemented, padding included, so clear padding bits at the end of a
    // row become set.
    if (bits && imageSize > 0) InvertBytes(bits, static_cast<size_t>(imageSize));
    return 0;
}

int CABitmap::InvertFrom(const CABitmap& source) {
    if (&source != this) {
        const int rc = Copy(source);
        if (rc != 0) return rc;
    }
    return Invert();
}

int CABitmap::InvertRect(const ABRect& rect) {
    if (bitsPerPixel != 1) return -1;
    ABRect r;
    GetClippedRect(&r, rect);
    if (!bits || r.right < r.left || r.bottom < r.top) return 0;
    const EdgeMasks m(r.left, r.right);
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        uint8_t* row = Row(*this, y);
        row[m.first] ^= m.firstMask;
        // Unlike the fill, an XOR applied twice to a shared byte would cancel itself, hence the
        // test.
        if (m.last != m.first) row[m.last] ^= m.lastMask;
        if (m.last > m.first + 1) InvertBytes(row + m.first + 1, static_cast<size_t>(m.last - m.first - 1));
    }
    return 0;
}

int CABitmap::Xor(const CABitmap& other) {
    // Equal height and stride let one running index address the same pixel in both buffers.
    if (other.width != width || other.height != height || other.stride != stride) return -1;
    const size_t n = static_cast<size_t>(imageSize);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, bits + i, 8);
        std::memcpy(&b, other.bits + i, 8);
        a ^= b;
        std::memcpy(bits + i, &a, 8);
    }
    for (; i < n; ++i) bits[i] ^= other.bits[i];
    return 0;
}

int CABitmap::XorOf(const CABitmap& a, const CABitmap& b) {
    // If this bitmap is already an operand, the other is XORed into it, which works because XOR is
    // symmetric. Without the second test, copying a would overwrite b before it was read.
    if (this == &a) return Xor(b);
    if (this == &b) return Xor(a);
    const int rc = Copy(a);
    if (rc != 0) return rc;
    return Xor(b);
}

int CABitmap::ToGray8(const CABitmap& source, const ABRect& rect) {
    ABRect r;
    source.GetClippedRect(&r, rect);
    const int rc = Create(r.Width(), r.Height(), 8, 0);
    if (rc != 0) return rc;
    // For a source that is not 24-bit the return is still 0 but this bitmap ends up released, so
    // callers cannot take 0 as a promise of pixels.
    if (source.bitsPerPixel != 24) {
        Release();
        return 0;
    }
    static const GreyTables t;
    for (int32_t y = 0; y < height; ++y) {
        // Source pixels are stored blue, green, red, which is why index 2 goes to the red table.
        const uint8_t* s = Row(source, r.top + y) + 3 * static_cast<ptrdiff_t>(r.left);
        uint8_t* d = Row(*this, y);
        for (int32_t x = 0; x < width; ++x, s += 3)
            d[x] = static_cast<uint8_t>((t.r[s[2]] + t.g[s[1]] + t.b[s[0]]) >> 8);
    }
    return 0;
}

int CABitmap::ToGray8All(const CABitmap& source) {
    ABRect all;
    all.Set(0, 0, source.width - 1, source.height - 1);
    return ToGray8(source, all);
}

int CABitmap::ShiftLeft() {
    if (!bits || stride <= 0) return 0;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = Row(*this, y);
        // Going left to right reads row[i + 1] before it is itself shifted. The bytes 0x01 0x80
        // become 0x03 0x00: the top bit of the second byte enters the first, and a clear bit
        // enters at the right end.
        for (int32_t i = 0; i + 1 < stride; ++i) row[i] = static_cast<uint8_t>(row[i] << 1 | row[i + 1] >> 7);
        row[stride - 1] = static_cast<uint8_t>(row[stride - 1] << 1);
    }
    return 0;
}

int CABitmap::ShiftRight() {
    if (!bits || stride <= 0) return 0;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = Row(*this, y);
        // Runs from the right end so that row[i - 1] still has its old value. The bytes 0x01 0x80
        // become 0x00 0xC0. Bits move on into the row's padding, as the full stride is shifted.
        for (int32_t i = stride - 1; i > 0; --i) row[i] = static_cast<uint8_t>(row[i] >> 1 | (row[i - 1] & 1) << 7);
        row[0] = static_cast<uint8_t>(row[0] >> 1);
    }
    return 0;
}

int CABitmap::ShiftUp() {
    if (!bits || height <= 0) return 0;
    const size_t rowBytes = static_cast<size_t>(stride);
    // Source and target ranges overlap, which memmove allows and memcpy does not.
    if (height > 1) std::memmove(bits, bits + rowBytes, rowBytes * static_cast<size_t>(height - 1));
    // The move leaves the old last row in place, so it has to be blanked to count as the row that
    // entered.
    std::memset(Row(*this, height - 1), 0, rowBytes);
    return 0;
}

int CABitmap::ShiftDown() {
    if (!bits || height <= 0) return 0;
    const size_t rowBytes = static_cast<size_t>(stride);
    if (height > 1) std::memmove(bits + rowBytes, bits, rowBytes * static_cast<size_t>(height - 1));
    // Row 0 still holds its old pixels after the move and is cleared as the entering row.
    std::memset(bits, 0, rowBytes);
    return 0;
}

int CABitmap::ShiftLeftUp() {
    ShiftLeft();
    return ShiftUp();
}

int CABitmap::ShiftLeftDown() {
    ShiftLeft();
    return ShiftDown();
}

int CABitmap::ShiftRightUp() {
    ShiftRight();
    return ShiftUp();
}

int CABitmap::ShiftRightDown() {
    ShiftRight();
    return ShiftDown();
}

// Defines the overload that takes a source: copy it, then shift in place through the overload
// without arguments. Passing the bitmap itself skips the copy, and a failed copy returns its code
// without shifting.
#define CABITMAP_SHIFT_FROM(Name)                     \
    int CABitmap::Name(const CABitmap& source) {      \
        if (&source != this) {                        \
            const int rc = Copy(source);              \
            if (rc != 0) return rc;                   \
        }                                             \
        return Name();                                \
    }
CABITMAP_SHIFT_FROM(ShiftLeft)
CABITMAP_SHIFT_FROM(ShiftRight)
CABITMAP_SHIFT_FROM(ShiftUp)
CABITMAP_SHIFT_FROM(ShiftDown)
CABITMAP_SHIFT_FROM(ShiftLeftUp)
CABITMAP_SHIFT_FROM(ShiftLeftDown)
CABITMAP_SHIFT_FROM(ShiftRightUp)
CABITMAP_SHIFT_FROM(ShiftRightDown)
#undef CABITMAP_SHIFT_FROM

void CABitmap::FlipVertical() {
    if (!bits || height < 2) return;
    const size_t rowBytes = static_cast<size_t>(stride);
    // Stops at half the height, so with 5 rows 0 and 4 swap, 1 and 3 swap, and row 2 stays. Going
    // further would swap the pairs back.
    for (int32_t y = 0; y < height / 2; ++y) {
        uint8_t* a = Row(*this, y);
        uint8_t* b = Row(*this, height - 1 - y);
        std::swap_ranges(a, a + rowBytes, b);
    }
}
