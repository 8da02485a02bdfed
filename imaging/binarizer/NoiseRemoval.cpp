// Niblack binarisation followed by removal of the connected components that
// are too small or whose outline has too little contrast in the grey image:
// dirt, paper texture and halftone dots rather than strokes.
#include "imaging/binarizer/BinImgBits.h"
#include "imaging/binarizer/Binarizer.h"
#include "imaging/binarizer/GreyRegion.h"
#include "imaging/binarizer/NiblackThreshold.h"
#include "imaging/binarizer/NoiseRemoval.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/Label4.h"

#include <algorithm>
#include <cmath>

// Three exported entry points turn a region into a grey copy, binarise it into a new image and
// erase the components that fail a size or contrast test. The two `_fast` ones use the grid
// binariser once and then label overlapping bands of rows; the third binarises and cleans one
// square tile at a time with the per-pixel binariser. Contrast is the mean Sobel magnitude over a
// component's outline pixels. Labels carry coordinates relative to their band or tile, so its
// origin is added before the image or the grey values are read. Cleaning happens in place, so a
// later band sees what earlier ones erased.
#define BINARIZER_EXPORT extern "C" __attribute__((visibility("default")))

namespace binarizer {
namespace {

// Must stay a multiple of 8: the tiles are addressed by whole bytes, so the tile at x0 = 128
// starts at byte 16 of its row.
constexpr int kBand = 128;
// Bands after the first start this many rows early, so band 1 covers rows 120 to 255. Rows 120 to
// 127 are thus labelled twice, the second time together with what lies below them.
constexpr int kBandOverlap = 8;

// Both ends of a run are inclusive, hence the + 1: a run from 3 to 5 counts 3 pixels.
int PixelCount(const ClabelLabel& l) {
    int p = 0;
    for (int r = 0; r < l.runCount; ++r) p += l.runs[r].last - l.runs[r].first + 1;
    return p;
}

// Neighbourhood of (x, y), the outer columns replicated at the region's
// left and right edges.
struct Neighbours {
    int tl, t, tr, l, c, r, bl, b, br;
};

// Only columns are clamped. The rows above and below are read as they are, so callers must keep y
// between 1 and h - 2.
Neighbours At(const uint8_t* grey, int w, int stride, int x, int y) {
    const int xl = x > 0 ? x - 1 : 0, xr = x < w - 1 ? x + 1 : w - 1;
    const uint8_t* up = grey + static_cast<size_t>(y - 1) * stride;
    const uint8_t* mid = grey + static_cast<size_t>(y) * stride;
    const uint8_t* down = grey + static_cast<size_t>(y + 1) * stride;
    return {up[xl], up[x], up[xr], mid[xl], mid[x], mid[xr], down[xl], down[x], down[xr]};
}

}  // namespace

// Unscaled magnitude: a vertical step of 100 grey levels gives gx = 400, gy = 0 and a result of
// 400. Callers that compare it with a caller's edge limit scale one side by 0.16 or its inverse
// 6.25.
double SobelEdgeAt(const uint8_t* grey, int w, int stride, int x, int y) {
    const Neighbours n = At(grey, w, stride, x, y);
    const int gx = (n.tr + 2 * n.r + n.br) - (n.tl + 2 * n.l + n.bl);
    const int gy = (n.tl + 2 * n.t + n.tr) - (n.bl + 2 * n.b + n.br);
    return std::sqrt(static_cast<double>(gx * gx + gy * gy));
}

// Weighs the pixel's own column and row against the next ones, not the two outer ones against each
// other. On a vertical line one pixel wide and 100 darker than both sides, the plain operator
// gives 0 because the sides cancel, while this one gives 400.
double SobelEdgeShiftedAt(const uint8_t* grey, int w, int stride, int x, int y) {
    const Neighbours n = At(grey, w, stride, x, y);
    const int hx = (n.tr + 2 * n.r + n.br) - (n.t + 2 * n.c + n.b);
    const int hy = (n.l + 2 * n.c + n.r) - (n.bl + 2 * n.b + n.br);
    return std::sqrt(static_cast<double>(hx * hx + hy * hy));
}

// Scaled by 0.16 the magnitude fits a byte: a full step of 255 gives 1020, stored as 163. The
// image shares the grey region's stride, so one offset serves both. The caller frees it with
// tracked_free; null means no memory.
uint8_t* SobelEdgeImage(const uint8_t* grey, int w, int h, int stride) {
    auto* edges = static_cast<uint8_t*>(
        tracked_calloc(static_cast<size_t>(h), static_cast<size_t>(stride), "SobelEdgeImage", __LINE__));
    if (!edges) return nullptr;
    // The outermost rows and columns keep the zero from the allocation, and a region under 3
    // pixels wide or high stays all zero.
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            edges[static_cast<size_t>(y) * stride + x] =
                static_cast<uint8_t>(static_cast<int>(SobelEdgeAt(grey, w, stride, x, y) * 0.16));
    return edges;
}

}  // namespace binarizer

