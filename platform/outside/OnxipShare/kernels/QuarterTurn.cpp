// Quarter turns of 1-, 8- and 24-bit images. Odd turns are transposes with
// one axis reversed: 8-bit images go through 8 x 8 byte blocks (SSE2 where
// the compiler targets it), 1-bit images through 8 x 8 bit blocks held in
// one 64-bit word; the blocks are visited in square tiles so that the rows
// written stay in cache. Half turns reverse whole rows.
#include "platform/outside/OnxipShare/kernels/Kernels.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace onxipshare {

namespace {

uint8_t g_bitReverse[256];

void FillTables() {
    for (int i = 0; i < 256; ++i) {
        uint8_t r = 0;
        for (int b = 0; b < 8; ++b)
            if (i & (1 << b)) r |= static_cast<uint8_t>(0x80 >> b);
        g_bitReverse[i] = r;
    }
}

// ---- 8-bit blocks.

// out[m][k] = in[k][m] for an 8 x 8 block of bytes: in[k] is the k-th input
// row, out[m] the m-th output row.
inline void Transpose8x8Bytes(const uint8_t* const in[8], uint8_t* const out[8]) {
#if defined(__SSE2__)
    const __m128i a0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[0]));
    const __m128i a1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[1]));
    const __m128i a2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[2]));
    const __m128i a3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[3]));
    const __m128i a4 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[4]));
    const __m128i a5 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[5]));
    const __m128i a6 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[6]));
    const __m128i a7 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in[7]));
    const __m128i b0 = _mm_unpacklo_epi8(a0, a1);
    const __m128i b1 = _mm_unpacklo_epi8(a2, a3);
    const __m128i b2 = _mm_unpacklo_epi8(a4, a5);
    const __m128i b3 = _mm_unpacklo_epi8(a6, a7);
    const __m128i c0 = _mm_unpacklo_epi16(b0, b1);
    const __m128i c1 = _mm_unpackhi_epi16(b0, b1);
    const __m128i c2 = _mm_unpacklo_epi16(b2, b3);
    const __m128i c3 = _mm_unpackhi_epi16(b2, b3);
    const __m128i d0 = _mm_unpacklo_epi32(c0, c2);
    const __m128i d1 = _mm_unpackhi_epi32(c0, c2);
    const __m128i d2 = _mm_unpacklo_epi32(c1, c3);
    const __m128i d3 = _mm_unpackhi_epi32(c1, c3);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out[0]), d0);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out[1]), _mm_unpackhi_epi64(d0, d0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out[2]), d1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out[3]), _mm_unpackhi_epi64(d1, d1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out[4]), d2);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out[5]), _mm_unpackhi_epi64(d2, d2));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out[6]), d3);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out[7]), _mm_unpackhi_epi64(d3, d3));
#else
    for (int m = 0; m < 8; ++m)
        for (int k = 0; k < 8; ++k) out[m][k] = in[k][m];
#endif
}

