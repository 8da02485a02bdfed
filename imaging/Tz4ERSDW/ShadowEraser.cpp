// The entry of the shadow eraser: argument checks, the one-bit working
// image, the turn that brings the chosen edge to the bottom and back.
#include "imaging/Tz4ERSDW/ShadowEraser.h"

#include "imaging/bitmap/CABitmap.h"
#include "imaging/include/Tz4ImageInfo.h"
#include "platform/module/Module.h"
#include "platform/outside/Tz4gr2mo/Tz4gr2mo.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace ersdw {

namespace {

using ToMonoFn = int32_t (*)(const Tz4ImageInfo*, void*, Tz4ImageInfo*, void*);
using ReleaseFn = int32_t (*)(Tz4ImageInfo*, void*, Tz4ImageInfo*, void*);

// Tz4gr2mo's two entries by ordinal, bound once from the library's folder.
struct Gr2mo {
    ToMonoFn toMono = nullptr;
    ReleaseFn release = nullptr;
};

// The outcome of the first call is kept for the process, a failed load included: later conversions
// then see the same null entries and no new attempt is made.
const Gr2mo& Converter() {
    static const Gr2mo bound = [] {
        Gr2mo g;
        plat::HMODULE module = plat::LoadLibraryA("Tz4gr2mo.dll");
        if (!module) return g;
        g.toMono = reinterpret_cast<ToMonoFn>(plat::GetProcAddress(module, plat::MAKEINTRESOURCEA(kTz4gr2moOrdinalToMono)));
        g.release =
            reinterpret_cast<ReleaseFn>(plat::GetProcAddress(module, plat::MAKEINTRESOURCEA(kTz4gr2moOrdinalRelease)));
        return g;
    }();
    return bound;
}

// The one-bit image of an 8-bit record through Tz4gr2mo: 0 or negative
// (also when the library cannot be had).
int32_t ToMono(const Tz4ImageInfo& grey, Tz4ImageInfo* mono) {
    // One zeroed block serves as two option areas of 16 bytes, the first passed with the source
    // and the second with the result.
    uint8_t options[32] = {};
    *mono = Tz4ImageInfo{};
    const Gr2mo& g = Converter();
    // The release entry is required up front as well, because EraseShadow later calls it on a
    // converted image without a null test.
    if (!g.toMono || !g.release) return -1;
    return g.toMono(&grey, options, mono, options + 16);
}

// A colour image becomes grey (Y = (29 B + 150 G + 77 R) >> 8, the channel
// order from the record's kind), then one bit.
int32_t ConvertColourToMono(const Tz4ImageInfo& colour, Tz4ImageInfo* mono) {
    const int32_t w = colour.width, h = colour.height;
    auto* grey = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(w) * (static_cast<size_t>(h) + 8)));
    if (!grey) return kFailed;
    // Kind non-zero: blue, green, red; zero: red, green, blue.
    const int32_t wFirst = colour.kind ? 29 : 77, wThird = colour.kind ? 77 : 29;
    // The weights add up to 256, so white stays white (255 * 256 >> 8 = 255) and the sum always
    // fits a byte after the shift.
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* s = colour.data + static_cast<ptrdiff_t>(y) * colour.stride;
        uint8_t* d = grey + static_cast<ptrdiff_t>(y) * w;
        for (int32_t x = 0; x < w; ++x, s += 3) d[x] = static_cast<uint8_t>((wFirst * s[0] + 150 * s[1] + wThird * s[2]) >> 8);
    }
    // The copy keeps the width, height and resolution of the colour record; only the fields that
    // describe the pixel layout change.
    Tz4ImageInfo record = colour;
    record.data = grey;
    record.bitsPerPixel = 8;
    record.stride = w;
    record.size = w * h;
    const int32_t rc = ToMono(record, mono);
    if (rc >= 0) mono->kind = colour.kind;
    std::free(grey);
    return rc < 0 ? kFailed : kOk;
}

}  // namespace

int32_t EraseShadow(Tz4ImageInfo* image, int32_t edgeType, int32_t position) {
    if (!image || position < 0 || position > image->height) return kNotErased;
    Tz4ImageInfo mono{};
    bool converted = false;
    switch (image->bitsPerPixel) {
        case 8:
            if (ToMono(*image, &mono) < 0) return kFailed;
            converted = true;
            break;
        case 24:
            if (ConvertColourToMono(*image, &mono) != kOk) return kFailed;
            converted = true;
            break;
        // The record is copied but its data pointer is still the caller's, so this image must not
        // be released.
        case 1: mono = *image; break;
        default: return kNotErased;
    }
    const auto release = [&] {
        if (converted) Converter().release(&mono, nullptr, &mono, nullptr);
    };

    CABitmap source, search;
    source.Attach(mono.width, mono.height, 1, mono.stride, mono.data);
    source.xDpi = static_cast<uint16_t>(mono.resX);
    source.yDpi = static_cast<uint16_t>(mono.resY);
    int turned = 0;
    switch (edgeType) {
        case kEdgeTop: turned = search.RotateHalfTurn(source); break;
        case kEdgeRight: turned = search.RotateQuarterClockwise(source); break;
        case kEdgeLeft: turned = search.Rotate90All(source); break;
        // The bottom edge needs no turn. The erasure writes through the attached rows, which is
        // why a one-bit image is not copied back for this edge.
        case kEdgeBottom: search.Attach(mono.width, mono.height, 1, mono.stride, mono.data); break;
        default: break;
    }
    if (turned < 0) {
        release();
        return kFailed;
    }
    const bool oneBit = image->bitsPerPixel == 1;
    // The search converts its millimetre settings to pixels with xDpi alone; a turned bitmap takes
    // the resolution of the caller's record.
    search.xDpi = static_cast<uint16_t>(edgeType == kEdgeBottom ? mono.resX : image->resX);
    search.yDpi = static_cast<uint16_t>(edgeType == kEdgeBottom ? mono.resY : image->resY);

    // Grey and colour input is searched in the one-bit copy but painted in the caller's image;
    // one-bit input is painted in the search bitmap itself.
    int32_t rc = FindAndEraseShadow(search, position, oneBit ? nullptr : image, edgeType, ReadShadowSettings());

    // A turned one-bit bitmap is a separate copy, so the result has to be turned back: right went
    // clockwise and returns with Rotate90All, left the other way round. Without kOk the caller's
    // pixels stay as they were.
    if (oneBit && rc == kOk && edgeType != kEdgeBottom && edgeType >= kEdgeTop && edgeType <= kEdgeLeft) {
        CABitmap back;
        int back_rc = 0;
        if (edgeType == kEdgeTop) back_rc = back.RotateHalfTurn(search);
        if (edgeType == kEdgeRight) back_rc = back.Rotate90All(search);
        if (edgeType == kEdgeLeft) back_rc = back.RotateQuarterClockwise(search);
        if (back_rc < 0) {
            rc = kFailed;
        } else {
            // A width of 2481 gives (2481 + 7) / 8 = 311 bytes; what lies between that and the
            // stride is left alone.
            const size_t rowBytes = (static_cast<size_t>(image->width) + 7) / 8;
            for (int32_t y = 0; y < image->height && y < back.height; ++y)
                std::memcpy(image->data + static_cast<ptrdiff_t>(y) * image->stride,
                            back.bits + static_cast<ptrdiff_t>(y) * back.stride, rowBytes);
        }
    }
    // Not earlier: for the bottom edge the search bitmap works on the converted image's memory.
    release();
    return rc;
}

}  // namespace ersdw
