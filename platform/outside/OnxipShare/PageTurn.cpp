// Quarter turns as OnxipShare exports them: the plain turn of a pixel block
// and the turn of a page image to its rotation code.
#include "platform/outside/OnxipShare/ImagePrimitives.h"
#include "platform/outside/OnxipShare/kernels/Kernels.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace {

// Tile edge in pixels, not bytes; the starting 80 is what OnxipShareSetTurnTile(10) would store.
std::atomic<int32_t> g_tile{80};

int32_t RowBytes(int32_t width, int32_t bitsPerPixel) {
    // Rounds up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. The product is
    // 64-bit because the bit count can pass the 32-bit range while the byte count still fits:
    // 100,000,000 pixels of 24 bits are 2,400,000,000 bits but 300,000,000 bytes.
    return static_cast<int32_t>((static_cast<int64_t>(width) * bitsPerPixel + 7) / 8);
}

}  // namespace

int32_t OnxipShareSetTurnTile(int32_t value) {
    // Clamping comes before the multiplication, so the result lies between 8 and 8192 and cannot
    // overflow. Negative values end at 8 as 0 does.
    const int32_t tile = std::clamp(value, 1, 1024) * 8;
    g_tile.store(tile);
    return tile;
}

int32_t OnxipShareTurnQuarter(const uint8_t* src, int32_t srcStep, uint8_t* dst, int32_t dstStep, int32_t width,
                              int32_t height, int32_t bitsPerPixel, int32_t quarterTurns) {
    if (!src || !dst) return kOnxipShareNullPointer;
    if (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24) return kOnxipShareBadArgument;
    if (quarterTurns < 0 || quarterTurns > 3) return kOnxipShareBadArgument;
    if (width < 1 || height < 1) return kOnxipShareBadSize;
    const bool odd = quarterTurns % 2 != 0;
    // After an odd turn a destination row holds height pixels. A 1-bit page of 2480 x 3508 needs a
    // source step of at least 310 bytes but a destination step of at least 439.
    if (srcStep < RowBytes(width, bitsPerPixel) || dstStep < RowBytes(odd ? height : width, bitsPerPixel))
        return kOnxipShareBadSize;
    const int32_t tile = g_tile.load();
    // No turn is a plain row copy that needs no tiles; the kernels below are called with 1 to 3
    // only.
    if (quarterTurns == 0) {
        const int32_t n = RowBytes(width, bitsPerPixel);
        for (int32_t y = 0; y < height; ++y)
            std::copy_n(src + static_cast<ptrdiff_t>(y) * srcStep, n, dst + static_cast<ptrdiff_t>(y) * dstStep);
        return kOnxipShareOk;
    }
    switch (bitsPerPixel) {
    case 1: onxipshare::TurnQuarter1(src, srcStep, dst, dstStep, width, height, quarterTurns, tile); break;
    case 8: onxipshare::TurnQuarter8(src, srcStep, dst, dstStep, width, height, quarterTurns, tile); break;
    default: onxipshare::TurnQuarter24(src, srcStep, dst, dstStep, width, height, quarterTurns, tile); break;
    }
    return kOnxipShareOk;
}

// On success the record's data pointer is overwritten, so a caller that must release the old
// pixels has to keep that pointer before the call.
int32_t OnxipShareTurnPageImage(const OnxipPageInfo*, OnxipImageInfo* image, int32_t code) {
    static const char* const kFn = "OnxipShareTurnPageImage";
    if (!image) return ONXIP_ERR_INVALID_ARG;
    // The size word is tested before the other fields are relied on.
    if (image->size != kOnxipImageInfoSize) return ONXIP_ERR_RECORD_SIZE;
    // The upper limits make the later casts of width and height to int32_t keep their values.
    if (!image->data || image->width == 0 || image->height == 0 || image->width > INT32_MAX ||
        image->height > INT32_MAX)
        return ONXIP_ERR_INVALID_ARG;
    const int32_t bpp = image->bitsPerPixel;
    if (image->format != 0 || (bpp != 1 && bpp != 8 && bpp != 24)) {
        OnxLog(ONXLOG_ERROR, "%s format=%u bpp=%d ec=0x%08X", kFn, image->format, bpp, ONXIP_ERR_IMAGE_FORMAT);
        return ONXIP_ERR_IMAGE_FORMAT;
    }
    // Code 2 gives 1 turn and code 5 gives 0. For -1, (-2) % 4 is -2 in C++, and adding 4 before
    // the second modulo gives 2 turns. Code 0 needs its own case, since the formula would make it
    // 3.
    const int32_t turns = code == 0 ? 0 : ((code - 1) % 4 + 4) % 4;
    if (turns == 0) return ONXIP_OK;
    const auto w = static_cast<int32_t>(image->width), h = static_cast<int32_t>(image->height);
    if (image->bytesPerLine < static_cast<uint32_t>(RowBytes(w, bpp))) return ONXIP_ERR_INVALID_ARG;
    // The work goes on in a copy, so a failed allocation leaves the caller's record as it was.
    OnxipImageInfo turned = *image;
    if (turns != 2) {
        turned.width = image->height;
        turned.height = image->width;
    }
    // The copy must not keep the old buffer's address, step or size; the step and pixels used
    // below are those present after the allocation.
    turned.bytesPerLine = 0;
    turned.dataSize = 0;
    turned.data = nullptr;
    const int32_t rc = OnxipCommonAllocImage(&turned);
    if (rc != ONXIP_OK) {
        OnxLog(ONXLOG_ERROR, "%s OnxipCommonAllocImage %ux%u bpp=%d ec=0x%08X", kFn, turned.width, turned.height, bpp,
               rc);
        return rc;
    }
    // w and h are the sizes before the turn, as the turn expects; the copy's own sizes are already
    // exchanged for odd turns.
    OnxipShareTurnQuarter(static_cast<const uint8_t*>(image->data), static_cast<int32_t>(image->bytesPerLine),
                          static_cast<uint8_t*>(turned.data), static_cast<int32_t>(turned.bytesPerLine), w, h, bpp,
                          turns);
    *image = turned;
    return ONXIP_OK;
}
