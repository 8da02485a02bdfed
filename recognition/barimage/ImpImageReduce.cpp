// Reduction of an image by a small integer factor: OR and counting rules for
// 1-bit text and barcode images, averaging or sampling for grey and colour.
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/BitKernels.h"

#include "recognition/barimage/ImpException.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <vector>

namespace {

constexpr const char* kImpImageReduceUnit = "imp_image_reduce";
constexpr LONG kLineNoPixels = 40;
constexpr LONG kLineSelector = 52;
constexpr LONG kLineFactor = 98;
constexpr LONG kLineNoMemory = 104;

// Bit k (most significant first) of the entry of a 16-pixel group is black
// when pixel 2k or 2k + 1 of the group is.
const std::array<uint8_t, 65536>& PairOrTable() {
    static const auto table = [] {
        std::array<uint8_t, 65536> t{};
        for (unsigned v = 0; v < 65536; ++v) {
            unsigned out = 0;
            for (int k = 0; k < 8; ++k)
                if ((v >> (14 - 2 * k)) & 3u) out |= 0x80u >> k;
            t[v] = static_cast<uint8_t>(out);
        }
        return t;
    }();
    return table;
}

// Two bits per byte: the high one for the byte's first four pixels.
constexpr std::array<uint8_t, 256> MakeQuadOr() {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<uint8_t>(((b & 0xF0) ? 2 : 0) | ((b & 0x0F) ? 1 : 0));
    return t;
}
constexpr auto kQuadOr = MakeQuadOr();


// Moves each two-pixel white gap that starts at an even pixel onto a whole
// pixel pair, so that it survives the pairwise OR: wherever pixels x .. x + 4
// (x odd) of the unchanged word read black, black, white, white, black they
// become black, white, white, black, black.
void PreserveGaps(const uint8_t* src, uint8_t* work, int bytes) {
    for (int i = 0; i + 4 <= bytes; i += 4) {
        const uint32_t w = barimage::loadWord(src + i);
        uint32_t out = w;
        for (int x = 27; x >= 1; x -= 2) {
            const int shift = 27 - x;
            if (((w >> shift) & 0x1Fu) == 0x19u) out = (out & ~(0x1Fu << shift)) | (0x13u << shift);
        }
        barimage::storeWord(work + i, out);
    }
}

void ReduceBits2(const CImpImage& src, CImpImage& dst, bool keepGaps) {
    const auto& table = PairOrTable();
    const int rows = std::min<int>(src.ysize / 2, dst.ysize);
    const int bytes = std::min<int>(dst.xbyte, src.xbyte / 2);
    std::vector<uint8_t> a;
    std::vector<uint8_t> b;
    if (keepGaps) {
        a.resize(src.xbyte);
        b.resize(src.xbyte);
    }
    for (int y = 0; y < rows; ++y) {
        const uint8_t* r0 = src.lp(2 * y);
        const uint8_t* r1 = src.lp(2 * y + 1);
        if (keepGaps) {
            PreserveGaps(r0, a.data(), src.xbyte);
            PreserveGaps(r1, b.data(), src.xbyte);
            r0 = a.data();
            r1 = b.data();
        }
        uint8_t* out = dst.lp(y);
        for (int i = 0; i < bytes; ++i) {
            const unsigned hi = r0[2 * i] | r1[2 * i];
            const unsigned lo = r0[2 * i + 1] | r1[2 * i + 1];
            out[i] = table[(hi << 8) | lo];
        }
    }
}

void ReduceBits4Or(const CImpImage& src, CImpImage& dst) {
    const int pixelBytes = (src.xsize + 7) / 8;
    const int outBytes = (dst.xsize + 7) / 8;
    const uint8_t lastMask = static_cast<uint8_t>(0xFF00u >> (((src.xsize - 1) & 7) + 1));
    std::vector<uint8_t> work(src.xbyte);
    for (int y = 0; y < dst.ysize; ++y) {
        std::fill(work.begin(), work.end(), 0);
        for (int r = 4 * y; r < std::min<int>(4 * y + 4, src.ysize); ++r) {
            const uint8_t* row = src.lp(r);
            for (int i = 0; i < pixelBytes; ++i) work[i] |= row[i];
        }
        work[pixelBytes - 1] &= lastMask;
        uint8_t* out = dst.lp(y);
        for (int i = 0; i < outBytes; ++i) {
            const uint8_t* w = work.data() + 4 * i;
            out[i] = static_cast<uint8_t>((kQuadOr[w[0]] << 6) | (kQuadOr[w[1]] << 4) | (kQuadOr[w[2]] << 2) |
                                          kQuadOr[w[3]]);
        }
    }
}

// Black pixels in columns c0 .. c1 of a row, counting only the three bytes
// from the one that holds c0.
int CountRow(const uint8_t* row, int c0, int c1) {
    const int b0 = c0 / 8;
    const int b1 = std::min(c1 / 8, b0 + 2);
    int n = 0;
    for (int b = b0; b <= b1; ++b) {
        unsigned bits = row[b];
        if (b == b0) bits &= 0xFFu >> (c0 & 7);
        if (b == c1 / 8) bits &= 0xFF00u >> ((c1 & 7) + 1);
        n += CImpImage::BIT_NUMBER[bits & 0xFF];
    }
    return n;
}

void ReduceBits4Count(const CImpImage& src, CImpImage& dst, LONG rule, LONG margin) {
    for (int y = 0; y < dst.ysize; ++y) {
        uint8_t* out = dst.lp(y);
        const int r0 = std::max<int>(0, 4 * y - margin);
        const int r1 = std::min<int>(4 * y + margin + 3, src.ysize - 1);
        for (int x = 0; x < dst.xsize; ++x) {
            bool black = rule < 1;
            if (!black) {
                const int c0 = std::max<int>(0, 4 * x - margin);
                const int c1 = std::min<int>(4 * x + margin + 3, src.xsize - 1);
                int n = 0;
                for (int r = r0; r <= r1 && n < rule; ++r) n += CountRow(src.lp(r), c0, c1);
                black = n >= rule;
            }
            if (black) out[x / 8] |= static_cast<uint8_t>(0x80u >> (x & 7));
        }
    }
}

void ReduceBits8(const CImpImage& src, CImpImage& dst, LONG rule) {
    // Every source byte of a row gives a pixel, as far as the result row holds it.
    const int count = std::min<int>((src.xsize + 7) / 8, dst.xbyte * 8);
    for (int y = 0; y < dst.ysize; ++y) {
        uint8_t* out = dst.lp(y);
        const int rEnd = std::min<int>(8 * y + 8, src.ysize);
        for (int x = 0; x < count; ++x) {
            int n = 0;
            for (int r = 8 * y; r < rEnd; ++r) n += CImpImage::BIT_NUMBER[src.lp(r)[x]];
            if (n >= rule) out[x / 8] |= static_cast<uint8_t>(0x80u >> (x & 7));
        }
    }
}

void ReduceBytes2(const CImpImage& src, CImpImage& dst, int channels, bool sample) {
    const int rows = std::min<int>(src.ysize / 2, dst.ysize);
    const int pixels = std::min<int>(src.xsize / 2, dst.xsize);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* a = src.lp(2 * y);
        const uint8_t* b = src.lp(2 * y + 1);
        uint8_t* out = dst.lp(y);
        if (sample) {
            for (int x = 0; x < pixels; ++x)
                for (int c = 0; c < channels; ++c) out[x * channels + c] = a[2 * x * channels + c];
            continue;
        }
        for (int x = 0; x < pixels; ++x) {
            const int s = 2 * x * channels;
            for (int c = 0; c < channels; ++c)
                out[x * channels + c] =
                    static_cast<uint8_t>((a[s + c] + a[s + channels + c] + b[s + c] + b[s + channels + c] + 2) >> 2);
        }
    }
}

}  // namespace