using namespace binarizer;

BINARIZER_EXPORT int Niblack_DeltaG_NoizeRemove_fast(BinHeader header, BinBits bits, int window, float k,
                                                     float minDeltaG, float minEdge, int minPixels, uint8_t** out,
                                                     int* outStride, int left, int top, int right, int bottom) {
    GreyRegion grey;
    const int rc = BuildGreyRegion(header, bits, left, top, right, bottom, GreyFormula::Grey1024, grey);
    if (rc != kBinarizerOk) return rc;
    const int w = grey.w, h = grey.h, S = BinImgStride(w);
    uint8_t* img = AllocBinImg(S, h);
    if (!img) {
        grey.Release();
        return kBinarizerNoMemory;
    }
    *out = img;
    *outStride = S;
    // The output pointer has been handed out by now, so it is reset along with freeing the image;
    // otherwise the caller would hold a dangling pointer.
    auto fail = [&] {
        grey.Release();
        FreeBinImgBlock(img);
        *out = nullptr;
        return kBinarizerNoMemory;
    };
    if (NiblackGridBinarize(grey.px, w, h, grey.stride, window, k, 0.0f, minDeltaG, img, S) != 0) return fail();
    // Moves the limit to the unscaled Sobel range once (6.25 = 1 / 0.16) instead of scaling each
    // pixel: minEdge 8 becomes 50.
    const int e = static_cast<int>(minEdge * 6.25f + 0.5f);
    for (int i = 0; kBand * i < h; ++i) {
        const int y0 = i == 0 ? 0 : kBand * i - kBandOverlap;
        const int y1 = std::min(kBand * i + kBand - 1, h - 1);
        ClabelLabel* labels = nullptr;
        uint16_t count = 0;
        int groupCount = 0;
        int* groups = nullptr;
        const int lrc = clabel4_label(&labels, &count, img + static_cast<size_t>(y0) * S, w, y1 - y0 + 1, S,
                                      &groupCount, &groups, nullptr);
        // This result just moves on to the next band, whereas any other failure discards the whole
        // image, bands already cleaned included.
        if (lrc == kClabelNone) continue;
        if (lrc != kClabelOk) return fail();
        for (int n = 0; n < count; ++n) {
            const ClabelLabel& l = labels[n];
            const int spanX = l.xmax - l.xmin, spanY = l.ymax - l.ymin;
            // The spans are one less than width and height, so a 3 x 3 block (2 + 2) goes whatever
            // minPixels is, and a 3 x 4 block passes on to the pixel count. Testing size first
            // spares small components the edge measurement.
            if (spanX + spanY <= 4 || PixelCount(l) < minPixels) {
                ClearComponent(img, S, l, 0, y0);
                continue;
            }
            // With minPixels 10, a component is large once a span exceeds 80.
            const bool large = minPixels * 8 < spanX || minPixels * 8 < spanY;
            int64_t sum = 0, examined = 0;
            for (int r = 0; r < l.runCount; ++r) {
                const ClabelRun& run = l.runs[r];
                const int y = y0 + run.row;
                // The Sobel window and the tests above and below need both neighbouring rows, so
                // the region's first and last rows are left out of the mean.
                if (y <= 0 || y >= h - 1) continue;
                for (int x = run.first; x <= run.last; ++x) {
                    // A run end counts as outline unless it lies on the region's side edge. The
                    // rows above and below come from the whole image, so a band's border does not
                    // pass for an outline.
                    const bool boundary = (x == run.first && x > 0) || (x == run.last && x < w - 1) ||
                                          !BinBit(img, S, x, y - 1) || !BinBit(img, S, x, y + 1);
                    if (!boundary) continue;
                    int q = static_cast<int>(SobelEdgeAt(grey.px, w, grey.stride, x, y));
                    // Only large components get a second chance, and only at pixels at or below
                    // half the limit, where a thin line may have cancelled itself out.
                    if (large && 2 * q <= e)
                        q = std::max(q, static_cast<int>(SobelEdgeShiftedAt(grey.px, w, grey.stride, x, y)));
                    sum += q;
                    ++examined;
                }
            }
            // Compares the mean with e without dividing: with e = 50 and 10 pixels, a sum of 499
            // erases the component and 500 keeps it. With no pixel examined both sides are 0 and
            // it stays.
            if (sum < static_cast<int64_t>(e) * examined) ClearComponent(img, S, l, 0, y0);
        }
        clabel4_free(labels, count, groups);
    }
    grey.Release();
    return kBinarizerOk;
}

