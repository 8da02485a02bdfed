// The composite binarisers: a Niblack first stage makes a coarse image of
// the region, small specks with weak outlines may be removed from it, and a
// magnified second stage makes the result; the post-processing family then
// removes tiny blobs of the magnified output.
#include "imaging/binarizer/BinImgBits.h"
#include "imaging/binarizer/Binarizer.h"
#include "imaging/binarizer/GreyRegion.h"
#include "imaging/binarizer/MagnifiedStages.h"
#include "imaging/binarizer/NiblackThreshold.h"
#include "imaging/binarizer/NoiseRemoval.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/Label4.h"

#include <algorithm>

// Turns a rectangle of a bitmap into a magnified 1-bit image by running a configurable chain of
// stages. Each export only packs its arguments into an Args and picks a Plan; Composite then does
// the work. The grey region is built first, a coarse image is derived from it and freed of weak
// specks where the plan asks, and the second stage reads both to fill the output. Temporary blocks
// live in one Buffers object, so an early return releases them, while the finished image is taken
// out of it and passes to the caller.
#define BINARIZER_EXPORT extern "C" __attribute__((visibility("default")))

namespace binarizer {
namespace {

// Must stay a multiple of 8: tiles are labelled from a byte address, so each tile has to begin on
// a byte boundary, as column 128 does at byte 16.
constexpr int kTile = 128;
constexpr int kSpeckPixels = 12;  // specks of at most this many pixels are judged by their outline
constexpr const char* kUnit = "Composite";

// Labels the tile at (x0, y0) of the image and removes the components for
// which `remove` says so. The labelling's result.
template <class Remove>
int LabelAndRemove(uint8_t* img, int stride, int x0, int y0, int tw, int th, Remove remove) {
    // Coordinates in the labels are relative to the tile, which is why x0 and y0 are added back
    // when a component is cleared.
    ClabelLabel* labels = nullptr;
    uint16_t count = 0;
    int groupCount = 0;
    int* groups = nullptr;
    // Only the start address and the size describe the tile; the stride stays that of the whole
    // image. x0 / 8 drops any remainder, so x0 must be a multiple of 8.
    const int rc = clabel4_label(&labels, &count, img + static_cast<size_t>(y0) * stride + x0 / 8, tw, th, stride,
                                 &groupCount, &groups, nullptr);
    // Nothing has been removed at this point, so a failed labelling leaves the image unchanged.
    if (rc != kClabelOk) return rc;
    for (int n = 0; n < count; ++n)
        if (remove(labels[n])) ClearComponent(img, stride, labels[n], x0, y0);
    // The labels are freed after the loop because both the test and the clearing read their runs.
    clabel4_free(labels, count, groups);
    return kClabelOk;
}

// A speck of at most 12 pixels whose boundary pixels (a background
// 4-neighbour inside the region) have a mean edge value below minEdge.
template <class EdgeValue>
bool WeakSpeck(const uint8_t* img, int stride, int w, int h, const ClabelLabel& l, int x0, int y0, float minEdge,
               EdgeValue edgeValue) {
    // Run ends are inclusive: runs 3..5 and 4..4 count 3 + 1 = 4 pixels.
    int pixels = 0;
    for (int r = 0; r < l.runCount; ++r) pixels += l.runs[r].last - l.runs[r].first + 1;
    // A component of 12 pixels is still judged; one of 13 is kept whatever its outline.
    if (pixels > kSpeckPixels) return false;
    // A neighbour outside the region is not background, so a pixel on the region's border counts
    // as outline only if a neighbour inside the region is clear. Coordinates are those of the
    // whole image, so neighbours across a tile border are read too.
    auto background = [&](int x, int y) { return x >= 0 && x < w && y >= 0 && y < h && !BinBit(img, stride, x, y); };
    int sum = 0, number = 0;
    for (int r = 0; r < l.runCount; ++r) {
        const ClabelRun& run = l.runs[r];
        const int y = y0 + run.row;
        for (int x = x0 + run.first; x <= x0 + run.last; ++x) {
            // Inner pixels are left out of the mean: in a plus of five pixels the four arms are
            // measured and the centre is not.
            if (!background(x - 1, y) && !background(x + 1, y) && !background(x, y - 1) && !background(x, y + 1))
                continue;
            sum += edgeValue(x, y);
            ++number;
        }
    }
    // A speck without outline pixels, such as one filling a whole 3 x 4 region, is kept, and the
    // test on number also prevents a division by zero. Otherwise the comparison is strict: a sum
    // of 90 over 4 pixels gives 22.5, which goes at minEdge 25 and stays at 22.5.
    return number > 0 && minEdge > static_cast<float>(sum) / static_cast<float>(number);
}

// Judges the bounding box, not the pixel count: 3 x 3 gives 2 + 2 = 4 and goes, as does 5 x 1,
// while 4 x 3 gives 5 and stays. The limit is in output pixels and does not grow with the scale.
bool Tiny(const ClabelLabel& l) { return (l.xmax - l.xmin) + (l.ymax - l.ymin) <= 4; }

// None leaves the coarse image null. Grid handles the region in one call; PixelTiles works tile by
// tile and judges specks against a precomputed edge image.
enum class First { None, Grid, PixelTiles };
enum class Second { Niblack, Otsu, InterpolatedNiblack };

// The fixed choices that tell one export from another; the caller's numbers travel in Args. smooth
// needs a first stage, since smoothing reads the coarse image.
struct Plan {
    First first;
    bool wholeSpecks;   // speck removal over the whole coarse image after a grid first stage
    Second second;
    bool cleanUp;       // remove tiny blobs of the magnified output (scale > 1)
    bool tileCleanUp;   // and again tile by tile
    bool smooth;        // smooth the foreground before a magnified second stage
};

// Exports name only the fields their plan uses and the rest keep these defaults. Designated
// initialisers must follow the order of declaration, so moving a field affects the exports below.
struct Args {
    int window = 0;
    float k = 0.0f;
    float minDeltaG = 0.0f;
    float minEdge = 0.0f;
    int window2 = 0;
    int scale = 1;
    double k2 = 0.0;
    float minDeltaG2 = 0.0f;
    double weight = 0.0;
};

// Owns every block of one Composite call. A pointer that is still null was never allocated and is
// skipped on release.
struct Buffers {
    GreyRegion grey;
    uint8_t* coarse = nullptr;
    uint8_t* edges = nullptr;
    uint8_t* smoothed = nullptr;
    uint8_t* image = nullptr;

