/*
 * Shrinks 1-bit images by ORing square blocks of pixels, finds the bounding box of the black
 * pixels, and tests colour tables for grey. In the reduction, ReduceOr merges n source lines into
 * one word-aligned buffer, masks off the pixels past the last full block, and lets PackRow squeeze
 * every n adjacent bits into one. Factors 2, 4 and 8 work directly on packed bits, the others
 * through a buffer with one byte per pixel. The bit logic relies on the leftmost pixel being the
 * most significant bit of a loaded word.
 */
#include "recognition/barimage/ImpReduceOr.h"
#include "recognition/barimage/BitKernels.h"

#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr const char* kImpReduceOrUnit = "cimp_reduce";
// Each check in ReduceOr hands its own one of these values to ImpRaise, which keeps the failures
// distinct.
constexpr LONG kLineBitcnt = 61;
constexpr LONG kImpReduceOrLineFactor = 64;
constexpr LONG kLineWidth = 67;
constexpr LONG kLineHeight = 70;
constexpr LONG kImpReduceOrLineNoMemory = 80;
constexpr LONG kMaxSide = 32767;


// The OR of each group of n adjacent bits of a word (most significant first),
// packed into 32 / n bits at the top of the result.
uint32_t PackGroups(uint32_t w, int n) {
    uint32_t out = 0;
    // A shift by 32 is undefined, hence the separate case. For n = 4 the mask starts as
    // 0xF0000000, and w = 0x0F000001 hits groups 1 and 7, giving 0x41000000.
    const uint32_t mask = (n == 32) ? ~0u : ((1u << n) - 1) << (32 - n);
    for (int k = 0; k < 32 / n; ++k)
        if (w & (mask >> (k * n))) out |= 0x80000000u >> k;
    return out;
}

// Pairs (n = 2) through a byte table: four bits per source byte.
constexpr uint8_t PairNibble(int b) {
    // For example 0x41, the pairs 01 00 00 01, gives binary 1001.
    return static_cast<uint8_t>(((b & 0xC0) ? 8 : 0) | ((b & 0x30) ? 4 : 0) | ((b & 0x0C) ? 2 : 0) | ((b & 0x03) ? 1 : 0));
}

// The paths for 8 and for the odd factors and 6 only OR bits into out, so the line must be zero on
// entry. spread is touched by the default path alone.
void PackRow(const uint8_t* buf, int words, int n, uint8_t* out, int outBytes, std::vector<uint8_t>& spread,
             int pixels, int outPixels) {
    switch (n) {
    case 2:
        for (int w = 0; w < words; ++w) {
            const uint8_t* b = buf + 4 * w;
            const uint8_t hi = static_cast<uint8_t>((PairNibble(b[0]) << 4) | PairNibble(b[1]));
            const uint8_t lo = static_cast<uint8_t>((PairNibble(b[2]) << 4) | PairNibble(b[3]));
            // The buffer holds whole words but the output line may end sooner: 5 result pixels at
            // n = 2 use one word and one output byte, so lo is dropped.
            if (2 * w < outBytes) out[2 * w] = hi;
            if (2 * w + 1 < outBytes) out[2 * w + 1] = lo;
        }
        return;
    case 4:
        for (int w = 0; w < words && w < outBytes; ++w) out[w] = static_cast<uint8_t>(PackGroups(barimage::loadWord(buf + 4 * w), 4) >> 24);
        return;
    case 8:
        for (int w = 0; w < words; ++w) {
            const uint8_t nib = static_cast<uint8_t>(PackGroups(barimage::loadWord(buf + 4 * w), 8) >> 28);
            // A word yields only four pixels, so two words share an output byte, the even one in
            // the high half.
            if (w / 2 < outBytes) out[w / 2] |= (w % 2 == 0) ? static_cast<uint8_t>(nib << 4) : nib;
        }
        return;
    default: {
        // One byte per pixel, then each destination pixel ORs n bytes.
        std::memset(spread.data(), 0, spread.size());
        for (int x = 0; x < pixels; ++x) spread[x] = (buf[x >> 3] >> (7 - (x & 7))) & 1;
        for (int x = 0; x < outPixels; ++x) {
            uint8_t any = 0;
            for (int k = 0; k < n; ++k) any |= spread[x * n + k];
            if (any) out[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
        }
        return;
    }
    }
}

}  // namespace