// Copies one pixel of bpp bytes.
template <int Bpp>
inline void CopyPixel(const uint8_t* s, uint8_t* d) {
    if constexpr (Bpp == 1) {
        *d = *s;
    } else {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
}

// The destination position of source pixel (x, y) under an odd turn:
// clockwise (y, x) -> (h - 1 - y, x); anticlockwise -> (y, w - 1 - x).
// Visits the block destination row by destination row (one source column
// each), so that writes run along rows.
template <int Bpp>
void TurnRegion(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int32_t w, int32_t h,
                bool clockwise, int32_t y0, int32_t y1, int32_t x0, int32_t x1) {
    const int32_t n = y1 - y0;
    for (int32_t x = x0; x < x1; ++x) {
        if (clockwise) {
            // Destination row x, columns h - y1 .. h - 1 - y0: source rows y1 - 1 down to y0.
            const uint8_t* s = src + static_cast<ptrdiff_t>(y1 - 1) * srcStep + static_cast<ptrdiff_t>(x) * Bpp;
            uint8_t* d = dst + static_cast<ptrdiff_t>(x) * dstStep + static_cast<ptrdiff_t>(h - y1) * Bpp;
            for (int32_t k = 0; k < n; ++k, s -= srcStep, d += Bpp) CopyPixel<Bpp>(s, d);
        } else {
            // Destination row w - 1 - x, columns y0 .. y1 - 1: source rows y0 up.
            const uint8_t* s = src + static_cast<ptrdiff_t>(y0) * srcStep + static_cast<ptrdiff_t>(x) * Bpp;
            uint8_t* d = dst + static_cast<ptrdiff_t>(w - 1 - x) * dstStep + static_cast<ptrdiff_t>(y0) * Bpp;
            for (int32_t k = 0; k < n; ++k, s += srcStep, d += Bpp) CopyPixel<Bpp>(s, d);
        }
    }
}

void TurnOdd8(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int32_t w, int32_t h,
              bool clockwise, int32_t tile) {
    const int32_t w8 = w & ~7, h8 = h & ~7;
    const uint8_t* in[8];
    uint8_t* out[8];
    for (int32_t ty = 0; ty < h8; ty += tile) {
        const int32_t tyEnd = std::min(h8, ty + tile);
        for (int32_t tx = 0; tx < w8; tx += tile) {
            const int32_t txEnd = std::min(w8, tx + tile);
            for (int32_t r0 = ty; r0 < tyEnd; r0 += 8) {
                for (int32_t c0 = tx; c0 < txEnd; c0 += 8) {
                    if (clockwise) {
                        // Output row c0 + m holds the column read bottom up.
                        for (int k = 0; k < 8; ++k) in[k] = src + (r0 + 7 - k) * srcStep + c0;
                        uint8_t* base = dst + static_cast<ptrdiff_t>(c0) * dstStep + (h - 8 - r0);
                        for (int m = 0; m < 8; ++m) out[m] = base + m * dstStep;
                    } else {
                        for (int k = 0; k < 8; ++k) in[k] = src + (r0 + k) * srcStep + c0;
                        uint8_t* base = dst + static_cast<ptrdiff_t>(w - 1 - c0) * dstStep + r0;
                        for (int m = 0; m < 8; ++m) out[m] = base - m * dstStep;
                    }
                    Transpose8x8Bytes(in, out);
                }
            }
        }
    }
    TurnRegion<1>(src, srcStep, dst, dstStep, w, h, clockwise, 0, h, w8, w);
    TurnRegion<1>(src, srcStep, dst, dstStep, w, h, clockwise, h8, h, 0, w8);
}

void TurnOdd24(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int32_t w, int32_t h,
               bool clockwise, int32_t tile) {
    for (int32_t ty = 0; ty < h; ty += tile)
        for (int32_t tx = 0; tx < w; tx += tile)
            TurnRegion<3>(src, srcStep, dst, dstStep, w, h, clockwise, ty, std::min(h, ty + tile), tx,
                          std::min(w, tx + tile));
}

// Reverses n bytes of s into d.
void ReverseBytes(const uint8_t* s, uint8_t* d, int32_t n) {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16 - i));
        v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
        v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
        v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
        v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
    }
#endif
    for (; i < n; ++i) d[i] = s[n - 1 - i];
}

void HalfTurn8(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; ++y) ReverseBytes(src + (h - 1 - y) * srcStep, dst + y * dstStep, w);
}

#if defined(__SSE2__)
// Reverses the pixel order of a colour row s of w pixels into d, five
// pixels a step: a 16-byte load takes the five with the byte before them,
// and the store's 16th byte, the next pixel's first, is written again by
// the next step. The steps stop while a pixel is left on both sides, so
// no load or store passes the row. The pixels done.
__attribute__((target("ssse3"))) int32_t ReversePixels24Ssse3(const uint8_t* s, uint8_t* d, int32_t w) {
    const __m128i order = _mm_setr_epi8(13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, -1);
    int32_t x = 0;
    for (; x + 5 < w; x += 5) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + static_cast<ptrdiff_t>(w - 5 - x) * 3 - 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + static_cast<ptrdiff_t>(x) * 3), _mm_shuffle_epi8(v, order));
    }
    return x;
}
#endif

