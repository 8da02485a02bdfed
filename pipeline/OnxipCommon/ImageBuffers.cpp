// Image buffers: pixel blocks with line alignment and a margin of lines and
// pixels around the image, allocated through the memory registry.
#include "pipeline/OnxipCommon/ImageGeometry.h"
#include "pipeline/OnxipCommon/Internal.h"
#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

namespace onxip::common {

int32_t NormalisedMargin(int32_t margin) { return (margin == 0 || margin == 3) ? margin : 3; }

uint64_t AlignedLineBytes(uint64_t width, uint64_t bitsPerPixel, uint64_t alignment) {
    if (alignment == 0) alignment = 1;
    return ((width * bitsPerPixel + 7) / 8 + alignment - 1) / alignment * alignment;
}

uint64_t ImageBufferBytes(uint64_t height, uint64_t width, uint64_t bitsPerPixel, uint64_t alignment,
                          uint64_t margin) {
    return (height + 2 * margin) * AlignedLineBytes(width + 2 * margin, bitsPerPixel, alignment);
}

}  // namespace onxip::common

using namespace onxip::common;

int32_t OnxipCommonAllocMemImage(int32_t height, int32_t width, int32_t bitsPerPixel, int32_t alignment,
                                 int32_t margin, uint32_t* bytesPerLine, uint32_t* size, void** address) {
    return OnxipCommonAllocMemImageEx(height, width, bitsPerPixel, alignment, margin, bytesPerLine, size, address,
                                      ONXIP_ALLOC_RETRY);
}

int32_t OnxipCommonAllocMemImageEx(int32_t height, int32_t width, int32_t bitsPerPixel, int32_t alignment,
                                   int32_t margin, uint32_t* bytesPerLine, uint32_t* size, void** address,
                                   uint32_t flags) {
    static const char* const kFn = "OnxipCommonAllocMemImageEx";
    EnsureInUse();
    if (!address) return ONXIP_ERR_INVALID_ARG;
    if (*address) OnxLog(ONXLOG_ERROR, "%s adr=0x%p", kFn, *address);  // overwritten, not freed
    if (margin != 0 && margin != 3) {
        OnxLog(ONXLOG_ERROR, "%s margin-size=%d", kFn, margin);
        margin = 3;
    }
    if (bitsPerPixel == 8 && margin != 3) OnxLog(ONXLOG_ERROR, "%s margin-size=%d bpp=%d", kFn, margin, bitsPerPixel);
    if (height < 0 || width < 0 || bitsPerPixel < 0 || alignment < 0) {
        OnxLog(ONXLOG_ERROR, "%s height=%d width=%d bpp=%d align=%d", kFn, height, width, bitsPerPixel, alignment);
        return ONXIP_ERR_INVALID_ARG;
    }
    const uint64_t line = AlignedLineBytes(width, bitsPerPixel, alignment);
    const uint64_t bytes = ImageBufferBytes(height, width, bitsPerPixel, alignment, margin);
    if (bytes > UINT32_MAX) {
        OnxLog(ONXLOG_ERROR, "%s height=%d width=%d bpp=%d too-large", kFn, height, width, bitsPerPixel);
        return ONXIP_ERR_INVALID_ARG;
    }
    void* block = nullptr;
    const int32_t rc = OnxipCommonAllocMemEx(&block, static_cast<uint32_t>(bytes), flags);
    if (bytesPerLine) *bytesPerLine = static_cast<uint32_t>(line);
    if (size) *size = static_cast<uint32_t>(bytes);
    *address = block;
    return rc;
}

int32_t OnxipCommonAllocImage(OnxipImageInfo* image) { return OnxipCommonAllocImageEx(image, ONXIP_ALLOC_RETRY); }

int32_t OnxipCommonAllocImageEx(OnxipImageInfo* image, uint32_t flags) {
    static const char* const kFn = "OnxipCommonAllocImageEx";
    EnsureInUse();
    if (!image || image->width == 0 || image->height == 0 || image->bitsPerPixel == 0 || image->alignment == 0)
        return ONXIP_ERR_INVALID_ARG;
    if (image->width > INT32_MAX || image->height > INT32_MAX) return ONXIP_ERR_INVALID_ARG;
    if (image->data) {
        OnxLog(ONXLOG_ERROR, "%s adr=0x%p", kFn, image->data);
        image->data = nullptr;
    }
    if (image->bitsPerPixel == 8 && image->margin != 3) {
        OnxLog(ONXLOG_ERROR, "%s invalid-margin-size=%d", kFn, image->margin);
        image->margin = 3;
    }
    const int32_t h = static_cast<int32_t>(image->height);
    const int32_t w = static_cast<int32_t>(image->width);
    const int32_t bpp = image->bitsPerPixel;
    const int32_t own = image->alignment;
    // 1-bit buffers are allocated with 4-byte lines, unless the record's own
    // alignment needs more bytes (alignment 3), so that the record never
    // describes more than was allocated.
    int32_t allocAlignment = own;
    if (bpp == 1) {
        const int32_t m = NormalisedMargin(image->margin);
        if (ImageBufferBytes(h, w, 1, 4, m) >= ImageBufferBytes(h, w, 1, own, m)) allocAlignment = 4;
    }
    uint32_t line = 0;
    uint32_t bytes = 0;
    void* block = nullptr;
    const int32_t rc =
        OnxipCommonAllocMemImageEx(h, w, bpp, allocAlignment, image->margin, &line, &bytes, &block, flags);
    if (rc != ONXIP_OK) return rc;
    // The margin the buffer was made with (an odd one became 3).
    image->margin = static_cast<uint8_t>(NormalisedMargin(image->margin));
    if (allocAlignment != own) {
        line = static_cast<uint32_t>(AlignedLineBytes(w, bpp, own));
        bytes = static_cast<uint32_t>(ImageBufferBytes(h, w, bpp, own, image->margin));
    }
    image->bytesPerLine = line;
    image->dataSize = bytes;
    image->data = block;
    return ONXIP_OK;
}