// Differs from the function above in scaling and truncating each edge value before averaging, in
// counting outline pixels on the region's border, and in a caller-given limit on width plus
// height. A band whose labelling does not succeed is left uncleaned.
BINARIZER_EXPORT int Niblack_DeltaG_NoizeRemove_Tensen_fast(BinHeader header, BinBits bits, int window, float k,
                                                            float minDeltaG, float minEdge, int minPixels,
                                                            int minSize, uint8_t** out, int* outStride, int left,
                                                            int top, int right, int bottom) {
    GreyRegion grey;
    const int rc = BuildGreyRegion(header, bits, left, top, right, bottom, GreyFormula::Grey1000, grey);
    if (rc != kBinarizerOk) return rc;
    const int w = grey.w, h = grey.h, S = BinImgStride(w);
    uint8_t* img = AllocBinImg(S, h);
    if (!img) {
        grey.Release();
        return kBinarizerNoMemory;
    }
    *out = img;
    *outStride = S;
    NiblackGridBinarize(grey.px, w, h, grey.stride, window, k, 0.0f, minDeltaG, img, S);
    auto edgeValue = [&](int x, int y, bool shifted) {
        // Border pixels yield 0 but are still counted, which pulls the mean down: ten outline
        // pixels of value 40, five of them on the border, average 20.
        if (x <= 0 || x >= w - 1 || y <= 0 || y >= h - 1) return 0;
        const double m = shifted ? SobelEdgeShiftedAt(grey.px, w, grey.stride, x, y)
                                 : SobelEdgeAt(grey.px, w, grey.stride, x, y);
        return static_cast<int>(m * 0.16);
    };
    for (int i = 0; kBand * i < h; ++i) {
        const int y0 = i == 0 ? 0 : kBand * i - kBandOverlap;
        const int y1 = std::min(kBand * i + kBand - 1, h - 1);
        ClabelLabel* labels = nullptr;
        uint16_t count = 0;
        int groupCount = 0;
        int* groups = nullptr;
        if (clabel4_label(&labels, &count, img + static_cast<size_t>(y0) * S, w, y1 - y0 + 1, S, &groupCount,
                          &groups, nullptr) != kClabelOk)
            continue;
        for (int n = 0; n < count; ++n) {
            const ClabelLabel& l = labels[n];
            const int spanX = l.xmax - l.xmin, spanY = l.ymax - l.ymin;
            const bool large = minPixels * 8 < spanX || minPixels * 8 < spanY;
            int64_t sum = 0, counted = 0;
            for (int r = 0; r < l.runCount; ++r) {
                const ClabelRun& run = l.runs[r];
                const int y = y0 + run.row;
                for (int x = run.first; x <= run.last; ++x) {
                    // The row checks come first so that no bit outside the image is read. The
                    // region's edge itself never makes a pixel part of the outline.
                    const bool boundary = (x == run.first && x > 0) || (x == run.last && x < w - 1) ||
                                          (y > 0 && !BinBit(img, S, x, y - 1)) ||
                                          (y < h - 1 && !BinBit(img, S, x, y + 1));
                    if (!boundary) continue;
                    int v = edgeValue(x, y, false);
                    if (static_cast<float>(v) <= minEdge * 0.5f && large) v = std::max(v, edgeValue(x, y, true));
                    sum += v;
                    ++counted;
                }
            }
            // A component that fills the whole region has no outline; the count check avoids
            // dividing by zero and leaves it to the size tests.
            const bool weak = counted > 0 && minEdge > static_cast<float>(sum) / static_cast<float>(counted);
            // Here full width and height are added: a 3 x 3 block makes 6 and is erased when
            // minSize is 6 or more.
            if (weak || PixelCount(l) < minPixels || minSize >= (spanX + 1) + (spanY + 1)) ClearComponent(img, S, l, 0, y0);
        }
        clabel4_free(labels, count, groups);
    }
    grey.Release();
    return kBinarizerOk;
}

