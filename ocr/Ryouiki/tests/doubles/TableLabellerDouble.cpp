// A test double of the table library that offers only its labeller entry
// `newlb_xy2_api`, answering with fixed, documented values: every black
// pixel of the window belongs to one component (label 1), whose box is the
// box of those pixels (page coordinates); the label map (32-bit, rows of
// the window's width) holds 1 on black pixels and 0 elsewhere. It returns
// the count, 0 for a white window.
#include <cstdint>

namespace table_labeller_double {

// The library's label record: a 32-bit number, the box from byte 4, a word.
// The label record the library's labeller writes: number, box, a word.
struct Rect {
    int32_t no;
    uint16_t x1, y1, x2, y2;
    int32_t attr;
};

}  // namespace table_labeller_double

extern "C" __attribute__((visibility("default"))) int newlb_xy2_api(const uint8_t* image, uint32_t* map, uint32_t*,
                                                                   int width, int x1, int y1, int x2, int y2,
                                                                   int* count, void** rects) {
    using table_labeller_double::Rect;
    const int row = (width + 7) / 8, ww = x2 - x1 + 1;
    int bx1 = x2 + 1, by1 = y2 + 1, bx2 = -1, by2 = -1;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const bool black = (image[y * row + x / 8] >> (7 - x % 8)) & 1;
            map[(y - y1) * ww + (x - x1)] = black ? 1 : 0;
            if (!black) continue;
            bx1 = x < bx1 ? x : bx1, by1 = y < by1 ? y : by1;
            bx2 = x > bx2 ? x : bx2, by2 = y > by2 ? y : by2;
        }
    *count = bx2 < 0 ? 0 : 1;
    if (*count) static_cast<Rect*>(*rects)[1] = {1, static_cast<uint16_t>(bx1), static_cast<uint16_t>(by1),
                                               static_cast<uint16_t>(bx2), static_cast<uint16_t>(by2), 0};
    return *count;
}
