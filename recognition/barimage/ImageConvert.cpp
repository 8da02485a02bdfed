// Building a 1-bit image from a 1-bit record, whole or a rectangle of it,
// optionally from a source with its bytes in exchanged pairs.
#include <cstring>

#include "recognition/barimage/BitKernels.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/RowLayout.h"

namespace {
// Builds the new image apart in made and hands it to Set last, so source may be this very image
// and a refused argument leaves it unchanged. Source rows are read as packed 1-bit pixels, so the
// caller must pass such a record.
constexpr const char* kImageConvertUnit = "imp_image_convert";
}  // namespace

CImpImage& CImpImage::Convert(const IMP_IMAGE* source, int swap, const RECT* rect) {
    if (!source || !source->data) ImpRaise(IMP_E_PARAM, 34, kImageConvertUnit);
    if (rect && (rect->left < 0 || rect->top < 0 || rect->right >= source->xsize || rect->bottom >= source->ysize ||
                 rect->right < rect->left || rect->bottom < rect->top))
        ImpRaise(IMP_E_PARAM, 40, kImageConvertUnit);
    // A rectangle that covers everything counts as whole, which allows plain byte copies instead
    // of bit shifts.
    const bool whole = !rect || (rect->left == 0 && rect->top == 0 && rect->right == source->xsize - 1 &&
                                 rect->bottom == source->ysize - 1);
    const LONG width = whole ? source->xsize : rect->right - rect->left + 1;
    const LONG height = whole ? source->ysize : rect->bottom - rect->top + 1;
    CImpImage made;
    made.Create(width, height, source->xdpi, source->ydpi, 1);
    auto srcRow = [&](LONG y) { return source->data + static_cast<ptrdiff_t>(y) * source->xbyte; };
    if (whole) {
        const LONG bytes = static_cast<LONG>(barimage::PixelBytes(width, 1));
        // Swapped bytes move in pairs, so an odd count is rounded up: with 3 pixel bytes, the last
        // one lies in source byte 3.
        const LONG copied = swap && bytes % 2 ? bytes + 1 : bytes;
        for (LONG y = 0; y < height; ++y) {
            unsigned char* dst = made.lp(y);
            const unsigned char* src = srcRow(y);
            if (!swap) {
                std::memcpy(dst, src, static_cast<size_t>(copied));
                continue;
            }
            for (LONG k = 0; k + 1 < copied; k += 2) {
                dst[k] = src[k + 1];
                dst[k + 1] = src[k];
            }
        }
    } else {
        // For left = 10 and width = 20, CutBits starts at source byte 1, shifts by 2 and keeps the
        // top 4 bits of the third output byte.
        for (LONG y = 0; y < height; ++y)
            barimage::CutBits(made.lp(y), srcRow(rect->top + y), source->xbyte, rect->left, width, swap != 0);
    }
    return Set(made);
}
