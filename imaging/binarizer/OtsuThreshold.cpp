/*
 * Computes Otsu thresholds from grey histograms and binarises a bitmap region with them, either
 * with one threshold or block by block as input to a magnified stage. ThresholdOf does the
 * histogram work for both threshold functions, and ApplyBlockThreshold writes the bits. Otsu
 * chains the two over the whole region, while the exports with a magnified stage pack their
 * parameters into StageArgs and go through BlockFamily. Both paths first build a grey region,
 * release it before returning and hand out the image only on success.
 */
#include "imaging/binarizer/OtsuThreshold.h"

#include "imaging/binarizer/Binarizer.h"
#include "imaging/binarizer/GreyRegion.h"
#include "imaging/binarizer/MagnifiedStages.h"
#include "ocr/base/TrackedAlloc.h"
#include "platform/base/Bitmap.h"

#include <cmath>

#define BINARIZER_EXPORT extern "C" __attribute__((visibility("default")))

namespace binarizer {
namespace {

// The rectangle is inclusive on all four sides and must hold at least one pixel, because its area
// is the divisor. A null sd skips the deviation and leaves the threshold the same.
int ThresholdOf(const uint8_t* grey, int greyStride, int x0, int y0, int x1, int y1, int* sd) {
    unsigned hist[256] = {};
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* row = grey + static_cast<size_t>(y) * greyStride;
        for (int x = x0; x <= x1; ++x) ++hist[row[x]];
    }
    int lo = 0, hi = 255;
    while (lo < 255 && !hist[lo]) ++lo;
    while (hi > lo && !hist[hi]) --hi;
    // Levels below the darkest and above the brightest add exact zeros to
    // every sum; below the darkest omega is 0 (score 0), above the brightest
    // each score repeats the brightest level's and never beats it. So only
    // the levels from the darkest to the brightest are summed and scored.
    const float n = static_cast<float>(x1 - x0 + 1) * static_cast<float>(y1 - y0 + 1);
    float p[256];
    float meanTotal = 0.0f, squares = 0.0f;
    for (int i = lo; i <= hi; ++i) {
        p[i] = static_cast<float>(hist[i]) / n;
        meanTotal += static_cast<float>(i) * p[i];
        if (sd) squares += static_cast<float>(hist[i]) * static_cast<float>(i * i);
    }
    int best = 0;
    float bestScore = 0.0f;
    float omega = 0.0f, mu = 0.0f;
    for (int t = lo; t <= hi; ++t) {
        omega += p[t];
        mu += static_cast<float>(t) * p[t];
        const float beta = omega * (1.0f - omega);
        float score = 0.0f;
        // At the brightest level omega is about 1, and rounding can push it slightly above, making
        // beta zero or negative; the test catches both before the division. A rectangle of a
        // single grey level has omega 1 at its only step, so the result is 0.
        if (!(beta < 0.00001f)) {
            // This is the between-class variance from running sums. With half the pixels at 100
            // and half at 200, meanTotal is 150; at t = 100 omega is 0.5 and mu is 50, so d is 25
            // and the score is 625 / 0.25 = 2500, equal to 0.5 x 0.5 x 100 x 100.
            const float d = meanTotal * omega - mu;
            score = d * d / beta;
        }
        if (score > bestScore) {
            bestScore = score;
            best = t;
        }
    }
    if (sd) {
        // Mean of the squares less the square of the mean. Rounding can leave a tiny negative
        // value for a flat rectangle, which becomes 0 here instead of a NaN. The cast drops the
        // fraction, so 10.9 is reported as 10.
        const float variance = squares / n - meanTotal * meanTotal;
        *sd = variance > 0.0f ? static_cast<int>(std::sqrt(variance)) : 0;
    }
    return best;
}

}  // namespace

int OtsuThreshold(const uint8_t* grey, int greyStride, int x0, int y0, int x1, int y1) {
    return ThresholdOf(grey, greyStride, x0, y0, x1, y1, nullptr);
}

int BlockOtsu(const uint8_t* grey, int greyStride, int x0, int y0, int x1, int y1, int& sd) {
    return ThresholdOf(grey, greyStride, x0, y0, x1, y1, &sd);
}

void ApplyBlockThreshold(const uint8_t* grey, int greyStride, int x0, int y0, int x1, int y1, int t, uint8_t* out,
                         int outStride) {
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* src = grey + static_cast<size_t>(y) * greyStride;
        uint8_t* row = out + static_cast<size_t>(y) * outStride;
        for (int x = x0; x <= x1; ++x) {
            // The leftmost pixel is the highest bit: x = 10 gives byte 1 and mask 0x20. Single
            // bits are written because a block edge may fall inside a byte; with a side of 12 the
            // first two blocks share byte 1 and must keep each other's pixels.
            const uint8_t bit = static_cast<uint8_t>(0x80u >> (x & 7));
            if (src[x] < t)
                row[x >> 3] |= bit;
            else
                row[x >> 3] &= static_cast<uint8_t>(~bit);
        }
    }
}

