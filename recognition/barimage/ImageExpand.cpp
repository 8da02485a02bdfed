// Dilation of the black pixels of 1-bit images: 3 x 3, horizontal, vertical
// and towards the upper left. Kernels work on 32-bit words or bytes.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "recognition/barimage/BitKernels.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

using barimage::loadWord;
using barimage::storeWord;

namespace {

constexpr const char* kImageExpandUnit = "imp_image_expan";

// Horizontal 3-pixel dilation of one row of `words` words into out.
void hDilateRow(uint32_t* out, const unsigned char* row, LONG words) {
    uint32_t prev = 0;
    uint32_t cur = words > 0 ? loadWord(row) : 0;
    for (LONG i = 0; i < words; ++i) {
        const uint32_t next = i + 1 < words ? loadWord(row + 4 * (i + 1)) : 0;
        out[i] = cur | cur << 1 | cur >> 1 | prev << 31 | next >> 31;
        prev = cur;
        cur = next;
    }
}

bool anySet(const uint32_t* w, LONG n) {
    for (LONG i = 0; i < n; ++i)
        if (w[i]) return true;
    return false;
}

// One 3 x 3 dilation in place. The horizontal step of row y + 1 is made before
// row y is written, so every step reads unchanged rows.
void dilate3x3(unsigned char* data, LONG height, LONG stride, LONG words, uint32_t* prev, uint32_t* cur,
               uint32_t* next) {
    std::fill_n(prev, words, 0u);
    hDilateRow(cur, data, words);
    bool curSet = anySet(cur, words), prevSet = false;
    for (LONG y = 0; y < height; ++y) {
        bool nextSet = false;
        if (y + 1 < height) {
            hDilateRow(next, data + (y + 1) * stride, words);
            nextSet = anySet(next, words);
        } else {
            std::fill_n(next, words, 0u);
        }
        if (prevSet || curSet || nextSet) {
            unsigned char* row = data + y * stride;
            for (LONG i = 0; i < words; ++i)
                if (const uint32_t v = prev[i] | cur[i] | next[i]) storeWord(row + 4 * i, v);
        }
        std::swap(prev, cur);
        std::swap(cur, next);
        prevSet = curSet;
        curSet = nextSet;
    }
}

// Spreads one row of `len` bytes by k (1..7) pixels: to both sides, or to the
// left only. Bits leaving the row's bytes are dropped.
void spreadRow(unsigned char* row, LONG len, int k, bool leftOnly) {
    uint32_t prev = 0;
    for (LONG i = 0; i < len; ++i) {
        const uint32_t cur = row[i];
        const uint32_t next = i + 1 < len ? row[i + 1] : 0;
        const uint32_t win = prev << 16 | cur << 8 | next;
        uint32_t acc = win;
        for (int s = 1; s <= k; ++s) acc |= leftOnly ? win << s : (win << s | win >> s);
        row[i] = static_cast<unsigned char>(acc >> 8);
        prev = cur;
    }
}

void checkArgs(const CImpImage& img, int n) {
    if (img.data == nullptr || n < 0 || img.xsize < 0 || img.ysize < 0) ImpRaise(IMP_E_PARAM, __LINE__, kImageExpandUnit);
}

}  // namespace

CImpImage& CImpImage::Expand(int n, const char* mode) {
    if (data == nullptr || bitcnt != 1) ImpRaise(IMP_E_PARAM, __LINE__, kImageExpandUnit);
    if (mode != nullptr) {
        switch (mode[0]) {
            case 'h':
                return hExpand(n);
            case 'k':
                return kExpand(n);
            case 'v':
                return vExpand(n);
            default:
                ImpRaise(IMP_E_PARAM, __LINE__, kImageExpandUnit);
        }
    }
    checkArgs(*this, n);
    if (n == 0 || xsize == 0 || ysize == 0) return *this;
    StandAlone(this);
    const LONG words = (xsize + 31) / 32;
    std::unique_ptr<uint32_t[]> rows(new (std::nothrow) uint32_t[3 * static_cast<size_t>(xbyte / 4 + 1)]());
    if (!rows) ImpRaise(IMP_E_NOMEMORY, __LINE__, kImageExpandUnit);
    const LONG w = xbyte / 4 + 1;
    for (int rep = 0; rep < n; ++rep)
        dilate3x3(data, ysize, xbyte, words, rows.get(), rows.get() + w, rows.get() + 2 * w);
    return *this;
}

CImpImage& CImpImage::hExpand(int n) {
    checkArgs(*this, n);
    if (n == 0 || xsize == 0 || ysize == 0) return *this;
    StandAlone(this);
    const LONG len = (xsize + 7) / 8;
    for (int left = n; left > 0;) {
        const int k = std::min(left, 7);
        for (LONG y = 0; y < ysize; ++y) spreadRow(lp(y), len, k, false);
        left -= k;
    }
    return *this;
}

CImpImage& CImpImage::vExpand(int n) {
    checkArgs(*this, n);
    if (n == 0 || xsize == 0 || ysize == 0) return *this;
    StandAlone(this);
    const LONG words = xbyte / 4;
    const size_t rowBytes = static_cast<size_t>(words) * 4;
    for (int left = n; left > 0;) {
        const int k = std::min(left, 8);
        // Output row y is the OR of input rows y - k .. y + k. The rows below
        // y are still unchanged in the image; the k input rows above it are
        // kept aside in a ring of k rows.
        std::vector<uint32_t> ring, saved;
        try {
            ring.resize(static_cast<size_t>(words) * k);
            saved.resize(static_cast<size_t>(words));
        } catch (const std::bad_alloc&) {
            ImpRaise(IMP_E_NOMEMORY, __LINE__, kImageExpandUnit);
        }
        for (LONG y = 0; y < ysize; ++y) {
            uint32_t* out = reinterpret_cast<uint32_t*>(lp(y));
            std::memcpy(saved.data(), out, rowBytes);
            const LONG y1 = std::min(ysize - 1, y + static_cast<LONG>(k));
            for (LONG yy = y + 1; yy <= y1; ++yy) {
                const uint32_t* src = reinterpret_cast<const uint32_t*>(lp(yy));
                for (LONG i = 0; i < words; ++i) out[i] |= src[i];
            }
            const LONG above = std::min(y, static_cast<LONG>(k));
            for (LONG j = 1; j <= above; ++j) {
                const uint32_t* src = &ring[static_cast<size_t>((y - j) % k) * words];
                for (LONG i = 0; i < words; ++i) out[i] |= src[i];
            }
            std::memcpy(&ring[static_cast<size_t>(y % k) * words], saved.data(), rowBytes);
        }
        left -= k;
    }
    return *this;
}

CImpImage& CImpImage::kExpand(int n) {
    checkArgs(*this, n);
    if (n == 0 || xsize == 0 || ysize == 0) return *this;
    StandAlone(this);
    const LONG len = xsize / 8;
    if (len == 0) return *this;
    for (LONG y = 0; y < ysize; ++y) {
        unsigned char* row = lp(y);
        for (int left = n; left > 0;) {
            const int k = std::min(left, 7);
            spreadRow(row, len, k, true);
            left -= k;
        }
        const LONG up = std::min(static_cast<LONG>(n), y);
        for (LONG j = 1; j <= up; ++j) {
            unsigned char* above = lp(y - j);
            for (LONG i = 0; i < len; ++i) above[i] |= row[i];
        }
    }
    return *this;
}
