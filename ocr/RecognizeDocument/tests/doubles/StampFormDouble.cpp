// A test double of the form-recognition library "VATFormRecognition.dll"
// for stamp extraction, with fixed, documented behaviour: ExtractStamp
// answers 3 unless it is given a kind-2 record, the seven parameters
// 7, -0.1, 230, 60, 130, 0, 1 and a count of 1. Otherwise it takes every
// pixel of the box whose red is above 150 and green and blue below 100 out
// of the page (white), and hands back a bottom-up 1-bit image of the whole
// box (white, black) holding those pixels, with the corners of their tight
// bounds relative to the box origin; without such pixels the count becomes
// 0. FreeEstimatedOutput releases that image.
#include "ocr/RecognizeDocument/RedStamp.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))

using W = uintptr_t;

namespace {

struct PageView {
    uint8_t* bits;
    int width, height, stride;
    bool top_down;
    uint8_t* pixel(int x, int y) const {
        const int row = top_down ? y : height - 1 - y;
        return bits + static_cast<size_t>(row) * stride + 3 * static_cast<size_t>(x);
    }
};

bool is_red(const uint8_t* p) { return p[2] > 150 && p[1] < 100 && p[0] < 100; }

}  // namespace

DOUBLE_EXPORT int ExtractStamp(W record_word, W, W params_word, W count_word, W result_word) {
    const auto* record = reinterpret_cast<const StampImageRecord*>(record_word);
    const auto* params = reinterpret_cast<const StampParams*>(params_word);
    auto* count = reinterpret_cast<int32_t*>(count_word);
    auto* result = reinterpret_cast<StampResult*>(result_word);
    if (!record || !params || !count || !result || record->kind != 2 || *count != 1) return 3;
    if (params->p0 != 7 || params->p1 != -0.1f || params->p2 != 230 || params->p3 != 60 || params->p4 != 130 ||
        params->p5 != 0 || params->p6 != 1)
        return 3;
    auto* header = static_cast<uint8_t*>(record->dib);
    int32_t w, h;
    int16_t depth;
    std::memcpy(&w, header + 4, 4);
    std::memcpy(&h, header + 8, 4);
    std::memcpy(&depth, header + 14, 2);
    if (depth != 24) return 3;
    const PageView page{header + 40, w, std::abs(h), (3 * w + 3) & ~3, h < 0};
    // Corners (x2, y1), (x1, y1), (x2, y2), (x1, y2).
    const int x1 = record->corners[2], y1 = record->corners[1], x2 = record->corners[0], y2 = record->corners[5];
    if (x1 > x2 || y1 > y2 || x2 >= page.width || y2 >= page.height) return 3;
    const int bw = x2 - x1 + 1, bh = y2 - y1 + 1, stride = (bw + 31) / 32 * 4;
    auto* image = static_cast<uint8_t*>(std::calloc(1, 48 + static_cast<size_t>(stride) * bh));
    if (!image) return 1;
    const int32_t fields[] = {40, bw, bh};
    std::memcpy(image, fields, sizeof fields);
    image[12] = 1, image[14] = 1, image[32] = 2;
    image[40] = image[41] = image[42] = 0xFF;  // entry 0 white, entry 1 black
    uint8_t* rows = image + 48;
    int lx = bw, ly = bh, hx = -1, hy = -1;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            uint8_t* p = page.pixel(x, y);
            if (!is_red(p)) continue;
            p[0] = p[1] = p[2] = 255;
            const int ix = x - x1, iy = y - y1;
            rows[static_cast<size_t>(bh - 1 - iy) * stride + ix / 8] |= static_cast<uint8_t>(0x80 >> (ix % 8));
            lx = std::min(lx, ix), ly = std::min(ly, iy), hx = std::max(hx, ix), hy = std::max(hy, iy);
        }
    if (hx < 0) {
        std::free(image);
        *count = 0;
        return 0;
    }
    result->stamp_image = image;
    const uint16_t c[8] = {static_cast<uint16_t>(hx), static_cast<uint16_t>(ly), static_cast<uint16_t>(lx),
                           static_cast<uint16_t>(ly), static_cast<uint16_t>(hx), static_cast<uint16_t>(hy),
                           static_cast<uint16_t>(lx), static_cast<uint16_t>(hy)};
    std::memcpy(result->corners, c, sizeof c);
    *count = 1;
    return 0;
}

DOUBLE_EXPORT int FreeEstimatedOutput(void* output) {
    auto* result = static_cast<StampResult*>(output);
    if (result) {
        std::free(result->stamp_image);
        result->stamp_image = nullptr;
    }
    return 0;
}