void CImpReduce::ReduceOr(CImpImage& dst, CImpImage& src, LONG n) {
    if (src.bitcnt != 1) ImpRaise(IMP_E_PARAM, kLineBitcnt, kImpReduceOrUnit);
    if (n < 2 || n > 8) ImpRaise(IMP_E_PARAM, kImpReduceOrLineFactor, kImpReduceOrUnit);
    // Requiring at least n pixels each way keeps w and h at 1 or more, so the buffer has a last
    // word to mask below.
    if (src.xsize < n || src.xsize > kMaxSide) ImpRaise(IMP_E_PARAM, kLineWidth, kImpReduceOrUnit);
    if (src.ysize < n || src.ysize > kMaxSide) ImpRaise(IMP_E_PARAM, kLineHeight, kImpReduceOrUnit);
    // Leftover columns and lines that fill no whole block are dropped: 100 columns at n = 3 give
    // 33, and column 99 is ignored.
    const int w = src.xsize / n;
    const int h = src.ysize / n;
    CImpImage result;
    result.Create(w, h, src.xdpi, src.ydpi, 1);
    const int pixels = n * w;  // source pixels that reach the result
    const int words = (pixels + 31) / 32;
    const int outBytes = (w + 7) / 8;
    std::vector<uint8_t> buf;
    std::vector<uint8_t> spread;
    try {
        buf.resize(static_cast<size_t>(words) * 4);
        if (n != 2 && n != 4 && n != 8) spread.resize(static_cast<size_t>(n) * outBytes * 8);
    } catch (const std::bad_alloc&) {
        ImpRaise(IMP_E_NOMEMORY, kImpReduceOrLineNoMemory, kImpReduceOrUnit);
    }
    // With 99 pixels, 3 remain in the last word and the mask is 0xE0000000. A remainder of 0 needs
    // its own case, since the formula would then give 0 and wipe a full word.
    const uint32_t lastMask = (pixels % 32) == 0 ? ~0u : ~(~0u >> (pixels % 32));
    for (int i = 0; i < h; ++i) {
        std::memcpy(buf.data(), src.lp(i * n), buf.size());
        for (int r = 1; r < n; ++r) {
            const uint8_t* row = src.lp(i * n + r);
            for (size_t k = 0; k < buf.size(); ++k) buf[k] |= row[k];
        }
        uint8_t* last = buf.data() + 4 * (words - 1);
        // Without this, dropped columns would set spare bits beyond pixel w - 1 in the packed
        // paths.
        barimage::storeWord(last, barimage::loadWord(last) & lastMask);
        PackRow(buf.data(), words, n, result.lp(i), outBytes, spread, pixels, w);
    }
    // dst is replaced only after the last read of src, so a failure raised earlier leaves it as it
    // was.
    dst.Set(result);
}

int CImpImageUtility::OutsideRect(CImpImage& src, RECT* rect) {
    // The limits start inverted so that the first line with a black pixel sets them all through
    // min and max.
    LONG left = src.xsize - 1;
    LONG top = src.ysize - 1;
    LONG right = 0;
    LONG bottom = 0;
    bool any = false;
    const int words = (src.xsize + 31) / 32;
    const uint32_t lastMask = (src.xsize % 32) == 0 ? ~0u : ~(~0u >> (src.xsize % 32));
    for (LONG y = 0; y < src.ysize; ++y) {
        const uint8_t* row = src.lp(y);
        auto word = [&](int k) {
            // The row may end before a whole word: read only its bytes.
            uint8_t b[4] = {};
            const int avail = std::min<int>(4, static_cast<int>(src.xbyte) - 4 * k);
            std::memcpy(b, row + 4 * k, static_cast<size_t>(avail));
            const uint32_t v = barimage::loadWord(b);
            return k == words - 1 ? v & lastMask : v;
        };
        int first = -1;
        for (int k = 0; k < words; ++k)
            if (uint32_t v = word(k)) {
                // If word 1 is 0x00100000, it has 11 leading zeros, so the pixel is 32 + 11 = 43.
                // The backward scan agrees: 32 + 31 - 20 = 43.
                first = k * 32 + std::countl_zero(v);
                break;
            }
        if (first < 0) continue;
        int lastPixel = first;
        for (int k = words - 1; k >= 0; --k)
            if (uint32_t v = word(k)) {
                lastPixel = k * 32 + 31 - std::countr_zero(v);
                break;
            }
        any = true;
        left = std::min<LONG>(left, first);
        right = std::max<LONG>(right, lastPixel);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // A null rect is allowed when the caller only wants to know whether the image has black
    // pixels.
    if (rect != nullptr) *rect = RECT{left, top, right, bottom};
    return any ? 1 : 0;
}

int ImpIsGreyColorTable(const unsigned char* entries, unsigned count) {
    if (entries == nullptr || count < 1 || count > 256) return 0;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned char* e = entries + 4 * i;
        // The fourth byte of an entry is ignored. Greys may come in any order and repeat, so
        // passing does not mean that index equals brightness.
        if (e[0] != e[1] || e[1] != e[2]) return 0;
    }
    return 1;
}