    // Two kinds of block are released in two ways: 1-bit images with FreeBinImgBlock, byte buffers
    // with tracked_free. image is non-null here only when it was not handed to the caller.
    ~Buffers() {
        grey.Release();
        if (coarse) FreeBinImgBlock(coarse);
        if (edges) tracked_free(edges, kUnit, __LINE__);
        if (smoothed) tracked_free(smoothed, kUnit, __LINE__);
        if (image) FreeBinImgBlock(image);
    }
};

// Runs the plan's stages in order. The output arguments are written only at the end, once every
// allocation has succeeded.
int Composite(const plat::BITMAPINFOHEADER* header, const uint8_t* bits, const Plan& plan, const Args& args,
              uint8_t** out, int* outWidth, int* outHeight, int* outStride, int left, int top, int right,
              int bottom) {
    Buffers b;
    // Comes first because all later sizes derive from the region it builds; its error also takes
    // precedence over a bad scale.
    const int rc = BuildGreyRegion(header, bits, left, top, right, bottom, GreyFormula::Grey1000, b.grey);
    if (rc != kBinarizerOk) return rc;
    if (args.scale < 1) return kBinarizerBadDepth;
    const int w = b.grey.w, h = b.grey.h, gs = b.grey.stride, cs = BinImgStride(w);
    if (plan.first != First::None) {
        b.coarse = AllocBinImg(cs, h);
        if (!b.coarse) return kBinarizerNoMemory;
    }
    // Edge strength computed on demand for the few specks that need it. Border pixels count as 0,
    // which lowers the mean of specks touching the border. The scaled value is truncated: 130
    // becomes 20.8 and then 20.
    auto sobel = [&](int x, int y) {
        if (x <= 0 || x >= w - 1 || y <= 0 || y >= h - 1) return 0;
        return static_cast<int>(SobelEdgeAt(b.grey.px, w, gs, x, y) * 0.16);
    };
    if (plan.first == First::Grid) {
        NiblackGridBinarize(b.grey.px, w, h, gs, args.window, args.k, 0.0f, args.minDeltaG, b.coarse, cs);
        if (plan.wholeSpecks)
            LabelAndRemove(b.coarse, cs, 0, 0, w, h, [&](const ClabelLabel& l) {
                return WeakSpeck(b.coarse, cs, w, h, l, 0, 0, args.minEdge, sobel);
            });
    } else if (plan.first == First::PixelTiles) {
        // The edge image has one byte per pixel and is read with the grey region's stride.
        b.edges = SobelEdgeImage(b.grey.px, w, h, gs);
        if (!b.edges) return kBinarizerNoMemory;
        auto edge = [&](int x, int y) { return static_cast<int>(b.edges[static_cast<size_t>(y) * gs + x]); };
        for (int y0 = 0; y0 < h; y0 += kTile) {
            // The last tile is cut at the region's edge: a width of 300 gives columns 0..127,
            // 128..255 and 256..299.
            const int y1 = std::min(y0 + kTile - 1, h - 1);
            for (int x0 = 0; x0 < w; x0 += kTile) {
                const int x1 = std::min(x0 + kTile - 1, w - 1);
                NiblackPixelBinarize(b.grey.px, w, h, gs, args.window, args.k, 0.0f, args.minDeltaG, b.coarse, cs, x0,
                                     y0, x1, y1);
                // Labelling sees this tile alone, so a stroke crossing its border is judged by the
                // part inside: 8 pixels of a longer stroke are tested as a speck of 8.
                LabelAndRemove(b.coarse, cs, x0, y0, x1 - x0 + 1, y1 - y0 + 1, [&](const ClabelLabel& l) {
                    return WeakSpeck(b.coarse, cs, w, h, l, x0, y0, args.minEdge, edge);
                });
            }
        }
    }
    // The size is worked out before the second stage because that stage writes into a buffer
    // allocated here.
    const MagnifiedSize m = MagnifiedSizeOf(w, h, args.scale);
    b.image = AllocBinImg(m.stride, m.h);
    if (!b.image) return kBinarizerNoMemory;
    const uint8_t* stageGrey = b.grey.px;
    // At scale 1 the second stage gets the unsmoothed grey values even if the plan asks for
    // smoothing.
    if (plan.smooth && args.scale > 1) {
        if (SmoothForeground(b.grey.px, b.coarse, w, h, gs, cs, &b.smoothed) != kBinarizerOk)
            return kBinarizerNoMemory;
        stageGrey = b.smoothed;
    }
    // Receive the size reported by the second stage; the caller is given the values of m, which
    // the buffer was allocated with.
    int sw = 0, sh = 0, ss = 0;
    switch (plan.second) {
        case Second::Niblack:
            // k2 is held as a double for the interpolating stage and narrowed to float for this
            // one.
            SubPixelNiblackBinarize(stageGrey, gs, b.coarse, w, h, cs, args.window2, static_cast<float>(args.k2),
                                    args.minDeltaG2, 0.0f, args.scale, b.image, &sw, &sh, &ss);
            break;
        case Second::Otsu:
            SubPixelOtsuBinarize(stageGrey, gs, b.coarse, w, h, cs, args.window2, args.weight, args.scale, b.image,
                                 &sw, &sh, &ss);
            break;
        case Second::InterpolatedNiblack:
            TSubNibBinarize(stageGrey, gs, b.coarse, w, h, cs, args.window2, args.k2, args.scale, b.image, &sw, &sh,
                            &ss);
            break;
    }
    const int result =
        plan.cleanUp && args.scale > 1 ? RemoveTinyBlobs(b.image, m.w, m.h, m.stride, plan.tileCleanUp) : kBinarizerOk;
    *out = b.image;
    // Ownership has passed to the caller; without this reset the destructor would free the image
    // just handed out.
    b.image = nullptr;
    *outWidth = m.w;
    *outHeight = m.h;
    *outStride = m.stride;
    return result;
}

}  // namespace

// The whole image is cleaned first, so blobs lying across tile borders are judged in full. The
// optional second pass sees each tile alone and also removes small ends of larger shapes: a part
// reaching 3 columns and 2 rows into a tile gives 2 + 1 = 3 and goes.
int RemoveTinyBlobs(uint8_t* image, int w, int h, int stride, bool tiles) {
    const int rc = LabelAndRemove(image, stride, 0, 0, w, h, Tiny);
    if (tiles)
        for (int y0 = 0; y0 < h; y0 += kTile)
            for (int x0 = 0; x0 < w; x0 += kTile)
                LabelAndRemove(image, stride, x0, y0, std::min(kTile, w - x0), std::min(kTile, h - y0), Tiny);
    return rc == kClabelNoMemory ? kBinarizerBadDepth : kBinarizerOk;
}

// Averages each foreground pixel with its foreground neighbours and leaves the background
// unchanged. The caller owns the result and releases it with tracked_free.
int SmoothForeground(const uint8_t* grey, const uint8_t* coarse, int w, int h, int greyStride, int coarseStride,
                     uint8_t** result) {
    auto* copy = static_cast<uint8_t*>(
        tracked_malloc(static_cast<size_t>(h) * static_cast<size_t>(greyStride), kUnit, __LINE__));
    if (!copy) return kBinarizerNoMemory;
    // Sums are read from grey and written to the copy, so a pixel already smoothed never feeds
    // into the next one.
    std::copy(grey, grey + static_cast<size_t>(h) * greyStride, copy);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!BinBit(coarse, coarseStride, x, y)) continue;
            // The centre weighs 5 and each neighbour 1: a centre of 100 with neighbours 60 and 81
            // gives 641 / 7 = 91. A lone pixel keeps its value.
            int sum = 5 * grey[static_cast<size_t>(y) * greyStride + x], count = 5;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // Background neighbours are skipped so that bright paper does not lighten thin
                    // strokes.
                    if ((dx || dy) && nx >= 0 && nx < w && ny >= 0 && ny < h && BinBit(coarse, coarseStride, nx, ny)) {
                        sum += grey[static_cast<size_t>(ny) * greyStride + nx];
                        ++count;
                    }
                }
            // A weighted mean of bytes cannot exceed 255, so the cast loses nothing but the
            // fraction.
            copy[static_cast<size_t>(y) * greyStride + x] = static_cast<uint8_t>(sum / count);
        }
    *result = copy;
    return kBinarizerOk;
}

}  // namespace binarizer

