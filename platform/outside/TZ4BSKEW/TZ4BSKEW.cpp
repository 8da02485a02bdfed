/*
 * Rotates an 8-bit or 24-bit image about its centre onto a white canvas whose size and stride the
 * caller has already set in target. The arguments and geometry are checked before the
 * global-memory block is allocated, so a refused call leaves nothing to free. Later failures
 * release the block and leave target and result untouched. On success the locked block passes to
 * the caller, who reaches its pixels through target and its handle through result.
 */
#include "platform/outside/TZ4BSKEW/TZ4BSKEW.h"

#include "imaging/include/Tz4ImageInfo.h"
#include "platform/base/GlobalMemory.h"
#include "platform/imgprim/Ipp.h"
#include "platform/module/Module.h"

#include <cstring>

KORVANE_MODULE_ORDINALS({kTz4bskewOrdinalDeskew, "Tz4bskewDeskew"});

TZ4BSKEW_API int32_t Tz4bskewDeskew(const Tz4ImageInfo* source, const void* parameters, Tz4ImageInfo* target,
                                    void** result) {
    if (!source || !parameters || !target || !result || !source->data) return -1001;
    float angle = 0;
    // Only the leading float is read, and copying its bytes puts no alignment demand on the
    // caller's record.
    std::memcpy(&angle, parameters, sizeof angle);
    const int32_t depth = source->bitsPerPixel;
    if ((depth != 8 && depth != 24) || target->bitsPerPixel != depth || target->width <= 0 || target->height <= 0 ||
        target->stride < target->width * depth / 8)
        return -1003;
    const size_t bytes = static_cast<size_t>(target->stride) * static_cast<size_t>(target->height);
    plat::HGLOBAL block = plat::GlobalAlloc(plat::GHND, bytes);
    if (!block) return -1002;
    auto* bits = static_cast<uint8_t*>(plat::GlobalLock(block));
    if (!bits) {
        plat::GlobalFree(block);
        return -1002;
    }
    // GHND memory starts zeroed, which would show as black wherever the rotation writes no pixel.
    std::memset(bits, 0xFF, bytes);
    // The primitives turn anticlockwise on the screen for positive angles.
    const double turn = -static_cast<double>(angle);
    const double sx = source->width / 2.0, sy = source->height / 2.0;
    double xShift = 0, yShift = 0;
    ippiGetRotateShift(sx, sy, turn, &xShift, &yShift);
    const IppiSize size{source->width, source->height};
    const IppiRect from{0, 0, source->width, source->height};
    const IppiRect to{0, 0, target->width, target->height};
    // The shift from IPP keeps the source centre in place; the rest moves it to the target centre.
    // At angle 0, a 200-wide source in a 300-wide target gives dx = 0 + 150 - 100 = 50.
    const double dx = xShift + target->width / 2.0 - sx, dy = yShift + target->height / 2.0 - sy;
    const int32_t mode = IPPI_INTER_LINEAR | IPPI_SMOOTH_EDGE;
    const IppStatus st =
        depth == 8 ? ippiRotate_8u_C1R(source->data, size, source->stride, from, bits, target->stride, to, turn, dx,
                                       dy, mode)
                   : ippiRotate_8u_C3R(source->data, size, source->stride, from, bits, target->stride, to, turn, dx,
                                       dy, mode);
    if (st != ippStsNoErr) {
        plat::GlobalUnlock(block);
        plat::GlobalFree(block);
        return -1003;
    }
    target->data = bits;
    target->size = static_cast<int32_t>(bytes);
    result[1] = block;
    return 0;
}
