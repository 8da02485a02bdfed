#include "ocr/tableocr/SrcCmn/Outline.h"

#include <algorithm>

namespace {

constexpr int kDx[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int kDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};

struct Image {
    const uint8_t* bits;
    int width, height;
    int bx1, by1, bx2, by2;  // pixels outside read white
    bool At(int x, int y) const {
        if (x < bx1 || y < by1 || x > bx2 || y > by2) return false;
        return (bits[static_cast<size_t>(width / 8) * y + (x >> 3)] >> (7 - (x & 7))) & 1;
    }
};

int Wrap(int d) { return ((d % 8) + 8) % 8; }

int Step(const Image& img, int* x, int* y, int* direction, int sense) {
    uint8_t grid[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) grid[r * 3 + c] = img.At(*x + c - 1, *y + r - 1) ? 1 : 0;
    int gx = 1, gy = 1;
    const int moved = contour_step(grid, 3, &gx, &gy, direction, sense);
    *x += gx - 1;
    *y += gy - 1;
    return moved;
}

// Traces until the first step repeats at the start pixel. The step bound
// keeps a malformed start from looping: an outline visits each pixel at most
// four times from each side.
template <class Visit>
void Trace(const Image& img, int x, int y, int direction, int sense, Visit&& visit) {
    if (!img.At(x, y)) return;
    const long bound = 8L * (img.bx2 - img.bx1 + 3) * (img.by2 - img.by1 + 3) + 16;
    const int sx = x, sy = y;
    int d = direction;
    if (!Step(img, &x, &y, &d, sense)) return;
    const int fx = x, fy = y, fd = d;
    visit(x, y, d);
    for (long n = 0; n < bound; ++n) {
        const bool atStart = x == sx && y == sy;
        if (!Step(img, &x, &y, &d, sense)) return;
        if (atStart && x == fx && y == fy && d == fd) return;
        visit(x, y, d);
    }
}

void Extend(OutlineBox* box, int x, int y) {
    box->x1 = static_cast<uint16_t>(std::min<int>(box->x1, x));
    box->x2 = static_cast<uint16_t>(std::max<int>(box->x2, x));
    box->y1 = static_cast<uint16_t>(std::min<int>(box->y1, y));
    box->y2 = static_cast<uint16_t>(std::max<int>(box->y2, y));
}

OutlineBox Single(int x, int y) {
    return OutlineBox{static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(x),
                      static_cast<uint16_t>(y)};
}

}  // namespace

int contour_step(const uint8_t* grid, int rowLength, int* x, int* y, int* direction, int sense) {
    int g = sense == -1 ? Wrap(*direction + 7) : Wrap(*direction + 9);
    const auto at = [&](int d) { return grid[(*y + kDy[d]) * rowLength + (*x + kDx[d])] != 0; };
    for (int i = 0; i < 8; ++i, g = Wrap(g + sense)) {
        if (at(g) && !at(Wrap(g - sense))) {
            *x += kDx[g];
            *y += kDy[g];
            *direction = Wrap(g + 4);
            return 1;
        }
    }
    *direction = -1;
    return 0;
}

int contour_step_in_image(const uint8_t* image, int width, int height, int* x, int* y, int* direction, int sense) {
    return Step(Image{image, width, height, 0, 0, width - 1, height - 1}, x, y, direction, sense);
}

int contour_step_in_box(const uint8_t* image, int width, int height, int* x, int* y, int* direction, int sense,
                        int x1, int y1, int x2, int y2) {
    const Image img{image, width, height, std::max(x1, 0), std::max(y1, 0), std::min(x2, width - 1),
                    std::min(y2, height - 1)};
    return Step(img, x, y, direction, sense);
}

void trace_outline_in_box(const uint8_t* image, int width, int height, int x, int y, int direction, int sense,
                          int bx1, int by1, int bx2, int by2, OutlineBox* box) {
    const Image img{image, width, height, std::max(bx1, 0), std::max(by1, 0), std::min(bx2, width - 1),
                    std::min(by2, height - 1)};
    *box = Single(x, y);
    Trace(img, x, y, direction, sense, [&](int px, int py, int) { Extend(box, px, py); });
}

void trace_outline(const uint8_t* image, int width, int height, int x, int y, int direction, int sense,
                   OutlineBox* box) {
    const Image img{image, width, height, 0, 0, width - 1, height - 1};
    *box = Single(x, y);
    bool outer = direction != 2;
    int maxX = x, maxY = y, reachDir = -1;
    bool pending = false;
    Trace(img, x, y, direction, sense, [&](int px, int py, int d) {
        Extend(box, px, py);
        if (pending) {
            outer = d == Wrap(reachDir + 4) || d == Wrap(6 - sense) || d == Wrap(6 - 2 * sense);
            pending = false;
        }
        if (px > maxX) {
            maxX = px;
            maxY = py;
            reachDir = d;
            pending = true;
        }
    });
    if (outer) return;
    int rx = maxX;
    while (img.At(rx + 1, maxY)) ++rx;
    *box = Single(rx, maxY);
    Trace(img, rx, maxY, 6, sense, [&](int px, int py, int) { Extend(box, px, py); });
}

int find_outline_start(const uint8_t* image, int width, int height, int x1, int y1, int x2, int y2) {
    const Image img{image, width, height, 0, 0, width - 1, height - 1};
    int x = x2;
    while (x < width - 1 && img.At(x, y1)) ++x;
    while (x >= x1 && !img.At(x, y1)) --x;
    while (x >= x1) {
        OutlineBox b;
        trace_outline_in_box(image, width, height, x, y1, 6, 1, x1, y1, x2, y2, &b);
        if (b.x1 == x1 && b.y1 == y1 && b.x2 == x2 && b.y2 == y2) return x;
        while (x >= x1 && img.At(x, y1)) --x;
        while (x >= x1 && !img.At(x, y1)) --x;
    }
    return x;
}