int BlockOtsuCoarse(const uint8_t* grey, int w, int h, int greyStride, int block, int minDeviation, uint8_t* coarse,
                    int coarseStride) {
    if (block < 1) return kBinarizerOk;
    // Only whole blocks count. A region 100 pixels wide with a block of 32 has 3 blocks across,
    // and columns 96 to 99 are not thresholded.
    const int bw = w / block, bh = h / block;
    const size_t blocks = static_cast<size_t>(bw) * bh;
    // At least one element is requested, so a region smaller than a block does not depend on what
    // a zero-sized allocation returns.
    auto* thresholds = static_cast<int*>(tracked_calloc(blocks ? blocks : 1, sizeof(int), "BlockOtsu", __LINE__));
    auto* deviations = static_cast<int*>(tracked_calloc(blocks ? blocks : 1, sizeof(int), "BlockOtsu", __LINE__));
    if (!thresholds || !deviations) {
        if (thresholds) tracked_free(thresholds, "BlockOtsu", __LINE__);
        if (deviations) tracked_free(deviations, "BlockOtsu", __LINE__);
        return kBinarizerNoMemory;
    }
    for (int j = 0; j < bh; ++j)
        for (int i = 0; i < bw; ++i)
            thresholds[static_cast<size_t>(j) * bw + i] =
                BlockOtsu(grey, greyStride, i * block, j * block, i * block + block - 1, j * block + block - 1,
                          deviations[static_cast<size_t>(j) * bw + i]);
    // The comparison is strict and the deviation already truncated, so a limit of 10 lets a block
    // through from 11.0 upwards. Skipped blocks are not written at all, which is why the image has
    // to be clear on entry.
    for (int j = 0; j < bh; ++j)
        for (int i = 0; i < bw; ++i)
            if (deviations[static_cast<size_t>(j) * bw + i] > minDeviation)
                ApplyBlockThreshold(grey, greyStride, i * block, j * block, i * block + block - 1,
                                    j * block + block - 1, thresholds[static_cast<size_t>(j) * bw + i], coarse,
                                    coarseStride);
    tracked_free(thresholds, "BlockOtsu", __LINE__);
    tracked_free(deviations, "BlockOtsu", __LINE__);
    return kBinarizerOk;
}

}  // namespace binarizer

BINARIZER_EXPORT int Otsu(BinHeader header, BinBits bits, int left, int top, int right, int bottom, uint8_t** out,
                          int* outStride) {
    using namespace binarizer;
    GreyRegion grey;
    const int rc = BuildGreyRegion(header, bits, left, top, right, bottom, GreyFormula::Grey1000, grey);
    if (rc != kBinarizerOk) return rc;
    // The stride is stored before the image is allocated, so it is set even when memory runs out,
    // whereas the image pointer is stored only on success.
    const int stride = BinImgStride(grey.w);
    *outStride = stride;
    uint8_t* image = AllocBinImg(stride, grey.h);
    if (!image) {
        grey.Release();
        return kBinarizerNoMemory;
    }
    const int t = OtsuThreshold(grey.px, grey.stride, 0, 0, grey.w - 1, grey.h - 1);
    ApplyBlockThreshold(grey.px, grey.stride, 0, 0, grey.w - 1, grey.h - 1, t, image, stride);
    grey.Release();
    *out = image;
    return kBinarizerOk;
}

