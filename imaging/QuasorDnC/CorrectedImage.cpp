// The corrected page: the image rotated by the measured angle and cut to
// the axis-aligned box inside the rotated corners.
#include "imaging/QuasorDnC/DnC.h"

#include "platform/base/GlobalMemory.h"
#include "platform/imgprim/Ipp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dnc {

namespace {

constexpr double kPi = 3.141592654;

struct Box {
    int32_t left, top, right, bottom;  // right column and bottom row outside
};

// Points with y as a row, ordered left-top, left-bottom, right-bottom,
// right-top.
Box BoxOf(DnCPoint p[4]) {
    onxdc::CornerPoint c[4];
    for (int k = 0; k < 4; ++k) c[k] = {p[k].x, p[k].y};
    onxdc::SortCornerPoints(c);
    for (int k = 0; k < 4; ++k) p[k] = {c[k].x, c[k].y};
    return Box{std::max(p[0].x, p[1].x), std::max(p[0].y, p[3].y), std::min(p[2].x, p[3].x),
               std::min(p[1].y, p[2].y)};
}

int32_t RoundAway(double v) { return onxdc::TruncateToInt(v < 0 ? v - 0.5 : v + 0.5); }

// Copies the box out of an image of width x height pixels; the box is
// first kept inside the image, and a box without area gives null.
uint8_t* CopyBox(const uint8_t* src, size_t srcStep, int32_t width, int32_t height, Box box,
                 const DnCImageInfo& info, DnCImageInfo* outInfo) {
    box.right = std::min(box.right, width);
    box.bottom = std::min(box.bottom, height);
    box.left = std::max(box.left, 0);
    box.top = std::max(box.top, 0);
    if (box.right <= box.left || box.bottom <= box.top) return nullptr;
    const uint32_t w = static_cast<uint32_t>(box.right - box.left), h = static_cast<uint32_t>(box.bottom - box.top);
    *outInfo = info;
    outInfo->width = w;
    outInfo->height = h;
    outInfo->reserved19 = 0;
    const size_t step = RowBytes(*outInfo);
    uint8_t* out = AllocImage(step * h);
    if (!out) return nullptr;
    const size_t offset = static_cast<size_t>(box.left) * (info.kind == kDnCImageKindGrey ? 1 : 3);
    for (uint32_t i = 0; i < h; ++i)
        std::memcpy(out + i * step, src + (static_cast<size_t>(box.top) + i) * srcStep + offset, step);
    return out;
}

}  // namespace

uint8_t* RotateAndCrop(const uint8_t* image, const DnCImageInfo& info, DnCPoint corners[4], double angle,
                       DnCImageInfo* outInfo) {
    const int32_t width = static_cast<int32_t>(info.width), height = static_cast<int32_t>(info.height);
    const size_t pageStep = RowBytes(info);
    if (angle == 0.0) {
        for (int k = 0; k < 4; ++k) corners[k].y = -corners[k].y;
        return CopyBox(image, pageStep, width, height, BoxOf(corners), info, outInfo);
    }
    double xShift = 0, yShift = 0;
    const bool positive = angle > 0;
    if (ippiGetRotateShift(positive ? width - 1 : 0, positive ? 0 : height - 1, angle, &xShift, &yShift) !=
        ippStsNoErr)
        return nullptr;
    const double diagonal = std::sqrt(static_cast<double>(width) * width + static_cast<double>(height) * height);
    const int32_t D = 2 * static_cast<int32_t>(diagonal);
    const size_t canvasStep = (static_cast<size_t>(info.bitsPerPixel) * D + 7) >> 3;
    GlobalImage canvas(AllocImage(canvasStep * D));
    if (!canvas.px) return nullptr;
    const IppiSize size{width, height};
    const IppiRect from{0, 0, width, height}, to{0, 0, D, D};
    const IppStatus rc =
        info.kind == kDnCImageKindGrey
            ? ippiRotate_8u_C1R(image, size, static_cast<int32_t>(pageStep), from, canvas.px,
                                static_cast<int32_t>(canvasStep), to, angle, xShift, yShift, IPPI_INTER_CUBIC)
            : ippiRotate_8u_C3R(image, size, static_cast<int32_t>(pageStep), from, canvas.px,
                                static_cast<int32_t>(canvasStep), to, angle, xShift, yShift, IPPI_INTER_CUBIC);
    if (rc != ippStsNoErr) return nullptr;
    // The corners follow the same rotation.
    const double phi = angle * kPi / 180.0, s = std::sin(phi), c = std::cos(phi);
    for (int k = 0; k < 4; ++k) {
        const double x = corners[k].x, Y = corners[k].y;
        const double xr = x * c - Y * s + xShift, yr = x * s + Y * c - yShift;
        corners[k].x = std::max(RoundAway(xr), 0);
        corners[k].y = std::max(RoundAway(-yr), 0);
    }
    // The box reaches at most the rotated page's extent on the canvas.
    return CopyBox(canvas.px, canvasStep, D, D, BoxOf(corners), info, outInfo);
}

uint8_t* ProduceCorrectedImage(const uint8_t* image, const DnCImageInfo& info, DnCPoint corners[4], double angle,
                               DnCImageInfo* outInfo) {
    return RotateAndCrop(image, info, corners, angle, outInfo);
}

}  // namespace dnc
