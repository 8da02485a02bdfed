// A stand-in for the carrier-sheet engine in the carrier-sheet unit's tests,
// answering its two entries with fixed, documented behaviour:
// - a page whose image starts with the level 77 shows a carrier sheet; 76
//   makes the detection run out of memory; anything else is no carrier;
// - a crop (join flag 0) returns the top-left quarter of the first image;
// - a join returns the front and the back side by side (the back on the
//   left when the first image starts with 75), the seam at the left one's
//   width;
// - an option bit 1 makes the rebuild fail with -7.
// Results are global memory whose handle goes back to the caller.
#include "imaging/include/Tz4ImageInfo.h"
#include "platform/base/GlobalMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#define DOUBLE_API extern "C" __attribute__((visibility("default")))

DOUBLE_API int32_t tz4unite_isCarrierSheet2New(const Tz4ImageInfo* image, int32_t*, int32_t*, const int32_t*, int32_t,
                                               int32_t) {
    if (image->data[0] == 76) return -1002;
    return image->data[0] == 77 ? 1 : 0;
}

namespace {

bool Allocate(Tz4ImageInfo* result, void** handle, int32_t bits, int32_t width, int32_t height, int32_t res) {
    const int32_t stride = (width * bits / 8 + 3) / 4 * 4;
    *handle = plat::GlobalAlloc(plat::GHND, static_cast<size_t>(stride) * height);
    if (!*handle) return false;
    *result = Tz4ImageInfo{static_cast<uint8_t*>(plat::GlobalLock(*handle)), bits, 0, width, height, stride,
                           stride * height, res, res, 0, 0, width - 1, height - 1};
    return true;
}

void CopyInto(const Tz4ImageInfo& from, Tz4ImageInfo* to, int32_t column, int32_t width, int32_t height) {
    const int32_t bytes = from.bitsPerPixel / 8;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(to->data + static_cast<size_t>(y) * to->stride + column * bytes,
                    from.data + static_cast<size_t>(y) * from.stride, static_cast<size_t>(width) * bytes);
}

}  // namespace

DOUBLE_API int32_t tz4unite_processCarrierSheetImageNew_StructureMode(Tz4ImageInfo* result, void** handle, int32_t*,
                                                                      Tz4ImageInfo front, Tz4ImageInfo back, int32_t,
                                                                      int32_t join, int32_t, int32_t options,
                                                                      int32_t* proc, const uint32_t* const*,
                                                                      int32_t* outWords) {
    if (options & 2) return -7;
    if (!join) {
        if (!Allocate(result, handle, front.bitsPerPixel, front.width / 2, front.height / 2, front.resX)) return -1002;
        CopyInto(front, result, 0, front.width / 2, front.height / 2);
        *proc = 1;
        return 0;
    }
    const int32_t height = std::min(front.height, back.height);
    if (!Allocate(result, handle, front.bitsPerPixel, front.width + back.width, height, front.resX)) return -1002;
    const bool backLeft = front.data[0] == 75;
    const Tz4ImageInfo& left = backLeft ? back : front;
    const Tz4ImageInfo& right = backLeft ? front : back;
    CopyInto(left, result, 0, left.width, height);
    CopyInto(right, result, left.width, right.width, height);
    outWords[0] = backLeft ? 2 : 0;
    outWords[1] = left.width;
    *proc = 0;
    return 0;
}