namespace {

using namespace binarizer;

enum class BlockStage { Niblack, Otsu, InterpolatedNiblack };

// Each stage reads only some of these: Niblack takes window, k and minDeltaG, Otsu takes window
// and weight, InterpolatedNiblack takes window and k. The exports fill the rest with zero.
struct StageArgs {
    BlockStage stage;
    int window;
    float k;
    float minDeltaG;
    double weight;
};

// The block family: block-Otsu coarse image of the region (not needed by
// the Niblack stage, which binarises the whole magnified region afresh), then
// the magnified stage, whose own result is not passed on.
int BlockFamily(const plat::BITMAPINFOHEADER* header, const uint8_t* bits, int block, int minDeviation, int scale,
                const StageArgs& args, uint8_t** out, int* outWidth, int* outHeight, int* outStride, int left,
                int top, int right, int bottom) {
    GreyRegion grey;
    const int rc = BuildGreyRegion(header, bits, left, top, right, bottom, GreyFormula::Grey1000, grey);
    if (rc != kBinarizerOk) return rc;
    if (scale < 1) {
        grey.Release();
        return kBinarizerBadDepth;
    }
    const int w = grey.w, h = grey.h, cs = BinImgStride(w);
    uint8_t* coarse = nullptr;
    // For the Niblack stage coarse stays null, so block and minDeviation have no effect there.
    if (args.stage != BlockStage::Niblack) {
        coarse = AllocBinImg(cs, h);
        if (!coarse || BlockOtsuCoarse(grey.px, w, h, grey.stride, block, minDeviation, coarse, cs) != kBinarizerOk) {
            if (coarse) FreeBinImgBlock(coarse);
            grey.Release();
            return kBinarizerNoMemory;
        }
    }
    const MagnifiedSize m = MagnifiedSizeOf(w, h, scale);
    uint8_t* image = AllocBinImg(m.stride, m.h);
    if (!image) {
        if (coarse) FreeBinImgBlock(coarse);
        grey.Release();
        return kBinarizerNoMemory;
    }
    // The stage reports its size here and the values are dropped; callers get the size from m,
    // which also sized the image.
    int sw = 0, sh = 0, ss = 0;
    switch (args.stage) {
        case BlockStage::Niblack:
            SubPixelNiblackBinarize(grey.px, grey.stride, nullptr, w, h, 0, args.window, args.k, args.minDeltaG, 0.0f,
                                    scale, image, &sw, &sh, &ss);
            break;
        case BlockStage::Otsu:
            SubPixelOtsuBinarize(grey.px, grey.stride, coarse, w, h, cs, args.window, args.weight, scale, image, &sw,
                                 &sh, &ss);
            break;
        case BlockStage::InterpolatedNiblack:
            TSubNibBinarize(grey.px, grey.stride, coarse, w, h, cs, args.window, args.k, scale, image, &sw, &sh, &ss);
            break;
    }
    if (coarse) FreeBinImgBlock(coarse);
    grey.Release();
    *out = image;
    *outWidth = m.w;
    *outHeight = m.h;
    *outStride = m.stride;
    return kBinarizerOk;
}

}  // namespace

BINARIZER_EXPORT int BlkOtsu_SubPixel_NiblackF(BinHeader header, BinBits bits, int block, int minDeviation,
                                               int window, float k, float minDeltaG, float, int scale, uint8_t** out,
                                               int* outWidth, int* outHeight, int* outStride, int left, int top,
                                               int right, int bottom) {
    return BlockFamily(header, bits, block, minDeviation, scale, {BlockStage::Niblack, window, k, minDeltaG, 0.0},
                       out, outWidth, outHeight, outStride, left, top, right, bottom);
}

// Here and in BlkOtsu_TSubNibFast scale comes before the float parameter, but in
// BlkOtsu_SubPixel_NiblackF it comes after the floats.
BINARIZER_EXPORT int BlkOtsu_SubPixel_Otsu(BinHeader header, BinBits bits, int block, int minDeviation, int window,
                                           int scale, float weight, uint8_t** out, int* outWidth, int* outHeight,
                                           int* outStride, int left, int top, int right, int bottom) {
    return BlockFamily(header, bits, block, minDeviation, scale, {BlockStage::Otsu, window, 0.0f, 0.0f, weight},
                       out, outWidth, outHeight, outStride, left, top, right, bottom);
}

BINARIZER_EXPORT int BlkOtsu_TSubNibFast(BinHeader header, BinBits bits, int block, int minDeviation, int window,
                                         int scale, float k, uint8_t** out, int* outWidth, int* outHeight,
                                         int* outStride, int left, int top, int right, int bottom) {
    return BlockFamily(header, bits, block, minDeviation, scale,
                       {BlockStage::InterpolatedNiblack, window, k, 0.0f, 0.0}, out, outWidth, outHeight, outStride,
                       left, top, right, bottom);
}

// Offered for its name only: it reads nothing and does nothing.
BINARIZER_EXPORT int BlkOtsu_SubPixel_Niblack() { return kBinarizerBadDepth; }

// The block family over the whole image with 32-pixel blocks, thresholding
// blocks whose deviation is at least 11; scale 1 interpolates Niblack
// thresholds, larger scales use the local Otsu stage with k as its weight.
BINARIZER_EXPORT int BinarizeMobile(BinHeader header, BinBits bits, int window, int, int, int, int scale, float k,
                                    uint8_t** out, int* outWidth, int* outHeight, int* outStride) {
    // k changes its role with the scale: at 1 it goes to the k field, otherwise it goes to weight
    // and the k field is 0.
    const StageArgs args = scale == 1 ? StageArgs{BlockStage::InterpolatedNiblack, window, k, 0.0f, 0.0}
                                      : StageArgs{BlockStage::Otsu, window, 0.0f, 0.0f, k};
    return BlockFamily(header, bits, 32, 10, scale, args, out, outWidth, outHeight, outStride, 0, 0,
                       header->biWidth - 1, header->biHeight - 1);
}
