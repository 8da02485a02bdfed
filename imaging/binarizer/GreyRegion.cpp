/*
 * Cuts an inclusive rectangle out of an 8-bit or 24-bit bitmap as one 8-bit plane, and allocates
 * and frees output bitmaps. A whole 8-bit image is used in place, so the caller's bits must
 * outlive the region; other accepted input is copied. Readers go through px, while owned is set
 * just for a copy and tells Release what to free.
 */
#include "imaging/binarizer/GreyRegion.h"

#include "imaging/binarizer/Binarizer.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/base/Bitmap.h"

#include <cstring>

namespace binarizer {

// The weights add up to 1000, so white gives 255500 / 1000 = 255 and the cast cannot overflow.
uint8_t Grey1000(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint8_t>((299u * r + 587u * g + 114u * b + 500u) / 1000u);
}

// The weights add up to 1024, which the shift divides out: white gives 261632 >> 10 = 255.
uint8_t Grey1024(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint8_t>((306u * r + 601u * g + 117u * b + 512u) >> 10);
}

void GreyRegion::Release() {
    if (owned) tracked_free(owned, "GreyRegion", __LINE__);
    owned = nullptr;
    px = nullptr;
}

int BuildGreyRegion(const plat::BITMAPINFOHEADER* header, const uint8_t* bits, int left, int top, int right,
                    int bottom, GreyFormula formula, GreyRegion& out) {
    // This reset frees nothing, so a region that owns a copy must be released before it is reused.
    out = GreyRegion{};
    const int depth = header->biBitCount;
    if (depth != 8 && depth != 24) return kBinarizerBadDepth;
    const int imageW = header->biWidth;
    const int imageH = header->biHeight;
    // A negative biHeight fails here too, since bottom is at least 0 by then.
    if (left < 0 || top < 0 || right < left || bottom < top || right >= imageW || bottom >= imageH)
        return kBinarizerBadDepth;
    const int w = right - left + 1;
    const int h = bottom - top + 1;
    const int stride = (w + 3) / 4 * 4;
    const size_t srcStride = (static_cast<size_t>(imageW) * (depth / 8) + 3) / 4 * 4;
    out.w = w;
    out.h = h;
    out.stride = stride;
    // At 8 bits and full width, stride equals srcStride, so the rows can be read where they lie.
    if (depth == 8 && w == imageW && h == imageH) {
        out.px = bits;
        return kBinarizerOk;
    }
    auto* copy = static_cast<uint8_t*>(tracked_calloc(static_cast<size_t>(h), static_cast<size_t>(stride),
                                                      "GreyRegion", __LINE__));
    if (!copy) return kBinarizerNoMemory;
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = bits + static_cast<size_t>(top + y) * srcStride;
        uint8_t* dst = copy + static_cast<size_t>(y) * stride;
        if (depth == 8) {
            std::memcpy(dst, src + left, static_cast<size_t>(w));
        } else {
            const uint8_t* p = src + static_cast<size_t>(left) * 3;
            if (formula == GreyFormula::Grey1024) {
                for (int x = 0; x < w; ++x, p += 3) dst[x] = Grey1024(p[2], p[1], p[0]);
            } else {
                for (int x = 0; x < w; ++x, p += 3) dst[x] = Grey1000(p[2], p[1], p[0]);
            }
        }
    }
    out.owned = copy;
    out.px = copy;
    return kBinarizerOk;
}

uint8_t* AllocBinImg(int stride, int h) {
    return static_cast<uint8_t*>(
        tracked_calloc(static_cast<size_t>(h), static_cast<size_t>(stride), "BinImg", __LINE__));
}

int FreeBinImgBlock(uint8_t* image) { return tracked_free(image, "BinImg", __LINE__); }

}  // namespace binarizer
