// A test double of the table library offering only its labeller entry
// `newlb_xy2_api`: the 8-connected black components of the window, numbered
// 1, 2, ... in the order their first pixel is met row by row; the label map
// (32-bit, rows of the window's width) holds each pixel's number, 0 on
// white; component i fills entry i of the caller's array (number, box in page
// coordinates, other fields 0), in the library's label record: a 32-bit
// number, the box from byte 4. At most 0x7FFFF components are reported
// (the caller's slot count); the count beyond that is still returned.
#include <cstdint>
#include <vector>

namespace component_labeller_double {

// The label record the library's labeller writes: number, box, a word.
struct Rect {
    int32_t no;
    uint16_t x1, y1, x2, y2;
    int32_t attr;
};

}  // namespace component_labeller_double

extern "C" __attribute__((visibility("default"))) int newlb_xy2_api(const uint8_t* image, uint32_t* map, uint32_t*,
                                                                   int width, int x1, int y1, int x2, int y2,
                                                                   int* count, void** rects) {
    using component_labeller_double::Rect;
    const int row = (width + 7) / 8, ww = x2 - x1 + 1, wh = y2 - y1 + 1;
    const auto black = [&](int x, int y) { return (image[y * row + x / 8] >> (7 - x % 8)) & 1; };
    for (int i = 0; i < ww * wh; ++i) map[i] = 0;
    auto* out = static_cast<Rect*>(*rects);
    std::vector<int> stack;
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            if (!black(x, y) || map[(y - y1) * ww + (x - x1)]) continue;
            ++n;
            Rect r{n, static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                   static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0};
            map[(y - y1) * ww + (x - x1)] = static_cast<uint32_t>(n);
            stack.assign(1, (y - y1) * ww + (x - x1));
            while (!stack.empty()) {
                const int p = stack.back();
                stack.pop_back();
                const int px = p % ww + x1, py = p / ww + y1;
                r.x1 = px < r.x1 ? px : r.x1, r.x2 = px > r.x2 ? px : r.x2;
                r.y1 = py < r.y1 ? py : r.y1, r.y2 = py > r.y2 ? py : r.y2;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < x1 || nx > x2 || ny < y1 || ny > y2 || !black(nx, ny)) continue;
                        uint32_t& m = map[(ny - y1) * ww + (nx - x1)];
                        if (m) continue;
                        m = static_cast<uint32_t>(n);
                        stack.push_back((ny - y1) * ww + (nx - x1));
                    }
            }
            if (n < 0x80000) out[n] = r;
        }
    *count = n;
    return n;
}
