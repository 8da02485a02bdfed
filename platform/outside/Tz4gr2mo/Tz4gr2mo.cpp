/*
 * Packs a grey image into one bit per pixel, leftmost pixel in the highest bit, and frees such
 * images again. The conversion allocates the pixels with calloc, so they must go back through the
 * release function here, which uses the matching free.
 */
#include "platform/outside/Tz4gr2mo/Tz4gr2mo.h"

#include "imaging/include/Tz4ImageInfo.h"
#include "platform/module/Module.h"

#include <cstddef>
#include <cstdlib>

KORVANE_MODULE_ORDINALS({kTz4gr2moOrdinalToMono, "Tz4gr2moToMono"}, {kTz4gr2moOrdinalRelease, "Tz4gr2moRelease"});

namespace {
constexpr uint8_t kDarkBelow = 128;
}  // namespace

TZ4GR2MO_API int32_t Tz4gr2moToMono(const Tz4ImageInfo* source, void*, Tz4ImageInfo* out, void*) {
    if (!source || !out || !source->data || source->bitsPerPixel != 8 || source->width <= 0 || source->height <= 0)
        return -1;
    // Rounds the row up to whole 32-bit words: 32 pixels take 4 bytes, 33 take 8.
    const int32_t w = source->width, h = source->height, stride = (w + 31) / 32 * 4;
    auto* pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride) * h, 1));
    if (!pixels) return -2;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = source->data + static_cast<ptrdiff_t>(y) * source->stride;
        uint8_t* d = pixels + static_cast<ptrdiff_t>(y) * stride;
        int32_t x = 0;
        for (; x + 8 <= w; x += 8) {
            uint8_t byte = 0;
            for (int32_t b = 0; b < 8; ++b) byte = static_cast<uint8_t>(byte << 1 | (s[x + b] < kDarkBelow));
            d[x >> 3] = byte;
        }
        // Handles the last 0 to 7 pixels by setting bits only, relying on calloc's zeros for light
        // pixels and padding. With w = 10, a dark pixel 9 sets 0x40 in byte 1.
        for (; x < w; ++x)
            if (s[x] < kDarkBelow) d[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
    }
    *out = *source;
    // These fields must follow the whole-struct copy, which left out pointing at the source's
    // pixels.
    out->data = pixels;
    out->bitsPerPixel = 1;
    out->stride = stride;
    out->size = stride * h;
    return 0;
}

TZ4GR2MO_API int32_t Tz4gr2moRelease(Tz4ImageInfo* first, void*, Tz4ImageInfo* target, void*) {
    Tz4ImageInfo* image = target ? target : first;
    if (!image) return -1;
    std::free(image->data);
    // Clearing the pointer makes a repeated release of the same struct harmless, since free
    // accepts null.
    image->data = nullptr;
    return 0;
}
