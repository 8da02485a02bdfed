/*
 * Turns a grey page into a black-and-white one with two helper routines and a global threshold
 * derived from two 64-bin histograms. TBinary2 is the entry point: depending on the build options
 * it either unpacks the parameter block for auto_binarize, which may tone-map the page and adjust
 * the sensitivity first, or works on the source directly. Both routes end in BinarizeWithEdges,
 * which gathers edges and histograms, asks DecideGlobalThreshold for the threshold and writes the
 * output. The caller's work array carries intermediate results between the steps, so its slots are
 * reset before they are used.
 */
#include "plugins/OnxipDetectOrientation/services/AutoBinarize.h"

#include "plugins/OnxipDetectOrientation/services/BackgroundContrast.h"
#include "plugins/OnxipDetectOrientation/services/HelperBinding.h"
#include "plugins/OnxipDetectOrientation/services/ToneTable.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace orient {

namespace {

constexpr int32_t kWorkBudget = 1048576;
constexpr int kThresholdWord = 10;

// First bin where the running count exceeds the fraction f of the total; with 100 samples and f =
// 0.4, the bin holding the 41st. An empty histogram gives 0, because the comparison is strict.
int32_t Quantile(const int32_t* h, double f) {
    double sum = 0;
    for (int i = 0; i < 64; ++i) sum += h[i];
    double run = 0;
    for (int i = 0; i < 64; ++i) {
        run += h[i];
        if (run > f * sum) return i;
    }
    return 0;
}

// Global threshold and combined binarisation of image into out.
int32_t BinarizeWithEdges(const uint8_t* image, int32_t width, int32_t height, int32_t s, int32_t bias,
                          int32_t blend, int32_t weight, uint8_t* out, int32_t* work) {
    const Binarization::OnxHelperEntries& helper = Binarization::OnxHelper();
    if (!helper.getEdgeThreshold8u8u || !helper.binarizeTo8uCombined) return -1;
    const uint32_t bytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
    void* edges = nullptr;
    void* values = nullptr;
    int32_t rc = OnxipCommonAllocMem(&edges, bytes);
    if (rc != ONXIP_OK) return rc;
    rc = OnxipCommonAllocMem(&values, bytes);
    if (rc != ONXIP_OK) {
        OnxipCommonFreeMem(edges);
        return rc;
    }
    std::memset(edges, 0, bytes);
    std::memset(values, 0, bytes);
    // A higher s lowers both edge limits, which keep a 5:4 ratio: s = 0 gives t = 26 and limits
    // 130 and 104, while s of 21 or more stops at 25 and 20.
    const int32_t t = std::clamp(26 - s, 5, 100);
    int32_t h1[64] = {}, h2[64] = {};
    const RoiSize size{width, height};
    auto* e = static_cast<uint8_t*>(edges);
    auto* v = static_cast<uint8_t*>(values);
    // Zero means failure here, unlike the allocator's and this function's own return codes.
    if (helper.getEdgeThreshold8u8u(image, width, e, width, v, width, &size, 0, 5 * t, 4 * t, blend, h1, h2,
                                    kWorkBudget) == 0) {
        OnxipCommonFreeMem(values);
        OnxipCommonFreeMem(edges);
        return -1;
    }
    const uint8_t threshold = DecideGlobalThreshold(h1, h2, bias, weight);
    work[kThresholdWord] = threshold;
    helper.binarizeTo8uCombined(image, width, e, v, threshold, &size, kWorkBudget, out, width);
    OnxipCommonFreeMem(values);
    OnxipCommonFreeMem(edges);
    return 0;
}

}  // namespace

