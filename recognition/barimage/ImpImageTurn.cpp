// Block moves of whole images: overlay, upside-down reversal and quarter turns.
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/BitKernels.h"

#include "recognition/barimage/ImpException.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kUnitOverlay = "imp_image_overlay";
constexpr const char* kUnitReverse = "imp_image_reverse";
constexpr const char* kUnitRotate = "imp_image_rotate";
constexpr LONG kLineOverlayNoPixels = 41;
constexpr LONG kLineOverlayPlace = 45;
constexpr LONG kLineOverlayBitcnt = 49;
constexpr LONG kLineOverlaySelector = 88;
constexpr LONG kLineReverse = 31;
constexpr LONG kLineRotateNoPixels = 118;
constexpr LONG kLineRotateBitcnt = 124;


constexpr std::array<uint8_t, 256> MakeBitReverse() {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        int r = 0;
        for (int k = 0; k < 8; ++k)
            if (b & (1 << k)) r |= 0x80 >> k;
        t[b] = static_cast<uint8_t>(r);
    }
    return t;
}
constexpr auto kBitReverse = MakeBitReverse();

// Transposes a 32 x 32 bit matrix in place: bit j (most significant first)
// of word i becomes bit i of word j.
void Transpose32(uint32_t a[32]) {
    uint32_t m = 0x0000FFFFu;
    for (int j = 16; j != 0; j >>= 1, m ^= (m << j)) {
        for (int k = 0; k < 32; k = (k + j + 1) & ~j) {
            const uint32_t t = (a[k] ^ (a[k + j] >> j)) & m;
            a[k] ^= t;
            a[k + j] ^= t << j;
        }
    }
}

// 1-bit quarter turns (1 clockwise, 3 counter-clockwise) in 32 x 32 blocks.
void TurnBitsQuarter(const CImpImage& src, CImpImage& dst, int turns) {
    const int w = src.xsize;
    const int h = src.ysize;
    const int srcWords = (w + 31) / 32;
    const int rowBlocks = (h + 31) / 32;
    uint32_t block[32];
    for (int b = 0; b < rowBlocks; ++b) {
        for (int k = 0; k < srcWords; ++k) {
            const int validCols = std::min(32, w - 32 * k);
            const uint32_t colMask = validCols == 32 ? ~0u : ~(~0u >> validCols);
            uint32_t any = 0;
            for (int i = 0; i < 32; ++i) {
                // A clockwise turn reads the source rows from the bottom up.
                const int row = turns == 1 ? h - 1 - (32 * b + i) : 32 * b + i;
                block[i] = (row >= 0 && row < h) ? barimage::loadWord(src.lp(row) + 4 * k) & colMask : 0;
                any |= block[i];
            }
            if (any == 0) continue;
            Transpose32(block);
            for (int j = 0; j < validCols; ++j) {
                if (block[j] == 0) continue;
                const int col = 32 * k + j;
                const int outRow = turns == 1 ? col : w - 1 - col;
                barimage::storeWord(dst.lp(outRow) + 4 * b, block[j]);
            }
        }
    }
}

// 1-bit half turn: each row read backwards with bytes bit-reversed, then
// realigned so that the spare bits stay at the row's end.
void TurnBitsHalf(const CImpImage& src, CImpImage& dst) {
    const int w = src.xsize;
    const int words = (w + 31) / 32;
    const int bytes = 4 * words;
    const int shift = (32 - w % 32) % 32;
    std::vector<uint8_t> tmp(static_cast<size_t>(bytes) + 1, 0);
    for (int y = 0; y < src.ysize; ++y) {
        const uint8_t* in = src.lp(src.ysize - 1 - y);
        for (int i = 0; i < bytes; ++i) tmp[i] = kBitReverse[in[bytes - 1 - i]];
        uint8_t* out = dst.lp(y);
        const int byteShift = shift / 8;
        const int bitShift = shift % 8;
        for (int i = 0; i < bytes; ++i) {
            const int s = i + byteShift;
            const unsigned hi = s < bytes ? tmp[s] : 0;
            const unsigned lo = s + 1 < bytes ? tmp[s + 1] : 0;
            out[i] = static_cast<uint8_t>(bitShift == 0 ? hi : ((hi << bitShift) | (lo >> (8 - bitShift))));
        }
        // Pixels beyond the width stay white.
        const int spare = w % 8;
        if (spare != 0) out[(w - 1) / 8] &= static_cast<uint8_t>(0xFF00u >> spare);
        for (int i = (w + 7) / 8; i < bytes; ++i) out[i] = 0;
    }
}

