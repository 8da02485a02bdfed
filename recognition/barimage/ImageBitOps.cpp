// Bit operations on 1-bit images and byte operations on 8- and 24-bit images.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>

#include "recognition/barimage/BitKernels.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/RowLayout.h"

namespace {

// Combines an image in place with another one, or inverts it. 1-bit images are handled as packed
// 32-bit words, 8- and 24-bit images byte by byte with results kept within 0 to 255. Add, Sub and
// Diff require equal depths and pass 1-bit images to Or, And and Xor, others to grayoperate_img.
// The two images may differ in size: rows and words outside their overlap, counted from the top
// left, keep their old content.
constexpr const char* kImageBitOpsUnit = "imp_image_bitop";

enum class BitOp { And, Or, Xor, Andnot };

template <BitOp op>
void CombineRow(uint8_t* dst, const uint8_t* src, LONG words) {
    // Words are loaded in host byte order, which is harmless here because these operations treat
    // each bit on its own. The memcpy calls avoid any demand on row alignment.
    for (LONG i = 0; i < words; ++i) {
        uint32_t a, b;
        std::memcpy(&a, dst + 4 * i, 4);
        std::memcpy(&b, src + 4 * i, 4);
        if constexpr (op == BitOp::And) a &= b;
        if constexpr (op == BitOp::Or) a |= b;
        if constexpr (op == BitOp::Xor) a ^= b;
        if constexpr (op == BitOp::Andnot) a &= ~b;
        std::memcpy(dst + 4 * i, &a, 4);
    }
}

// The word-wise combination of two 1-bit images over their overlap.
template <BitOp op>
void Combine(CImpImage& image, const IMP_IMAGE& other) {
    const LONG rows = std::min(image.ysize, other.ysize);
    const LONG words = std::min(image.xbyte, other.xbyte) / 4;
    for (LONG y = 0; y < rows; ++y) {
        uint8_t* row = image.lp(y);
        CombineRow<op>(row, other.data + static_cast<ptrdiff_t>(y) * other.xbyte, words);
        // Or and Xor can bring in black pixels from a wider image: with xsize 40 the second word
        // also carries pixels 40 to 63, which must return to 0. And and Andnot can only clear
        // bits, so they skip this.
        if constexpr (op == BitOp::Or || op == BitOp::Xor) barimage::ClearSpareBits(row, image.xsize);
    }
}

enum GreyOp { kAdd = 6, kSub = 7, kDiff = 8 };

void GreyRow(uint8_t* p, const uint8_t* q, LONG n, int operation) {
    switch (operation) {
    case kAdd:
        // The operands are promoted to int, so the limit is applied before narrowing: 200 + 100
        // gives 300 and is stored as 255, where a plain byte sum would wrap to 44.
        for (LONG i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(std::min(p[i] + q[i], 255));
        break;
    case kSub:
        for (LONG i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(std::max(p[i] - q[i], 0));
        break;
    default:
        for (LONG i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(std::abs(p[i] - q[i]));
        break;
    }
}

}  // namespace

CImpImage& CImpImage::And(const IMP_IMAGE& other) {
    if (bitcnt != 1) ImpRaise(IMP_E_PARAM, 56, kImageBitOpsUnit);
    StandAlone(this);
    // The pointers are compared after StandAlone because data is what the loop is about to write
    // through. An operand with the same pixel buffer is refused, so an image cannot be combined
    // with itself.
    if (!data || !other.data || data == other.data) ImpRaise(IMP_E_PARAM, 62, kImageBitOpsUnit);
    Combine<BitOp::And>(*this, other);
    return *this;
}

CImpImage& CImpImage::Or(const IMP_IMAGE& other) {
    if (bitcnt != 1) ImpRaise(IMP_E_PARAM, 71, kImageBitOpsUnit);
    StandAlone(this);
    if (!data || !other.data || data == other.data) ImpRaise(IMP_E_PARAM, 77, kImageBitOpsUnit);
    Combine<BitOp::Or>(*this, other);
    return *this;
}

CImpImage& CImpImage::Xor(const IMP_IMAGE& other) {
    if (bitcnt != 1) ImpRaise(IMP_E_PARAM, 86, kImageBitOpsUnit);
    StandAlone(this);
    if (!data || !other.data || data == other.data) ImpRaise(IMP_E_PARAM, 92, kImageBitOpsUnit);
    Combine<BitOp::Xor>(*this, other);
    return *this;
}

CImpImage& CImpImage::Andnot(const IMP_IMAGE& other) {
    if (bitcnt != 1) ImpRaise(IMP_E_PARAM, 122, kImageBitOpsUnit);
    StandAlone(this);
    if (!data || !other.data || data == other.data) ImpRaise(IMP_E_PARAM, 128, kImageBitOpsUnit);
    Combine<BitOp::Andnot>(*this, other);
    return *this;
}

// Stores a and not b here; the previous pixels do not enter the result. The checks let b share
// this image's pixels, which works because both source words are loaded before the result word is
// stored.
CImpImage& CImpImage::Andnot(const IMP_IMAGE& a, const IMP_IMAGE& b) {
    if (bitcnt != 1) ImpRaise(IMP_E_PARAM, 137, kImageBitOpsUnit);
    StandAlone(this);
    if (!data || !a.data || !b.data || &a == this || a.data == data || a.data == b.data)
        ImpRaise(IMP_E_PARAM, 143, kImageBitOpsUnit);
    const LONG rows = std::min({ysize, a.ysize, b.ysize});
    // The smallest width is rounded up to whole words: 40 pixels give 2 words, so pixels 40 to 63
    // of the row are replaced as well.
    const LONG words = (std::min({xsize, a.xsize, b.xsize}) + 31) / 32;
    for (LONG y = 0; y < rows; ++y) {
        uint8_t* row = lp(y);
        const uint8_t* ra = a.data + static_cast<ptrdiff_t>(y) * a.xbyte;
        const uint8_t* rb = b.data + static_cast<ptrdiff_t>(y) * b.xbyte;
        for (LONG i = 0; i < words; ++i) {
            uint32_t wa, wb;
            std::memcpy(&wa, ra + 4 * i, 4);
            std::memcpy(&wb, rb + 4 * i, 4);
            wa &= ~wb;
            std::memcpy(row + 4 * i, &wa, 4);
        }
    }
    return *this;
}

CImpImage& CImpImage::Not() {
    StandAlone(this);
    if (bitcnt == 1) {
        if (!data) ImpRaise(IMP_E_PARAM, 113, kImageBitOpsUnit);
        for (LONG y = 0; y < ysize; ++y) {
            uint8_t* row = lp(y);
            for (LONG i = 0; i < xbyte / 4 * 4; ++i) row[i] = static_cast<uint8_t>(~row[i]);
            // Inverting whole words turns the zero bits after the last pixel black, so they are
            // cleared again.
            barimage::ClearSpareBits(row, xsize);
        }
        return *this;
    }
    // Only pixel bytes are inverted, each value v becoming 255 - v, and row padding stays as it
    // is. The product is formed in 64 bits before the division.
    const LONG bytes = static_cast<LONG>(int64_t{xsize} * bitcnt / 8);
    for (LONG y = 0; y < ysize; ++y) {
        uint8_t* row = lp(y);
        for (LONG i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(~row[i]);
    }
    return *this;
}

CImpImage& CImpImage::Add(const CImpImage& other) {
    if (bitcnt != other.bitcnt) ImpRaise(IMP_E_PARAM, 155, kImageBitOpsUnit);
    return bitcnt == 1 ? Or(other) : grayoperate_img(other, kAdd);
}

CImpImage& CImpImage::Sub(const CImpImage& other) {
    if (bitcnt != other.bitcnt) ImpRaise(IMP_E_PARAM, 168, kImageBitOpsUnit);
    return bitcnt == 1 ? And(other) : grayoperate_img(other, kSub);
}

CImpImage& CImpImage::Diff(const CImpImage& other) {
    if (bitcnt != other.bitcnt) ImpRaise(IMP_E_PARAM, 181, kImageBitOpsUnit);
    return bitcnt == 1 ? Xor(other) : grayoperate_img(other, kDiff);
}

// Equal depths are a precondition that Add, Sub and Diff check: the byte count per row comes from
// this image's bitcnt alone, for example 10 pixels of 24 bits give 30 bytes.
CImpImage& CImpImage::grayoperate_img(const CImpImage& other, int operation) {
    if ((bitcnt != 8 && bitcnt != 24) || !data || !other.data) ImpRaise(IMP_E_PARAM, 198, kImageBitOpsUnit);
    StandAlone(this);
    const LONG rows = std::min(ysize, other.ysize);
    const LONG bytes = static_cast<LONG>(int64_t{std::min(xsize, other.xsize)} * bitcnt / 8);
    for (LONG y = 0; y < rows; ++y) GreyRow(lp(y), other.lp(y), bytes, operation);
    return *this;
}