uint8_t DecideGlobalThreshold(const int32_t h1[64], const int32_t h2[64], int32_t bias, int32_t weight) {
    const int32_t b = Quantile(h1, 0.4), c = Quantile(h2, 0.4);
    // Weighted mean of the two bins in sixteenths, times 4 to go from 64 bins to grey levels: b =
    // 20, c = 30, weight = 8 gives 100.
    int32_t d = ((16 - weight) * b + weight * c) * 4 / 16;
    if (b == 0 && c == 0) d = 128;
    if (b < c) {
        const int32_t e = h1[b], f = h2[c];
        const auto l = static_cast<int32_t>(0.1 * e + 1), m = static_cast<int32_t>(0.1 * f + 1);
        for (int32_t i = b; i < c; ++i) {
            // Looks for the first bin where h1, relative to its value at b, falls below h2
            // relative to its value at c, skipping bins with few counts. The 64-bit product keeps
            // large pages from overflowing.
            if (h1[i] > l && h2[i] > m && f != 0 && h1[i] < static_cast<int32_t>(static_cast<int64_t>(h2[i]) * e / f)) {
                // Moves a quarter of the way to that bin's grey level: d = 100 and i = 24 give 99.
                d = (4 * i + 3 * d) / 4;
                break;
            }
        }
    }
    // low and up bound the bias: the outermost bins still above a tenth of the count at b or c,
    // widened by one bin.
    int32_t low = b;
    for (int32_t i = 0; i < b; ++i)
        if (h1[i] > 0.1 * h1[b]) {
            low = i == 0 ? 0 : i - 1;
            break;
        }
    int32_t up = c;
    for (int32_t i = 63; i > c; --i)
        if (h2[i] > 0.1 * h2[c]) {
            up = std::min(i + 1, 63);
            break;
        }
    // Negative bias moves d towards 4 * up, positive towards 4 * low, reaching it at 50. With d =
    // 100, up = 40 and low = 10, a bias of -25 gives 130 and 25 gives 70.
    if (bias < 0) d = d + (4 * up - d) * bias / -50;
    else if (bias > 0) d = 4 * low - (d - 4 * low) * (bias - 50) / 50;
    return static_cast<uint8_t>(std::clamp(d, 0, 255));
}

}  // namespace orient

int32_t TBinary2(int32_t height, uint8_t* out, const uint8_t* source, int32_t width, const int32_t* params,
                 int32_t* work, uint32_t buildOptions) {
    static const char* const kFn = "TBinary2";
    if (buildOptions == orient::kEngineOrientation && params) {
        orient::AutoBinarizeParams p;
        // params must span a whole AutoBinarizeParams here, not just the words read below.
        std::memcpy(static_cast<void*>(&p), params, sizeof p);
        return orient::auto_binarize(out, height, source, width, p, work);
    }
    OnxLog(0x40, "iTVQ TBinary2 GaussFilter (Orientation) {-52:barance -53:Nobarance} F[3:3]=%d]", -52);
    if (!out || !source || !params || !work || width <= 0 || height <= 0) return -1;
    work[3] = 0;
    work[13] = 0;
    // This build maps no tones and measures no background texture: pages
    // are binarised from their own grey values, which is what a parameter
    // block without contrast, curve and gamma amounts asks.
    if (buildOptions != orient::kEngineWithoutStages || params[0] != 0 || params[1] != 0 || params[2] != 0) {
        OnxLog(ONXLOG_ERROR, "%s options=%u contrast=%d curve=%d gamma=%d not supported", kFn, buildOptions, params[0],
               params[1], params[2]);
        return -1;
    }
    work[2] = 0;  // text-sensitivity adjustment
    const int32_t p = params[3];
    // Negative sensitivity is doubled and positive halved: -10 gives s = -20, 10 gives 5.
    const int32_t s = (p < 0 ? 2 * p : p / 2) - work[2];
    return orient::BinarizeWithEdges(source, width, height, s, params[4], params[8], params[9], out, work) == 0 ? 0
                                                                                                             : -1;
}

namespace orient {

int32_t auto_binarize(uint8_t* destination, int32_t height, const uint8_t* source, int32_t width,
                      const AutoBinarizeParams& params, int32_t* work) {
    if (!destination || !source || !work || width <= 0 || height <= 0) return -1;
    OnxLog(0x40, "iTVQ TBinary2 GaussFilter (Orientation) {-52:barance -53:Nobarance} F[3:3]=%d]", -52);
    work[3] = 0;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::unique_ptr<uint8_t[]> mapped(new (std::nothrow) uint8_t[n]);
    if (!mapped) return -1;
    work[13] = 0;
    // A nonzero result is not fatal: the unmapped source is used instead. mapped must outlive the
    // binarisation, as input may point into it.
    const uint8_t* input = build_tone_table(mapped.get(), work, source, height, width, params) == 0 ? mapped.get()
                                                                                                    : source;
    work[kWorkTextAdjust] = 0;
    // Drops whatever adjustment a failed analysis may have left, so s depends on the sensitivity
    // alone.
    if (analyze_background(params, work, input, height, width) != 0) work[kWorkTextAdjust] = 0;
    const int32_t p = params.sensitivity;
    const int32_t s = (p < 0 ? 2 * p : p / 2) - work[kWorkTextAdjust];
    return BinarizeWithEdges(input, width, height, s, params.threshold_bias, params.edge_blend, params.quantile_weight,
                             destination, work) == 0
               ? 0
               : -1;
}

}  // namespace orient