CImpImage& CImpImage::Reduce(int factor, LONG rule, LONG margin) {
    if (folder == nullptr || data == nullptr) ImpRaise(IMP_E_PARAM, kLineNoPixels, kImpImageReduceUnit);
    if (factor == 1) return *this;
    // A factor below 1 has no result size (and would divide by zero).
    if (factor < 1) ImpRaise(IMP_E_PARAM, kLineFactor, kImpImageReduceUnit);
    if (!valid_bitcnt(bitcnt)) ImpRaise(IMP_E_SELECTOR, kLineSelector, kImpImageReduceUnit);
    const LONG half = factor / 2;
    CImpImage result;
    result.Create(xsize / factor, ysize / factor, (xdpi + half) / factor, (ydpi + half) / factor, bitcnt);
    try {
        if (bitcnt == 1 && factor == 2) {
            ReduceBits2(*this, result, rule != 0);
        } else if (bitcnt == 1 && factor == 4) {
            if (rule == 0)
                ReduceBits4Or(*this, result);
            else
                ReduceBits4Count(*this, result, rule, margin);
        } else if (bitcnt == 1 && factor == 8) {
            ReduceBits8(*this, result, rule);
        } else if (factor == 2) {
            ReduceBytes2(*this, result, bitcnt / 8, rule != 0);
        } else {
            ImpRaise(IMP_E_PARAM, kLineFactor, kImpImageReduceUnit);
        }
    } catch (const std::bad_alloc&) {
        ImpRaise(IMP_E_NOMEMORY, kLineNoMemory, kImpImageReduceUnit);
    }
    return Set(result);
}
