#include "imaging/Tz4Crppr/CropDocument.h"

#include "imaging/Tz4Crppr/LineGeometry.h"
#include "imaging/Tz4Crppr/WorkImage.h"

#include "platform/base/GlobalMemory.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>

namespace tz4 {

namespace {

constexpr double kPi = 3.141592654;

struct Rect {
    int32_t left, top, right, bottom;
};

int32_t RoundAway(double v) { return TruncateToInt(v < 0 ? v - 0.5 : v + 0.5); }

// Inscribed (mode 0) or circumscribed rectangle of sorted corners (LT, LB,
// RB, RT, y as rows).
Rect RectangleOf(const CornerPoint c[4], int32_t mode) {
    if (mode == 0)
        return {std::max(c[0].x, c[1].x), std::max(c[0].y, c[3].y), std::min(c[2].x, c[3].x),
                std::min(c[1].y, c[2].y)};
    return {std::min(c[0].x, c[1].x), std::min(c[0].y, c[3].y), std::max(c[2].x, c[3].x), std::max(c[1].y, c[2].y)};
}

Rect LimitToImage(Rect r, const Tz4ImageInfo& s) {
    return {std::clamp(r.left, 0, s.width - 1), std::clamp(r.top, 0, s.height - 1),
            std::clamp(r.right, 0, s.width - 1), std::clamp(r.bottom, 0, s.height - 1)};
}

// Sets the output size (packed rows, own valid area); false when the size
// cannot be held in the record.
bool SetSize(Tz4ImageInfo* o, int32_t width, int32_t height, int32_t bytesPerPixel) {
    o->width = width;
    o->height = height;
    const int64_t stride = static_cast<int64_t>(width) * bytesPerPixel;
    const int64_t size = stride * height;
    o->stride = static_cast<int32_t>(std::clamp<int64_t>(stride, INT32_MIN, INT32_MAX));
    o->size = static_cast<int32_t>(std::clamp<int64_t>(size, INT32_MIN, INT32_MAX));
    o->left = 0;
    o->top = 0;
    o->right = width - 1;
    o->bottom = height - 1;
    return stride == o->stride && size == o->size;
}

// The caller's buffer as it was handed in.
struct CallerBuffer {
    uint8_t* data;
    int32_t stride;
    int32_t height;
    int32_t width;
};

// Points the output at the caller's buffer (the rows and columns written
// are those both hold) or at a new block of the output's size. 0, or -2
// when the block cannot be had.
int32_t TakeOutputBuffer(Tz4ImageInfo* o, bool callerBuffer, const CallerBuffer& caller, int32_t* width,
                         int32_t* height) {
    *width = o->width;
    *height = o->height;
    if (callerBuffer) {
        o->data = caller.data;
        o->stride = caller.stride;
        o->height = caller.height;
        o->width = caller.width;
        *width = std::min(*width, caller.width);
        *height = std::min(*height, caller.height);
        return 0;
    }
    o->data = static_cast<uint8_t*>(plat::GlobalAlloc(plat::GPTR, static_cast<size_t>(o->size)));
    return o->data ? 0 : -2;
}

// Copies the rectangle's rows into the output: the caller's buffer (only
// what it holds) or a new block.
int32_t CopyRectangle(const Tz4ImageInfo& s, Rect r, Tz4ImageInfo* o, bool callerBuffer, const CallerBuffer& caller,
                      int32_t b) {
    int32_t width = 0, height = 0;
    if (TakeOutputBuffer(o, callerBuffer, caller, &width, &height) != 0) return -2;
    // Never past the source's last row or column.
    height = std::min(height, s.height - r.top);
    const size_t bytes = static_cast<size_t>(std::min(width, s.width - r.left)) * b;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(o->data + static_cast<std::ptrdiff_t>(y) * o->stride,
                    s.data + static_cast<std::ptrdiff_t>(r.top + y) * s.stride + static_cast<std::ptrdiff_t>(r.left) * b, bytes);
    return 0;
}

// Builds the output inside the source's buffer: each output row moves to
// the front (rows only move toward the start, so a forward move is safe).
void CropInPlace(const Tz4ImageInfo& s, Rect r, Tz4ImageInfo* o, int32_t b) {
    o->data = s.data;
    for (int32_t y = 0; y < o->height; ++y)
        std::memmove(o->data + static_cast<std::ptrdiff_t>(y) * o->stride,
                     s.data + static_cast<std::ptrdiff_t>(r.top + y) * s.stride + static_cast<std::ptrdiff_t>(r.left) * b,
                     static_cast<size_t>(o->stride));
}

}  // namespace

int32_t CropDocument(Tz4ImageInfo* source, TZ4CRPINFO* position, Tz4ImageInfo* output) {
    const Tz4ImageInfo& s = *source;
    const bool sizeOnly = (position->cropMode & kTz4CropSizeOnly) != 0;
    const bool callerBuffer = (position->cropMode & kTz4CropCallerBuffer) != 0;
    position->cropMode &= ~(kTz4CropSizeOnly | kTz4CropCallerBuffer);
    const int32_t mode = position->cropMode;
    const CallerBuffer caller{output->data, output->stride, output->height, output->width};

    *output = s;
    Tz4ImageInfo* o = output;
    const int32_t b = s.bitsPerPixel == 24 ? 3 : 1;
    const int32_t minW = static_cast<int32_t>(s.resX * 10 / 25.4);
    const int32_t minH = static_cast<int32_t>(s.resY * 10 / 25.4);
    for (Tz4Corner& c : position->corner) c.y = -c.y;
    CornerPoint corners[4];
    for (int32_t i = 0; i < 4; ++i) corners[i] = {position->corner[i].x, position->corner[i].y};

    const auto sized = [&](Rect r, int32_t extra) {
        // false when the output is under 10 mm (or too large to describe).
        const bool held = SetSize(o, r.right - r.left + extra, r.bottom - r.top + extra, b);
        return held && o->height >= minH && o->width >= minW;
    };

    if (position->skew == 0.0) {
        for (CornerPoint& c : corners) {
            c.x = std::clamp(c.x, 0, s.width - 1);
            c.y = std::clamp(c.y, 0, s.height - 1);
        }
        SortCornerPoints(corners);
        const Rect r = RectangleOf(corners, mode);
        if (!sized(r, 1)) return -4;
        if (sizeOnly) return 0;
        if (mode == 3) {
            CropInPlace(s, r, o, b);
            return 0;
        }
        return CopyRectangle(s, r, o, callerBuffer, caller, b);
    }

    SortCornerPoints(corners);
    if (mode == 2 || mode == 3) {
        Rect r = mode == 2 ? RectangleOf(corners, 1)
                           : Rect{(corners[0].x + corners[1].x) >> 1, (corners[0].y + corners[3].y) >> 1,
                                  (corners[2].x + corners[3].x) >> 1, (corners[1].y + corners[2].y) >> 1};
        r = LimitToImage(r, s);
        if (!sized(r, 1)) return -4;
        if (sizeOnly) return 0;
        if (mode == 3) {
            CropInPlace(s, r, o, b);
            return 0;
        }
        return CopyRectangle(s, r, o, callerBuffer, caller, b);
    }

    // Rotate the corners back by the skew, then the image.
    const double theta = position->skew * kPi / 180.0;
    const double cs = std::cos(theta), sn = std::sin(theta);
    for (CornerPoint& c : corners) {
        const double y = -static_cast<double>(c.y);
        const int32_t x2 = RoundAway(cs * c.x - sn * y);
        const int32_t y2 = RoundAway(sn * c.x + cs * y);
        c = {x2, -y2};
    }
    SortCornerPoints(corners);
    const Rect r = RectangleOf(corners, mode);
    if (!sized(r, 0)) return -4;
    if (sizeOnly) return 0;
    int32_t width = 0, height = 0;
    if (TakeOutputBuffer(o, callerBuffer, caller, &width, &height) != 0) return -2;
    const OnxipShareSize srcSize{s.width, s.height};
    const OnxipShareRect srcRect{0, 0, s.width, s.height};
    const OnxipShareRect dstRect{0, 0, width, height};
    const int32_t rc =
        b == 1 ? OnxipShareRotate8(s.data, srcSize, s.stride, srcRect, o->data, o->stride, dstRect, position->skew,
                                   -r.left, -r.top, kOnxipShareLinear)
               : OnxipShareRotate24(s.data, srcSize, s.stride, srcRect, o->data, o->stride, dstRect, position->skew,
                                    -r.left, -r.top, kOnxipShareLinear);
    if (rc != 0) {
        if (!callerBuffer) {
            plat::GlobalFree(o->data);
            o->data = nullptr;
        }
        return -5;
    }
    WhitenRotationMargins(o);
    return 0;
}

void WhitenRotationMargins(Tz4ImageInfo* image) {
    if (image->bitsPerPixel != 24 || image->width < 2 || image->height < 1) return;
    const int32_t w = image->width, h = image->height;
    const auto pixel = [&](int32_t x, int32_t y) {
        return image->data + static_cast<std::ptrdiff_t>(y) * image->stride + static_cast<std::ptrdiff_t>(x) * 3;
    };
    const auto black = [](const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; };
    const auto white = [](uint8_t* p) { p[0] = p[1] = p[2] = 255; };
    // The run at the start of a row, at most width - 1 pixels; true when the
    // row began black.
    const auto fromStart = [&](int32_t y) {
        if (!black(pixel(0, y))) return false;
        for (int32_t x = 0; x < w - 1 && black(pixel(x, y)); ++x) white(pixel(x, y));
        return true;
    };
    // The run at the end of a row, from the last pixel back to column 1.
    const auto fromEnd = [&](int32_t y) {
        if (!black(pixel(w - 1, y))) return false;
        for (int32_t x = w - 1; x >= 1 && black(pixel(x, y)); --x) white(pixel(x, y));
        return true;
    };
    for (int32_t y = 0; y < h && fromStart(y); ++y) {
    }
    for (int32_t y = h - 1; y >= 1 && fromStart(y); --y) {
    }
    for (int32_t y = h - 1; y >= 1 && fromEnd(y); --y) {
    }
    for (int32_t y = 0; y < h && fromEnd(y); ++y) {
    }
}

}  // namespace tz4