void HalfTurn24(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int32_t w, int32_t h) {
#if defined(__SSE2__)
    static const bool shuffle = __builtin_cpu_supports("ssse3");
#endif
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = src + (h - 1 - y) * srcStep;
        uint8_t* d = dst + y * dstStep;
        int32_t x = 0;
#if defined(__SSE2__)
        if (shuffle) x = ReversePixels24Ssse3(row, d, w);
#endif
        const uint8_t* s = row + static_cast<ptrdiff_t>(w - 1 - x) * 3;
        for (d += static_cast<ptrdiff_t>(x) * 3; x < w; ++x, s -= 3, d += 3) CopyPixel<3>(s, d);
    }
}

// ---- 1-bit blocks.

// Transposes an 8 x 8 bit matrix: row k in byte 7 - k (row 0 highest),
// column m in bit 7 - m of its row.
inline uint64_t Transpose8x8Bits(uint64_t x) {
    uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    return x;
}

// Odd turns of a 1-bit image. Destination byte column bj holds, in its bit
// k (highest first), source row rows[k]; source byte bx holds the source
// columns 8 bx + m, which land on destination row dstRow(8 bx + m).
void TurnOdd1(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int32_t w, int32_t h,
              bool clockwise, int32_t tile) {
    const int32_t dstBytes = (h + 7) / 8, srcBytes = (w + 7) / 8;
    const int32_t chunk = std::max(1, tile / 8);
    static const uint8_t kZeroRow[1] = {0};
    for (int32_t bx0 = 0; bx0 < srcBytes; bx0 += chunk) {
        const int32_t bxEnd = std::min(srcBytes, bx0 + chunk);
        for (int32_t bj = 0; bj < dstBytes; ++bj) {
            const uint8_t* rows[8];
            ptrdiff_t rowStep[8];
            for (int k = 0; k < 8; ++k) {
                const int32_t y = clockwise ? h - 1 - (8 * bj + k) : 8 * bj + k;
                const bool inside = y >= 0 && y < h;
                rows[k] = inside ? src + y * srcStep : kZeroRow;
                rowStep[k] = inside ? 1 : 0;
            }
            for (int32_t bx = bx0; bx < bxEnd; ++bx) {
                uint64_t x = 0;
                for (int k = 0; k < 8; ++k) x = (x << 8) | rows[k][bx * rowStep[k]];
                x = Transpose8x8Bits(x);
                const int32_t last = std::min(8, w - 8 * bx);
                for (int m = 0; m < last; ++m) {
                    const int32_t c = 8 * bx + m;
                    const int32_t row = clockwise ? c : w - 1 - c;
                    dst[row * dstStep + bj] = static_cast<uint8_t>(x >> (56 - 8 * m));
                }
            }
        }
    }
}

#if defined(__SSE2__)
// The bits of sixteen bytes of a 1-bit row reversed, byte order and bits in
// each byte: byte j of the result is the bit reverse of s[15 - j].
__attribute__((target("ssse3"))) inline __m128i ReverseBits128(const uint8_t* s) {
    const __m128i bytes = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    // A nibble's bits reversed, into the high nibble and into the low one.
    const __m128i high = _mm_setr_epi8(0x00, static_cast<char>(0x80), 0x40, static_cast<char>(0xC0), 0x20,
                                       static_cast<char>(0xA0), 0x60, static_cast<char>(0xE0), 0x10,
                                       static_cast<char>(0x90), 0x50, static_cast<char>(0xD0), 0x30,
                                       static_cast<char>(0xB0), 0x70, static_cast<char>(0xF0));
    const __m128i low = _mm_setr_epi8(0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE, 0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), bytes);
    return _mm_or_si128(_mm_shuffle_epi8(high, _mm_and_si128(v, nibble)),
                        _mm_shuffle_epi8(low, _mm_and_si128(_mm_srli_epi16(v, 4), nibble)));
}

