/*
 * Walks the border of a black component by turning around the current pixel, and reduces the walk
 * to the bounding box of the pixels visited. contour_step decides the move on a 3 x 3 grid; Step
 * cuts that grid out of the image, and Follow repeats Step until the walk closes. The trace
 * functions call Follow with different clip rectangles, with or without the outer-outline test. A
 * step leaves behind the way back to the previous pixel, and the next step starts its search from
 * it.
 */
#include "ocr/tableocr/SrcCmn/Outline.h"

#include <algorithm>

namespace {

// Opposite directions lie four apart, so a step in direction g has the way back Mod8(g + 4): 2 is
// left, 6 is right.
constexpr int kDx[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int kDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};

inline int Mod8(int v) { return ((v % 8) + 8) % 8; }

inline int Pixel(const uint8_t* image, int width, int x, int y) {
    // The row length is width / 8 rounded down, so width must be a multiple of 8. Column 10 is
    // read from bit 5 of byte 1.
    return (image[static_cast<size_t>(width / 8) * y + (x >> 3)] >> (7 - (x & 7))) & 1;
}

// The 3 x 3 neighbourhood of (x, y), pixels outside the rectangle white.
void Grid(const uint8_t* image, int width, int x, int y, int x1, int y1, int x2, int y2, uint8_t g[9]) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx, py = y + dy;
            g[(dy + 1) * 3 + dx + 1] =
                px >= x1 && px <= x2 && py >= y1 && py <= y2 ? static_cast<uint8_t>(Pixel(image, width, px, py)) : 0;
        }
}

// One step within a rectangle; the direction after the step, or -1.
int Step(const uint8_t* image, int width, int* x, int* y, int* dir, int sense, int x1, int y1, int x2, int y2) {
    uint8_t g[9];
    Grid(image, width, *x, *y, x1, y1, x2, y2, g);
    int gx = 1, gy = 1;
    const int r = contour_step(g, 3, &gx, &gy, dir, sense);
    if (r) {
        *x += gx - 1;
        *y += gy - 1;
    }
    return r;
}

struct Trace {
    int x1, y1, x2, y2;  // bounding box of the visited pixels
    bool outer;
    int maxX, maxY;      // the point of largest x
};

Trace Follow(const uint8_t* image, int width, int sx, int sy, int startDir, int sense, int bx1, int by1, int bx2, int by2,
             bool check) {
    Trace t{sx, sy, sx, sy, startDir != 2, sx, sy};
    int x = sx, y = sy, dir = startDir;
    if (!Step(image, width, &x, &y, &dir, sense, bx1, by1, bx2, by2)) return t;
    // The first step is remembered as pixel and direction, because a thin stroke may lead the walk
    // through its start more than once; repeating this very step is what closes the outline.
    const int firstX = x, firstY = y, firstDir = dir;
    bool pending = false;
    int reachDir = 0;
    // A closed outline visits each pixel at most four times.
    const int64_t limit = 8 * static_cast<int64_t>(bx2 - bx1 + 3) * (by2 - by1 + 3);
    for (int64_t n = 0; n < limit; ++n) {
        t.x1 = std::min(t.x1, x), t.x2 = std::max(t.x2, x), t.y1 = std::min(t.y1, y), t.y2 = std::max(t.y2, y);
        const bool atStart = x == sx && y == sy;
        if (check && pending) {
            // Judges the step that left the newest rightmost point. With sense 1 the outline is
            // outer if the walk turned straight back, went down-left (dir 5) or went down (dir 4).
            // A later, larger x overrules this verdict; if no x exceeds the start's, the value
            // derived from startDir stands.
            t.outer = dir == Mod8(reachDir + 4) || dir == 6 - sense || dir == Mod8(6 - 2 * sense);
            pending = false;
        }
        if (check && x > t.maxX) {
            t.maxX = x;
            t.maxY = y;
            pending = true;
            reachDir = dir;
        }
        if (!Step(image, width, &x, &y, &dir, sense, bx1, by1, bx2, by2)) break;
        if (atStart && x == firstX && y == firstY && dir == firstDir) break;
    }
    return t;
}

