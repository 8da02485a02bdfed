/*
 * Averages 2 x 2 pixels of a grey page into a caller-owned buffer, at full size up to 200 dpi and
 * reduced by a whole factor above that. The result holds only a pointer into that buffer, so it is
 * valid until the buffer is next resized or destroyed.
 */
#include "plugins/OnxipDetectBlankPage/judge/QuietCopy.h"

#include <new>

namespace blank {

bool MakeQuietCopy(const uint8_t* src, size_t stride, uint32_t width, uint32_t height, uint16_t dpi,
                   std::vector<uint8_t>& buffer, QuietImage* out) {
    if (!src || width < 2 || height < 2) return false;
    // Rounds up: 300 dpi gives 499 / 200 = 2, so a 2480 pixel row becomes 1240 pixels at 150 dpi.
    const uint32_t f = dpi > 200 ? (dpi + 199u) / 200u : 1u;
    // The 2 x 2 block of each copy pixel starts at (f x, f y) and must lie
    // inside the page.
    const uint32_t w = f == 1 ? width - 1 : width / f, h = f == 1 ? height - 1 : height / f;
    // Reached when the factor exceeds a side: 2 pixels at 600 dpi give 2 / 3 = 0.
    if (w == 0 || h == 0) return false;
    const size_t bytes = static_cast<size_t>(w) * h;
    try {
        if (buffer.size() < bytes) buffer.resize(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t* dst = buffer.data();
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* r0 = src + static_cast<size_t>(f * y) * stride;
        const uint8_t* r1 = r0 + stride;
        uint8_t* d = dst + static_cast<size_t>(y) * w;
        if (f == 1) {
            for (uint32_t x = 0; x < w; ++x)
                d[x] = static_cast<uint8_t>((r0[x] + r0[x + 1] + r1[x] + r1[x + 1]) >> 2);
        } else {
            for (uint32_t x = 0, sx = 0; x < w; ++x, sx += f)
                d[x] = static_cast<uint8_t>((r0[sx] + r0[sx + 1] + r1[sx] + r1[sx + 1]) >> 2);
        }
    }
    out->pixels = dst;
    out->width = w;
    out->height = h;
    out->dpi = static_cast<uint16_t>(dpi / f);
    return true;
}

}  // namespace blank