using namespace binarizer;

namespace {

// Shared by the two exports below, which therefore behave alike.
constexpr Plan kSubPixelNiblack{First::None, false, Second::Niblack, false, false, false};

}  // namespace

BINARIZER_EXPORT int NDG_SPNibFast(BinHeader header, BinBits bits, int, float, float, float, int window2, int scale,
                                   float k2, float minDeltaG2, float, uint8_t** out, int* outWidth, int* outHeight,
                                   int* outStride, int left, int top, int right, int bottom) {
    const Args a{.window2 = window2, .scale = scale, .k2 = k2, .minDeltaG2 = minDeltaG2};
    return Composite(header, bits, kSubPixelNiblack, a, out, outWidth, outHeight, outStride, left, top, right, bottom);
}

BINARIZER_EXPORT int EdgeNib_SPNibFast(BinHeader header, BinBits bits, int, float, float, float, int window2,
                                       int scale, float k2, float minDeltaG2, float, uint8_t** out, int* outWidth,
                                       int* outHeight, int* outStride, int left, int top, int right, int bottom) {
    const Args a{.window2 = window2, .scale = scale, .k2 = k2, .minDeltaG2 = minDeltaG2};
    return Composite(header, bits, kSubPixelNiblack, a, out, outWidth, outHeight, outStride, left, top, right, bottom);
}