void SetBox(uint16_t box[4], const Trace& t) {
    box[0] = static_cast<uint16_t>(t.x1);
    box[1] = static_cast<uint16_t>(t.y1);
    box[2] = static_cast<uint16_t>(t.x2);
    box[3] = static_cast<uint16_t>(t.y2);
}

}  // namespace

int contour_step(const uint8_t* grid, int stride, int* x, int* y, int* direction, int sense) {
    // The search starts one neighbour past the way back and takes the first black one whose
    // predecessor in the turning sense is white. Eight black neighbours therefore give 0, just as
    // eight white ones do.
    int g = sense == -1 ? Mod8(*direction + 7) : Mod8(*direction + 9);
    const auto at = [&](int d) { return grid[(*y + kDy[d]) * stride + *x + kDx[d]]; };
    for (int i = 0; i < 8; ++i, g = Mod8(g + sense)) {
        if (at(g) && !at(Mod8(g - sense))) {
            *x += kDx[g];
            *y += kDy[g];
            *direction = Mod8(g + 4);
            return 1;
        }
    }
    *direction = -1;
    return 0;
}

int contour_step_in_image(const uint8_t* image, int width, int height, int* x, int* y, int* direction, int sense) {
    return Step(image, width, x, y, direction, sense, 0, 0, width - 1, height - 1);
}

int contour_step_in_box(const uint8_t* image, int width, int* x, int* y, int* direction, int sense, int x1, int y1,
                        int x2, int y2) {
    return Step(image, width, x, y, direction, sense, x1, y1, x2, y2);
}

int contour_step_bytes(const uint8_t* image, int rowLength, int* position, int* row, int direction, int sense) {
    if (direction < 0 || direction > 7) return -1;
    // There is no bounds test here: both neighbours looked at must lie inside the buffer.
    const int g = direction, h = Mod8(direction - sense);
    const auto at = [&](int d) { return image[static_cast<size_t>(*row + kDy[d]) * rowLength + *position + kDx[d]] != 0; };
    if (!at(g) || at(h)) return -1;
    *position += kDx[g];
    *row += kDy[g];
    return Mod8(g + 4);
}

void trace_outline_in_box(const uint8_t* image, int width, int sx, int sy, int startDirection, int sense,
                          uint16_t box[4], int x1, int y1, int x2, int y2) {
    SetBox(box, Follow(image, width, sx, sy, startDirection, sense, x1, y1, x2, y2, false));
}

int trace_outline_checked(const uint8_t* image, int width, int height, int sx, int sy, int startDirection, int sense,
                          uint16_t box[4]) {
    const Trace t = Follow(image, width, sx, sy, startDirection, sense, 0, 0, width - 1, height - 1, true);
    SetBox(box, t);
    return t.outer ? 1 : 0;
}

void trace_outline(const uint8_t* image, int width, int height, int sx, int sy, int startDirection, int sense,
                   uint16_t box[4]) {
    Trace t = Follow(image, width, sx, sy, startDirection, sense, 0, 0, width - 1, height - 1, true);
    if (!t.outer) {
        int x = t.maxX;
        while (x + 1 < width && Pixel(image, width, x + 1, t.maxY)) ++x;
        // Direction 6 names the white side to the right of the run's end. This second walk is not
        // checked again.
        t = Follow(image, width, x, t.maxY, 6, sense, 0, 0, width - 1, height - 1, false);
    }
    SetBox(box, t);
}

int find_outline_start(const uint8_t* image, int width, int x1, int y1, int x2, int y2) {
    // A run crossing x2 is entered at its right end beyond the box. Its trace then reports a
    // larger x2 and cannot match, so the whole run is skipped.
    int x = x2;
    while (x + 1 < width && Pixel(image, width, x, y1)) ++x;
    while (x >= 0 && !Pixel(image, width, x, y1)) --x;
    while (x >= x1) {
        uint16_t box[4];
        trace_outline_in_box(image, width, x, y1, 6, 1, box, x1, y1, x2, y2);
        if (box[0] == x1 && box[1] == y1 && box[2] == x2 && box[3] == y2) return x;
        while (x >= 0 && Pixel(image, width, x, y1)) --x;
        while (x >= 0 && !Pixel(image, width, x, y1)) --x;
    }
    return x;
}
