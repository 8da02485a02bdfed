#include "plugins/OnxipDeskewCropping/advanced/CropAndRotate.h"

#include "pipeline/include/OnxipCommon.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/Time.h"
#include "platform/outside/OnxipShare/ImagePrimitives.h"
#include "plugins/OnxipDeskewCropping/advanced/ImageCopies.h"
#include "plugins/OnxipDeskewCropping/advanced/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/corners/CornerPoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace advanced {

namespace {

uint32_t CropAndRotateSince(uint32_t start) { return plat::GetTickCount() - start; }

void DropPixels(OnxipImageInfo* image) {
    if (image->data) OnxipCommonFreeMem(image->data);
    image->data = nullptr;
}

// Kind 2: the input as it is, row by row within the size the call-back
// allowed.
int32_t CopyWhole(const OnxipImageInfo& input, const AdvancedCropParam& param, OnxipImageInfo* output) {
    *output = input;
    output->data = nullptr;
    const int32_t rc = param.notifyOutImageInfo(output, param.notifyContext);
    if (rc != kAdvancedOk) {
        DropPixels(output);
        return rc;
    }
    const uint32_t rows = std::min(output->height, input.height);
    const size_t bytes = std::min(output->bytesPerLine, input.bytesPerLine);
    ClearOutside(*output, 0, bytes, 0, rows);
    for (uint32_t r = 0; r < rows; ++r)
        std::memcpy(static_cast<uint8_t*>(output->data) + static_cast<size_t>(r) * output->bytesPerLine,
                    static_cast<const uint8_t*>(input.data) + static_cast<size_t>(r) * input.bytesPerLine, bytes);
    return kAdvancedOk;
}

}  // namespace

bool NeedsTurn(double angle, const OnxipImageInfo& output, double xShift, double yShift) {
    // A turn by a moves a point at distance r from the origin by 2 r sin(a / 2),
    // less than r |a|; the farthest output pixel lies at one of the corners.
    double reach = 0;
    for (const double u : {0.0, output.width - 1.0})
        for (const double v : {0.0, output.height - 1.0}) reach = std::max(reach, std::hypot(u - xShift, v - yShift));
    return std::fabs(angle) * reach >= kLeastTurn;
}