BINARIZER_EXPORT int NDG_SPOtsu(BinHeader header, BinBits bits, int window, float k, float minDeltaG, float,
                                int window2, int scale, float weight, uint8_t** out, int* outWidth, int* outHeight,
                                int* outStride, int left, int top, int right, int bottom) {
    const Args a{.window = window, .k = k, .minDeltaG = minDeltaG, .window2 = window2, .scale = scale, .weight = weight};
    // No clean-up follows, so small specks of the coarse image reach the Otsu stage.
    return Composite(header, bits, {First::Grid, false, Second::Otsu, false, false, false}, a, out, outWidth,
                     outHeight, outStride, left, top, right, bottom);
}

BINARIZER_EXPORT int NDG_TSubNibFast(BinHeader header, BinBits bits, int window, float k, float minDeltaG, float,
                                     int window2, int scale, float k2, uint8_t** out, int* outWidth, int* outHeight,
                                     int* outStride, int left, int top, int right, int bottom) {
    const Args a{.window = window, .k = k, .minDeltaG = minDeltaG, .window2 = window2, .scale = scale, .k2 = k2};
    return Composite(header, bits, {First::Grid, false, Second::InterpolatedNiblack, false, false, false}, a, out,
                     outWidth, outHeight, outStride, left, top, right, bottom);
}