// Destination bytes k of HalfTurn1's row, sixteen a step: the reversed
// bytes at k and k + 1, shifted by the pad bits. The steps stop while a
// byte is left, so that the loads stay within the row. The bytes done.
__attribute__((target("ssse3"))) int32_t HalfTurnRow1Ssse3(const uint8_t* s, uint8_t* d, int32_t n, int32_t pad) {
    const __m128i keepHigh = _mm_set1_epi8(static_cast<char>((0xFF << pad) & 0xFF));
    const __m128i keepLow = _mm_set1_epi8(static_cast<char>(0xFF >> (8 - pad)));
    const __m128i left = _mm_cvtsi32_si128(pad), right = _mm_cvtsi32_si128(8 - pad);
    int32_t k = 0;
    for (; k + 17 <= n; k += 16) {
        const __m128i r0 = ReverseBits128(s + n - 16 - k);  // reversed bytes k .. k + 15
        const __m128i r1 = ReverseBits128(s + n - 17 - k);  // k + 1 .. k + 16
        const __m128i v = _mm_or_si128(_mm_and_si128(_mm_sll_epi16(r0, left), keepHigh),
                                       _mm_and_si128(_mm_srl_epi16(r1, right), keepLow));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), v);
    }
    return k;
}
#endif

void HalfTurn1(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int32_t w, int32_t h) {
    const int32_t n = (w + 7) / 8;
    const int32_t pad = n * 8 - w;  // unused bits at the end of a row
#if defined(__SSE2__)
    static const bool shuffle = __builtin_cpu_supports("ssse3");
#endif
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = src + (h - 1 - y) * srcStep;
        uint8_t* d = dst + y * dstStep;
        int32_t k = 0;
#if defined(__SSE2__)
        if (shuffle) k = HalfTurnRow1Ssse3(s, d, n, pad);
#endif
        // Reversed bytes put the pad bits first; shift them out.
        for (; k < n; ++k) {
            const uint32_t hi = g_bitReverse[s[n - 1 - k]];
            const uint32_t lo = k + 1 < n ? g_bitReverse[s[n - 2 - k]] : 0;
            d[k] = static_cast<uint8_t>(((hi << 8 | lo) << pad) >> 8);
        }
        if (pad) d[n - 1] &= static_cast<uint8_t>(0xFF << pad);
    }
}

std::once_flag g_tablesOnce;

}  // namespace

void InitTables() { std::call_once(g_tablesOnce, FillTables); }

const uint8_t* BitReverseTable() {
    InitTables();
    return g_bitReverse;
}

void TurnQuarter1(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int32_t width,
                  int32_t height, int32_t quarterTurns, int32_t tile) {
    InitTables();
    const int32_t dstWidth = quarterTurns == 2 ? width : height;
    const int32_t dstHeight = quarterTurns == 2 ? height : width;
    if (quarterTurns == 2)
        HalfTurn1(src, srcStep, dst, dstStep, width, height);
    else
        TurnOdd1(src, srcStep, dst, dstStep, width, height, quarterTurns == 1, tile);
    // The rest of every destination row after its last pixel byte is zero.
    const int32_t used = (dstWidth + 7) / 8;
    if (dstStep > used)
        for (int32_t y = 0; y < dstHeight; ++y) std::memset(dst + y * dstStep + used, 0, dstStep - used);
}

void TurnQuarter8(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int32_t width,
                  int32_t height, int32_t quarterTurns, int32_t tile) {
    if (quarterTurns == 2)
        HalfTurn8(src, srcStep, dst, dstStep, width, height);
    else
        TurnOdd8(src, srcStep, dst, dstStep, width, height, quarterTurns == 1, tile);
}

void TurnQuarter24(const uint8_t* src, ptrdiff_t srcStep, uint8_t* dst, ptrdiff_t dstStep, int32_t width,
                   int32_t height, int32_t quarterTurns, int32_t tile) {
    if (quarterTurns == 2)
        HalfTurn24(src, srcStep, dst, dstStep, width, height);
    else
        TurnOdd24(src, srcStep, dst, dstStep, width, height, quarterTurns == 1, tile);
}

}  // namespace onxipshare