int32_t CropAndRotate(double* xShift, double* yShift, const OnxipImageInfo& input, const DocLine rectangle[4],
                      const AdvancedCropParam& param, OnxipImageInfo* output, double angle) {
    if (!output || !param.notifyOutImageInfo) return ONXIP_ERR_INVALID_ARG;
    const uint32_t kind = param.flags & kCropKindMask;
    if (kind == kCropKindWhole) return CopyWhole(input, param, output);

    uint32_t t0 = plat::GetTickCount();
    // 1-3. The corners, rotated straight (halves away from zero) to (column,
    // row) and sorted: 0 the top-left, 2 the bottom-right.
    enum { kLeft, kBottom, kRight, kTop };
    const LinePoint crossings[4] = {IntersectLines(rectangle[kLeft], rectangle[kBottom]),
                                    IntersectLines(rectangle[kLeft], rectangle[kTop]),
                                    IntersectLines(rectangle[kRight], rectangle[kBottom]),
                                    IntersectLines(rectangle[kRight], rectangle[kTop])};
    const double c = std::cos(angle), s = std::sin(angle);
    onxdc::CornerPoint corners[4];
    for (int i = 0; i < 4; ++i) {
        const double X = crossings[i].X, Y = crossings[i].Y;
        corners[i] = onxdc::CornerPoint{RoundAway(X * c - Y * s), RoundAway(-(X * s + Y * c))};
    }
    onxdc::SortCornerPoints(corners);
    // 4-6. The shifts and the output's size.
    double xs = -corners[0].x, ys = -corners[0].y;
    *output = input;
    if (kind == kCropKindFixedWindow) {
        output->width = param.outWidth;
        output->height = param.outHeight;
        xs -= param.offsetX;
        ys -= param.offsetY;
    } else {
        const int64_t w = static_cast<int64_t>(corners[2].x) - corners[0].x;
        const int64_t h = static_cast<int64_t>(corners[2].y) - corners[0].y;
        // A rectangle without area is no document.
        if (w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX) {
            output->data = nullptr;
            return kAdvancedNotFound;
        }
        output->width = static_cast<uint32_t>(w);
        output->height = static_cast<uint32_t>(h);
    }
    *xShift = xs;
    *yShift = ys;
    output->alignment = 1;
    output->bytesPerLine = 0;
    output->dataSize = 0;
    output->data = nullptr;
    plat::OutputDebugFormat("\t\tEarlier processes took %u ms.\n", CropAndRotateSince(t0));

    // 7. The call-back allocates the output; it is cleared with the turn.
    t0 = plat::GetTickCount();
    int32_t rc = param.notifyOutImageInfo(output, param.notifyContext);
    if (rc != kAdvancedOk) {
        DropPixels(output);
        return rc;
    }
    plat::OutputDebugFormat("\t\tNotifyImageInfo and memset took %u ms.\n", CropAndRotateSince(t0));

    // 8-9. The rotation, with linear interpolation.
    t0 = plat::GetTickCount();
    const OnxipShareSize size{static_cast<int32_t>(input.width), static_cast<int32_t>(input.height)};
    const OnxipShareRect from{0, 0, size.width, size.height};
    const OnxipShareRect to{0, 0, static_cast<int32_t>(output->width), static_cast<int32_t>(output->height)};
    const bool turn = NeedsTurn(angle, *output, xs, ys);
    const double degrees = turn ? angle * 180.0 / std::numbers::pi : 0.0;
    const auto* src = static_cast<const uint8_t*>(input.data);
    auto* dst = static_cast<uint8_t*>(output->data);
    const auto srcStep = static_cast<int32_t>(input.bytesPerLine), dstStep = static_cast<int32_t>(output->bytesPerLine);
    // Output pixels that receive nothing are black: a turn leaves its
    // corners, a straight copy (whole-pixel shifts) what lies beyond the input.
    const size_t px = input.bitsPerPixel == 24 ? 3 : 1;
    const double left = std::max(0.0, xs), top = std::max(0.0, ys);
    const double right = std::min<double>(output->width, size.width + xs);
    const double bottom = std::min<double>(output->height, size.height + ys);
    if (turn) {
        // Only the bytes the turn does not write: its corners and each row's
        // padding, and whatever the block holds past the last row.
        const size_t rows = static_cast<size_t>(output->height) * output->bytesPerLine;
        int32_t fill = kOnxipShareBadSize;
        if (rows <= output->dataSize)
            fill = input.bitsPerPixel == 24
                       ? OnxipShareRotateFillUnwritten24(size, srcStep, from, dst, dstStep, to, degrees, xs, ys, 0)
                       : OnxipShareRotateFillUnwritten8(size, srcStep, from, dst, dstStep, to, degrees, xs, ys, 0);
        if (fill != kOnxipShareOk)
            std::memset(dst, 0, output->dataSize);
        else
            std::memset(dst + rows, 0, output->dataSize - rows);
    } else if (right <= left || bottom <= top) {
        std::memset(dst, 0, output->dataSize);
    } else
        ClearOutside(*output, static_cast<size_t>(left) * px, static_cast<size_t>(right) * px,
                     static_cast<size_t>(top), static_cast<size_t>(bottom));
    rc = input.bitsPerPixel == 24
             ? OnxipShareRotate24(src, size, srcStep, from, dst, dstStep, to, degrees, xs, ys, kOnxipShareLinear)
             : OnxipShareRotate8(src, size, srcStep, from, dst, dstStep, to, degrees, xs, ys, kOnxipShareLinear);
    plat::OutputDebugFormat("\t\tippiRotate_8u_C3R took %u ms.\n", CropAndRotateSince(t0));
    if (rc != kOnxipShareOk) {
        DropPixels(output);
        return kAdvancedNotFound;
    }
    return kAdvancedOk;
}

}  // namespace advanced