BINARIZER_EXPORT int EdgeNib_SPOtsu(BinHeader header, BinBits bits, int window, float k, float minDeltaG,
                                    float minEdge, int window2, int scale, float weight, uint8_t** out, int* outWidth,
                                    int* outHeight, int* outStride, int left, int top, int right, int bottom) {
    const Args a{.window = window, .k = k, .minDeltaG = minDeltaG, .minEdge = minEdge, .window2 = window2, .scale = scale, .weight = weight};
    // The second field turns on speck removal, the one place where minEdge is used with a grid
    // first stage.
    return Composite(header, bits, {First::Grid, true, Second::Otsu, false, false, false}, a, out, outWidth,
                     outHeight, outStride, left, top, right, bottom);
}

namespace {

// The post-processing family: the second stage interpolates Niblack
// thresholds with the first stage's window.
int PostProcess(const Plan& plan, BinHeader header, BinBits bits, int window, float k, float minDeltaG, float minEdge,
                int scale, float k2, uint8_t** out, int* outWidth, int* outHeight, int* outStride, int left, int top,
                int right, int bottom) {
    // window is stored twice so that both stages use it, while minDeltaG reaches the first stage
    // only.
    const Args a{.window = window, .k = k, .minDeltaG = minDeltaG, .minEdge = minEdge, .window2 = window, .scale = scale, .k2 = k2};
    return Composite(header, bits, plan, a, out, outWidth, outHeight, outStride, left, top, right, bottom);
}

}  // namespace

BINARIZER_EXPORT int Niblack_DeltaG_PostProcess_SubPixel(BinHeader header, BinBits bits, int window, float k,
                                                         float minDeltaG, float minEdge, int scale, float k2,
                                                         uint8_t** out, int* outWidth, int* outHeight, int* outStride,
                                                         int left, int top, int right, int bottom) {
    // With minEdge at 0 or below no speck is removed, since the mean of edge bytes is never
    // negative; the output clean-up still runs.
    return PostProcess({First::PixelTiles, false, Second::InterpolatedNiblack, true, true, false}, header, bits,
                       window, k, minDeltaG, minEdge, scale, k2, out, outWidth, outHeight, outStride, left, top,
                       right, bottom);
}

BINARIZER_EXPORT int Niblack_DeltaG_PostProcess_SubPixel_Fast(BinHeader header, BinBits bits, int window, float k,
                                                              float minDeltaG, float minEdge, int scale, float k2,
                                                              uint8_t** out, int* outWidth, int* outHeight,
                                                              int* outStride, int left, int top, int right,
                                                              int bottom) {
    return PostProcess({First::Grid, true, Second::InterpolatedNiblack, true, false, false}, header, bits, window, k,
                       minDeltaG, minEdge, scale, k2, out, outWidth, outHeight, outStride, left, top, right, bottom);
}

BINARIZER_EXPORT int Niblack_DeltaG_PostProcess_SubPixel_Smooth2(BinHeader header, BinBits bits, int window, float k,
                                                                 float minDeltaG, float minEdge, int scale, float k2,
                                                                 uint8_t** out, int* outWidth, int* outHeight,
                                                                 int* outStride, int left, int top, int right,
                                                                 int bottom) {
    return PostProcess({First::PixelTiles, false, Second::InterpolatedNiblack, true, true, true}, header, bits,
                       window, k, minDeltaG, minEdge, scale, k2, out, outWidth, outHeight, outStride, left, top,
                       right, bottom);
}