void TurnBytes(const CImpImage& src, CImpImage& dst, int turns) {
    const int px = src.bitcnt / 8;
    const int w = src.xsize;
    const int h = src.ysize;
    for (int y = 0; y < dst.ysize; ++y) {
        uint8_t* out = dst.lp(y);
        for (int x = 0; x < dst.xsize; ++x) {
            int sx;
            int sy;
            if (turns == 1) {
                sx = y;
                sy = h - 1 - x;
            } else if (turns == 2) {
                sx = w - 1 - x;
                sy = h - 1 - y;
            } else {
                sx = w - 1 - y;
                sy = x;
            }
            std::memcpy(out + x * px, src.lp(sy) + sx * px, static_cast<size_t>(px));
        }
    }
}

}  // namespace

CImpImage& CImpImage::Overlay(const CImpImage& source, LONG x, LONG y, int mode) {
    if (folder == nullptr || data == nullptr) ImpRaise(IMP_E_PARAM, kLineOverlayNoPixels, kUnitOverlay);
    if (x < 0 || x >= xsize || y < 0 || y >= ysize || (mode != 0 && mode != 1))
        ImpRaise(IMP_E_PARAM, kLineOverlayPlace, kUnitOverlay);
    if (source.bitcnt != bitcnt) ImpRaise(IMP_E_PARAM, kLineOverlayBitcnt, kUnitOverlay);
    if (bitcnt != 1 && bitcnt != 8 && bitcnt != 24) ImpRaise(IMP_E_SELECTOR, kLineOverlaySelector, kUnitOverlay);
    if (source.data == nullptr) return *this;
    StandAlone(this);
    const int aw = std::min<int>(source.xsize, xsize - x);
    const int ah = std::min<int>(source.ysize, ysize - y);
    if (bitcnt == 1) {
        if (mode == 1) Clear(x, y, x + aw - 1, y + ah - 1);
        const int full = aw / 8;
        const int rem = aw % 8;
        const int s = x % 8;
        for (int r = 0; r < ah; ++r) {
            const uint8_t* in = source.lp(r);
            uint8_t* out = lp(y + r) + x / 8;
            auto put = [&](int i, unsigned b) {
                out[i] |= static_cast<uint8_t>(b >> s);
                const uint8_t low = static_cast<uint8_t>(b << (8 - s));
                if (s != 0 && low != 0) out[i + 1] |= low;
            };
            for (int i = 0; i < full; ++i) put(i, in[i]);
            if (rem != 0) put(full, in[full] & (0xFF00u >> rem));
        }
    } else {
        const int px = bitcnt / 8;
        for (int r = 0; r < ah; ++r)
            std::memcpy(lp(y + r) + x * px, source.lp(r), static_cast<size_t>(aw) * px);
    }
    return *this;
}

CImpImage& CImpImage::Overlay(const CImpImage& source, const POINT* at, int mode) {
    return Overlay(source, at->x, at->y, mode);
}

CImpImage& CImpImage::Overlay(const CImpImage& source, const RECT* at, int mode) {
    return Overlay(source, at->left, at->top, mode);
}

CImpImage& CImpImage::Reverse(int how) {
    if (how != 0 || folder == nullptr || data == nullptr) ImpRaise(IMP_E_PARAM, kLineReverse, kUnitReverse);
    StandAlone(this);
    std::vector<uint8_t> tmp(static_cast<size_t>(xbyte));
    for (LONG r = 0; r < ysize / 2; ++r) {
        uint8_t* a = lp(r);
        uint8_t* b = lp(ysize - 1 - r);
        std::memcpy(tmp.data(), a, tmp.size());
        std::memcpy(a, b, tmp.size());
        std::memcpy(b, tmp.data(), tmp.size());
    }
    return *this;
}

CImpImage& CImpImage::Rotate(int n) {
    if (((n % 4) + 4) % 4 != 0) imp_image_rotate(*this, *this, n);
    return *this;
}

void CImpImage::imp_image_rotate(CImpImage& dst, const CImpImage& src, int n) {
    const int turns = ((n % 4) + 4) % 4;
    if (turns == 0) {
        dst.Set(src);
        return;
    }
    if (src.folder == nullptr || src.data == nullptr) ImpRaise(IMP_E_PARAM, kLineRotateNoPixels, kUnitRotate);
    if (src.bitcnt != 1 && (src.bitcnt < 8 || src.bitcnt % 8 != 0)) ImpRaise(IMP_E_PARAM, kLineRotateBitcnt, kUnitRotate);
    CImpImage result;
    if (turns == 2)
        result.Create(src.xsize, src.ysize, src.xdpi, src.ydpi, src.bitcnt);
    else
        result.Create(src.ysize, src.xsize, src.ydpi, src.xdpi, src.bitcnt);
    if (src.bitcnt == 1 && turns == 2)
        TurnBitsHalf(src, result);
    else if (src.bitcnt == 1)
        TurnBitsQuarter(src, result, turns);
    else
        TurnBytes(src, result, turns);
    dst.Set(result);
}
