// The fixed-geometry extraction of one side of a carrier sheet whose place
// in the image the caller knows: skew from the mark band, straightening by
// the deskew library, the black line, a content check and a band of the
// straightened image below the line.
#include "imaging/bitmap/CABitmap.h"
#include "imaging/bitmap/CABitmapLabel.h"
#include "imaging/carrierip/Detection.h"
#include "imaging/carrierip/EngineFrame.h"
#include "imaging/carrierip/PageDrivers.h"
#include "imaging/carrierip/PageModel.h"
#include "imaging/carrierip/SideAnalysis.h"
#include "imaging/carrierip/UniteImage.h"
#include "platform/base/GlobalMemory.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int32_t kThreshold = 128;

// The straightened image's block, freed unless handed to the caller.
struct Straightened {
    void* result[4] = {};
    bool kept = false;
    ~Straightened() {
        if (kept || !result[1]) return;
        plat::GlobalUnlock(result[1]);
        plat::GlobalFree(result[1]);
    }
};

// The gray-to-mono library's image and the two blocks of four words its
// calls share, handed back on every path.
struct MonoImage {
    UniteImage image{};
    int32_t first[4] = {}, second[4] = {};
    bool made = false;
    ~MonoImage() {
        if (made) CallReleaseMono(nullptr, first, &image, second);
    }
};

// Counts the components of at least m pixels in width or height; maxY
// grows to the lowest bottom among them.
bool CountContent(const LabelResult& labels, int32_t m, int32_t* maxY) {
    bool any = false;
    for (int32_t k = 1; k <= labels.count; ++k) {
        const ComponentBox& c = labels.components[k];
        if (c.right - c.left + 1 < m && c.bottom - c.top + 1 < m) continue;
        any = true;
        *maxY = std::max<int32_t>(*maxY, c.bottom);
    }
    return any;
}

// Labels rows 0..n of the black-and-white image. 0 or -1.
int LabelBand(const UniteImage& mono, int32_t n, LabelResult* labels) {
    CABitmap view, band;
    AttachUniteImage(&view, mono);
    ABRect rect;
    rect.Set(0, 0, mono.width - 1, n);
    if (band.Crop(view, rect) != 0) return -1;
    return LabelBoxes(band, labels, rect);
}

}  // namespace