// The edge image is computed once for the whole region and looked up per outline pixel. The output
// parameters are written only on success.
BINARIZER_EXPORT int Niblack_DeltaG_NoizeRemove(BinHeader header, BinBits bits, int window, float k, float minDeltaG,
                                                float minEdge, int minPixels, uint8_t** out, int* outStride, int left,
                                                int top, int right, int bottom) {
    GreyRegion grey;
    const int rc = BuildGreyRegion(header, bits, left, top, right, bottom, GreyFormula::Grey1000, grey);
    if (rc != kBinarizerOk) return rc;
    const int w = grey.w, h = grey.h, S = BinImgStride(w);
    uint8_t* edges = SobelEdgeImage(grey.px, w, h, grey.stride);
    if (!edges) {
        grey.Release();
        return kBinarizerNoMemory;
    }
    uint8_t* img = AllocBinImg(S, h);
    if (!img) {
        tracked_free(edges, "SobelEdgeImage", __LINE__);
        grey.Release();
        return kBinarizerNoMemory;
    }
    // Neighbours outside the region count as foreground.
    auto background = [&](int x, int y) { return x >= 0 && x < w && y >= 0 && y < h && !BinBit(img, S, x, y); };
    for (int y0 = 0; y0 < h; y0 += kBand) {
        const int y1 = std::min(y0 + kBand - 1, h - 1);
        for (int x0 = 0; x0 < w; x0 += kBand) {
            const int x1 = std::min(x0 + kBand - 1, w - 1);
            // The tile limits only which bits are written. Window statistics come from the whole
            // region, so thresholds do not jump at tile seams.
            NiblackPixelBinarize(grey.px, w, h, grey.stride, window, k, 0.0f, minDeltaG, img, S, x0, y0, x1, y1);
            ClabelLabel* labels = nullptr;
            uint16_t count = 0;
            int groupCount = 0;
            int* groups = nullptr;
            if (clabel4_label(&labels, &count, img + static_cast<size_t>(y0) * S + x0 / 8, x1 - x0 + 1, y1 - y0 + 1, S,
                              &groupCount, &groups, nullptr) != kClabelOk)
                continue;
            for (int n = 0; n < count; ++n) {
                const ClabelLabel& l = labels[n];
                int64_t sum = 0, counted = 0;
                for (int r = 0; r < l.runCount; ++r) {
                    const ClabelRun& run = l.runs[r];
                    const int y = y0 + run.row;
                    for (int x = x0 + run.first; x <= x0 + run.last; ++x) {
                        // Neighbours are looked up in the whole image, not inferred from run ends,
                        // because a run may stop at the tile's edge while the stroke goes on.
                        if (!background(x - 1, y) && !background(x + 1, y) && !background(x, y - 1) &&
                            !background(x, y + 1))
                            continue;
                        sum += edges[static_cast<size_t>(y) * grey.stride + x];
                        ++counted;
                    }
                }
                const bool weak = counted > 0 && static_cast<float>(sum) / static_cast<float>(counted) < minEdge;
                // A stroke crossing a tile border is judged by its piece in this tile alone, so a
                // short end can be erased while the rest stays.
                if (weak || PixelCount(l) < minPixels || (l.xmax - l.xmin) + (l.ymax - l.ymin) <= 4)
                    ClearComponent(img, S, l, x0, y0);
            }
            clabel4_free(labels, count, groups);
        }
    }
    tracked_free(edges, "SobelEdgeImage", __LINE__);
    grey.Release();
    *out = img;
    *outStride = S;
    return kBinarizerOk;
}
