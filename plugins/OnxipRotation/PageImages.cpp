/*
 * Gives the page-geometry units a common way to read a stream's images and to build new ones.
 * Reading goes from the record's output mask through ReadStreamImages, which collects descriptors
 * whose pixel pointers are the core's and copies no pixels. Creating goes from CopyRegion through
 * NewImageLike to the core's allocator, after which the geometry kernels fill the new pixels.
 * Failures are returned as status codes, and an out image is written only on success.
 */
#include "plugins/OnxipRotation/PageImages.h"

#include "plugins/OnxipRotation/GeometryKernels.h"

#include "pipeline/include/OnxipCommon.h"

#include <climits>

namespace page_images {

// Yields only 0, 1 or 2, which callers use as an index into the record's streams.
uint32_t StreamOf(const OnxipIpunitExtInfo* ext) {
    return ext && ext->stream > 0 && ext->stream <= 2 ? static_cast<uint32_t>(ext->stream) : 0;
}

int32_t ReadRecord(uint32_t page, uint32_t stream, OnxipPageInfo* record) {
    *record = OnxipPageInfo{};
    record->size = kOnxipPageInfoSize;
    return OnxipCommonGetPageData(page, record, stream, ONXIP_KIND_NONE, nullptr);
}

int32_t ReadStreamImages(uint32_t page, uint32_t stream, const int32_t* kinds, int32_t kindCount, uint32_t wanted,
                         Held* held, int32_t* count) {
    *count = 0;
    for (int32_t i = 0; i < kindCount && *count < kMaxHeld; ++i) {
        const int32_t kind = kinds[i];
        // Kinds are used as bit numbers, so they must lie in 0..31; kind 2, for example, needs bit
        // 0x4.
        if (!(wanted & (1u << kind))) continue;
        OnxipImageInfo image{};
        image.size = kOnxipImageInfoSize;
        const int32_t rc = OnxipCommonGetPageData(page, nullptr, stream, kind, &image);
        if (rc == ONXIP_ERR_NO_IMAGE) continue;
        // Any other failure ends the reading at once; count then tells how many entries were
        // filled before it.
        if (rc != ONXIP_OK) return rc;
        bool seen = false;
        // Images are the same when their pixel pointers are equal, and the kind listed first wins.
        // Without this test an in-place inversion would run twice on one buffer and undo itself.
        for (int32_t j = 0; j < *count; ++j) seen = seen || held[j].image.data == image.data;
        if (!seen) held[(*count)++] = {kind, image};
    }
    return ONXIP_OK;
}

int32_t ReadColourGreyMono(uint32_t page, uint32_t stream, bool outputKindsOnly, Held* held, int32_t* count) {
    *count = 0;
    OnxipPageInfo record;
    const int32_t rc = ReadRecord(page, stream, &record);
    if (rc != ONXIP_OK) return rc;
    static constexpr int32_t kKinds[] = {ONXIP_KIND_COLOR, ONXIP_KIND_GRAY, ONXIP_KIND_MONO};
    return ReadStreamImages(page, stream, kKinds, 3, outputKindsOnly ? record.streams[stream].outputKindMask : ~0u,
                            held, count);
}

int32_t NewImageLike(const OnxipImageInfo& source, int64_t width, int64_t height, OnxipImageInfo* out) {
    // Checked in 64 bits before the casts below, so an oversized value cannot wrap into a
    // plausible one. Reversed region edges also end here: columns 10..9 give a width of 0.
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) return ONXIP_ERR_INVALID_ARG;
    OnxipImageInfo image = source;
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    // The source's row step, size and pixel pointer must not carry over: they describe another
    // buffer, and the new image has its own dimensions.
    image.bytesPerLine = 0;
    image.dataSize = 0;
    image.data = nullptr;
    const int32_t rc = OnxipCommonAllocImage(&image);
    if (rc != ONXIP_OK) return rc;
    *out = image;
    return ONXIP_OK;
}

int32_t CopyRegion(const OnxipImageInfo& source, int64_t firstLine, int64_t lastLine, int64_t firstColumn,
                   int64_t lastColumn, uint8_t fill, OnxipImageInfo* out) {
    const uint8_t bits = source.bitsPerPixel;
    if (source.format != 0 || (bits != 1 && bits != 8 && bits != 24)) return ONXIP_ERR_IMAGE_FORMAT;
    // Regions beyond the 32-bit range cannot be allocated anyway.
    if (firstLine < INT32_MIN || lastLine > INT32_MAX || firstColumn < INT32_MIN || lastColumn > INT32_MAX)
        return ONXIP_ERR_INVALID_ARG;
    OnxipImageInfo image{};
    const int32_t rc = NewImageLike(source, lastColumn - firstColumn + 1, lastLine - firstLine + 1, &image);
    if (rc != ONXIP_OK) return rc;
    const auto* src = static_cast<const uint8_t*>(source.data);
    auto* dst = static_cast<uint8_t*>(image.data);
    const auto w = static_cast<int32_t>(source.width), h = static_cast<int32_t>(source.height);
    // Nothing is lost in these casts: the range test bounds the outer edges, and the allocation
    // has already refused regions whose last edge lies before the first.
    const auto t = static_cast<int32_t>(firstLine), b = static_cast<int32_t>(lastLine);
    const auto l = static_cast<int32_t>(firstColumn), r = static_cast<int32_t>(lastColumn);
    if (bits == 1)
        geometry_kernels::CopyRectBits(src, source.bytesPerLine, w, h, t, b, l, r, fill > 128, dst, image.bytesPerLine);
    else
        geometry_kernels::CopyRect(src, source.bytesPerLine, w, h, bits / 8, t, b, l, r, fill, dst, image.bytesPerLine);
    *out = image;
    return ONXIP_OK;
}

}  // namespace page_images