int32_t processCarrierSheetImage2(UniteImage* page, void** handle, const UniteImage& front, const UniteImage& back,
                                  int32_t side, int32_t twoSided, const SheetArea* area, int32_t gamma10,
                                  int32_t* noContent) {
    if (noContent) *noContent = 0;
    if (!page || !handle || !area) return kCsBadParameter;
    const double top = area->top * 0.1, bottom = area->bottom * 0.1, left = area->left * 0.1, right = area->right * 0.1;
    const UniteImage* chosen = nullptr;
    if (twoSided == 0) chosen = &front;
    else if (twoSided == 1 && side == 0) chosen = &front;
    else if (twoSided == 1 && side == 1) chosen = &back;
    // The grey conversion below reads 24-bit pixels: other depths are refused.
    if (!chosen || !chosen->bits || chosen->bitsPerPixel != 24) return kCsBadParameter;
    UniteImage s = *chosen;
    uint8_t table[256];
    BuildGammaTable(gamma10, table);
    int32_t offset = 0;
    calcContentStartRow(&offset, s, top);

    // The skew of the mark band.
    double kx = s.xDpi / 25.4, ky = s.yDpi / 25.4;
    const int32_t c0 = static_cast<int32_t>((left + 15) * kx), c1 = static_cast<int32_t>((left + 202) * kx);
    const int32_t r0 = offset + static_cast<int32_t>((top + 14) * ky), r1 = offset + static_cast<int32_t>((top + 19.5) * ky);
    if (c0 < 0 || r0 < 0 || c1 <= c0 || r1 <= r0 || c1 > s.width || r1 > s.height) return kCsStepFailed;
    double angle = 0;
    {
        CABitmap strip, copy;
        if (strip.Create(c1 - c0, r1 - r0, 1) != 0) return kCsNoMemory;
        strip.xDpi = static_cast<uint16_t>(s.xDpi);
        strip.yDpi = static_cast<uint16_t>(s.yDpi);
        DrawStripThroughTable(s, c0, r0, c1 - c0, r1 - r0, table, kThreshold, &strip);
        ABRect whole;
        whole.Set(0, 0, strip.width - 1, strip.height - 1);
        if (copy.Crop(strip, whole) != 0) return kCsNoMemory;
        copy.xDpi = strip.xDpi;
        copy.yDpi = strip.yDpi;
        controlInf scratch{};
        const int32_t rc = calcCarrierSheetSkew(&scratch, copy);
        if (rc == 1) return kCsStepFailed;
        if (rc == kCsNoMemory) return kCsNoMemory;
        angle = scratch.carrierSheetSkew;
    }

    // Straighten the whole side. The target holds the turned image whatever
    // the sign of the angle, with rows long enough for its depth.
    const double r = angle * 0.017453292519943295;
    const double ca = std::fabs(std::cos(r)), sa = std::fabs(std::sin(r));
    UniteImage t{};
    t.bitsPerPixel = s.bitsPerPixel;
    t.width = static_cast<int32_t>(s.width * ca + s.height * sa);
    t.height = static_cast<int32_t>(s.width * sa + s.height * ca);
    t.stride = (t.width * s.bitsPerPixel / 8 + 3) / 4 * 4;
    t.imageSize = t.stride * t.height;
    t.xDpi = s.xDpi;
    t.yDpi = s.yDpi;
    t.right = t.width - 1;
    t.bottom = t.height - 1;
    Straightened straightened;
    const int32_t deskew = CallDeskew(&s, static_cast<float>(-angle), &t, straightened.result);
    if (deskew == -1001 || deskew == -1003) return kCsBadParameter;
    if (deskew == kCsNoMemory) return kCsNoMemory;
    if (deskew != 0) return kCsStepFailed;
    t.right = t.width - 1;
    t.bottom = t.height - 1;
    t.reserved0 = t.reserved1 = 0;
    *handle = straightened.result[1];

    // The sheet's black line on the straightened document strip.
    kx = t.xDpi / 25.4;
    ky = t.yDpi / 25.4;
    int32_t lineY = 0;
    {
        const int32_t x0 = static_cast<int32_t>(left * kx), x1 = std::min(static_cast<int32_t>(right * kx), t.width);
        const int32_t y0 = static_cast<int32_t>(top * ky), y1 = std::min(static_cast<int32_t>(bottom * ky), t.height);
        if (x0 < 0 || y0 < 0 || x1 <= x0 || y1 <= y0) return kCsStepFailed;
        BitmapHolder d{};
        newBitmapHolder(&d);
        std::unique_ptr<BitmapHolder, void (*)(BitmapHolder*)> release(&d, releaseBitmapHolder);
        if (d.bitmap->Create(x1 - x0, y1 - y0, 1) != 0) return kCsNoMemory;
        d.bitmap->xDpi = static_cast<uint16_t>(t.xDpi);
        d.bitmap->yDpi = static_cast<uint16_t>(t.yDpi);
        DrawStripThroughTable(t, x0, y0, x1 - x0, y1 - y0, table, kThreshold, d.bitmap);
        const double dky = d.bitmap->yDpi / 25.4;
        controlInf scratch{};
        const int32_t ly0 = offset - static_cast<int32_t>(1 - 14 * dky);
        const int32_t ly1 = static_cast<int32_t>(std::fabs(std::sin(r) * (-(s.width / 2))) +
                                                 std::cos(r) * (offset - static_cast<int32_t>(1 - 20 * dky) - s.height / 2) +
                                                 s.height / 2);
        const int32_t rc = calcInsideYCoorBlackHLine(&scratch, d, 0, ly0, d.bitmap->width - 1, ly1);
        if (rc == kCsBadParameter) return kCsBadParameter;
        if (rc == kCsNoMemory) return kCsNoMemory;
        if (rc != 0) return kCsStepFailed;
        lineY = scratch.basePoint.y;
    }

    // Content below the line, on the black-and-white image.
    MonoImage b;
    {
        const size_t bytes = static_cast<size_t>(t.width) * static_cast<size_t>(t.height);
        std::unique_ptr<uint8_t, decltype(&std::free)> grey(static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1)), &std::free);
        if (!grey) return kCsNoMemory;
        for (int32_t y = 0; y < t.height; ++y) {
            const uint8_t* p = t.bits + static_cast<ptrdiff_t>(y) * t.stride;
            uint8_t* g = grey.get() + static_cast<ptrdiff_t>(y) * t.width;
            for (int32_t x = 0; x < t.width; ++x, p += 3)
                g[x] = static_cast<uint8_t>((150 * table[p[1]] + 29 * table[p[2]] + 77 * table[p[0]]) >> 8);
        }
        UniteImage g = t;
        g.bits = grey.get();
        g.bitsPerPixel = 8;
        g.stride = t.width;
        g.imageSize = t.width * t.height;
        if (CallGrayToMono(&g, b.first, &b.image, b.second) < 0) return kCsNoMemory;
        b.made = true;
        b.image.format = t.format;
    }
    UniteImage& mono = b.image;
    int32_t n = static_cast<int32_t>(t.yDpi * 294 / 25.4);
    const int32_t from = lineY + static_cast<int32_t>(t.yDpi * 9 / 25.4);
    // Rows past the image are not read.
    n = std::max(0, std::min(n, mono.height - from));
    for (int32_t k = 0; k < n; ++k)
        std::memmove(mono.bits + static_cast<ptrdiff_t>(k) * mono.stride,
                     mono.bits + static_cast<ptrdiff_t>(from + k) * mono.stride, static_cast<size_t>(mono.stride));
    LabelResult labels{};
    if (LabelBand(mono, n, &labels) != 0) return kCsNoMemory;
    const int32_t m = static_cast<int32_t>(mono.xDpi / 25.4);
    int32_t maxY = 0;
    if (CountContent(labels, m, &maxY) && maxY > 1 + static_cast<int32_t>(10 * mono.yDpi / 25.4)) {
        if (CallEraseShadow(&mono, 2, maxY) == kCsNoMemory) {
            FreeLabelResult(&labels);
            return kCsNoMemory;
        }
        FreeLabelResult(&labels);
        if (LabelBand(mono, n, &labels) != 0) return kCsNoMemory;
    }
    const bool content = CountContent(labels, m, &maxY);
    if (noContent) *noContent = content ? 0 : 1;
    FreeLabelResult(&labels);

    // The band below the line, moved to the top of the straightened image.
    const int32_t l = static_cast<int32_t>(t.yDpi * 306 / 25.4 + 1);
    int32_t height = t.height >= l + lineY ? l : t.height;
    height = (height + 7) / 8 * 8;
    // The band never describes rows beyond the straightened image's block.
    if (height > t.height) height = t.height / 8 * 8;
    const int32_t start = (t.height - s.height) / 2 + static_cast<int32_t>(top * t.yDpi / 25.4) +
                          static_cast<int32_t>(t.yDpi * 5 / 25.4) + lineY;
    // Rows move up (or, for a negative start, down): walk away from the overlap.
    for (int32_t i = 0; i < height; ++i) {
        const int32_t k = start >= 0 ? i : height - 1 - i;
        uint8_t* dst = t.bits + static_cast<ptrdiff_t>(k) * t.stride;
        const int32_t src = start + k;
        if (src >= 0 && src < t.height) std::memmove(dst, t.bits + static_cast<ptrdiff_t>(src) * t.stride, static_cast<size_t>(t.stride));
        else std::memset(dst, 0xFF, static_cast<size_t>(t.stride));
    }
    *page = t;
    page->height = height;
    page->imageSize = height * t.stride;
    page->right = t.width - 1;
    page->bottom = height - 1;
    straightened.kept = true;
    return 0;
}
