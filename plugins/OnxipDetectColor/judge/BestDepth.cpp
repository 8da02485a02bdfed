/*
 * Tells from the pixels whether a page needs colour (24), grey or just black-and-white (1). The
 * colour image is shrunk by block averages, and pixels whose channels lie far enough apart are
 * marked in a 1-bit mask. The mask means colour when it holds very many marks or one patch that is
 * large enough both ways. Only a page without colour goes on to the grey test. Depths and error
 * codes come back through the same return value, so a caller has to sort out the errors first.
 */
#include "plugins/OnxipDetectColor/judge/BestDepth.h"

#include "plugins/OnxipDetectColor/judge/GreyContent.h"
#include "plugins/OnxipDetectColor/judge/JudgeImages.h"
#include "imaging/bitmap/CABitmapLabel.h"

#include "imaging/bitmap/CABitmap.h"
#include "pipeline/include/OnxLog.h"

#include <algorithm>
#include <memory>
#include <new>

namespace judge {

namespace {

// Indexed by sensitivity + 7, so the default 0 takes {30, 3}. Both numbers are lower limits and
// never rise along the table, so a higher sensitivity finds colour more readily.
constexpr Sensitivity kSensitivity[15] = {{45, 40}, {45, 30}, {40, 20}, {40, 12}, {40, 7}, {35, 4}, {35, 3}, {30, 3},
                                          {26, 3},  {22, 3},  {22, 2},  {18, 2},  {14, 2}, {12, 2}, {10, 2}};

const uint8_t* Row(const Tz4ImageInfo& image, int32_t y) {
    return image.data + static_cast<ptrdiff_t>(y) * image.stride;
}

// Each reduced pixel the truncated per-channel mean of its F x F block: F
// rows are summed down first (16-bit sums: at most 12 x 255), then F sums
// across.
template <int F>
void ReduceByBlocks(const Tz4ImageInfo& src, Tz4ImageInfo& dst, uint16_t* sums) {
    // Columns and rows beyond the last whole block are not read. At F = 6 a width of 2480 gives
    // 413 blocks, and the last 2 columns are left out.
    const int32_t n = dst.width * F * 3;
    for (int32_t y = 0; y < dst.height; ++y) {
        const uint8_t* s = Row(src, y * F);
        for (int32_t i = 0; i < n; ++i) sums[i] = s[i];
        for (int32_t r = 1; r < F; ++r) {
            s = Row(src, y * F + r);
            for (int32_t i = 0; i < n; ++i) sums[i] = static_cast<uint16_t>(sums[i] + s[i]);
        }
        uint8_t* d = dst.data + static_cast<ptrdiff_t>(y) * dst.stride;
        for (int32_t x = 0; x < dst.width; ++x) {
            const uint16_t* b = sums + x * F * 3;
            uint32_t r = 0, g = 0, bl = 0;
            for (int32_t k = 0; k < F; ++k) {
                r += b[3 * k];
                g += b[3 * k + 1];
                bl += b[3 * k + 2];
            }
            d[3 * x] = static_cast<uint8_t>(r / (F * F));
            d[3 * x + 1] = static_cast<uint8_t>(g / (F * F));
            d[3 * x + 2] = static_cast<uint8_t>(bl / (F * F));
        }
    }
}

// Marks the reduced pixels that the rule picks; the rule sees R, G, B, the
// largest and the smallest channel.
template <typename Rule>
int32_t MarkPixels(OwnedImage* maskImage, const Tz4ImageInfo& reduced, int32_t* count, Rule marked) {
    if (!maskImage->Allocate(reduced.width, reduced.height, 1, reduced.resX, reduced.resY, 0)) return kNoMemory;
    Tz4ImageInfo& mask = maskImage->info;
    int32_t n = 0;
    for (int32_t y = 0; y < reduced.height; ++y) {
        const uint8_t* p = Row(reduced, y);
        for (int32_t x = 0; x < reduced.width; ++x, p += 3) {
            const int32_t r = p[0], g = p[1], b = p[2];
            const int32_t hi = std::max({r, g, b}), lo = std::min({r, g, b});
            // Dark pixels are never marked, whatever their spread: (60, 0, 0) is skipped, while
            // (61, 0, 0) reaches the rule. The rule's last argument is the spread hi - lo, not the
            // smallest channel.
            if (hi > 60 && marked(r, g, b, hi, hi - lo)) {
                Mark(mask, x, y);
                ++n;
            }
        }
    }
    *count = n;
    return 0;
}

}  // namespace

Sensitivity SensitivityOf(int32_t sensitivity) { return kSensitivity[std::clamp(sensitivity, -7, 7) + 7]; }

int32_t ReduceColorImage(const Tz4ImageInfo& image, OwnedImage* reduced) {
    const int32_t r = image.resX;
    // From 100 dpi up the factor leaves at least 50 dpi: 300 / 6 = 50, 299 / 4 = 74. Patch sides
    // are counted in these reduced pixels, so changing a factor shifts what the sensitivity table
    // means. The horizontal resolution alone sets the factor for both directions.
    const int32_t f = r < 100 ? 1 : r < 150 ? 2 : r < 200 ? 3 : r < 300 ? 4 : r < 400 ? 6 : r < 600 ? 8 : 12;
    if (!reduced->Allocate(image.width / f, image.height / f, 24, image.resX / f, image.resY / f, 0))
        return kNoMemory;
    Tz4ImageInfo& d = reduced->info;
    if (f == 1) {
        for (int32_t y = 0; y < d.height; ++y)
            std::copy_n(Row(image, y), 3 * d.width, d.data + static_cast<ptrdiff_t>(y) * d.stride);
        return 0;
    }
    // One entry per source byte of a row of whole blocks, which is the n that ReduceByBlocks
    // fills; the factor here must match its template argument.
    std::unique_ptr<uint16_t[]> sums(new (std::nothrow) uint16_t[static_cast<size_t>(d.width) * f * 3 + 1]);
    if (!sums) return kNoMemory;
    switch (f) {
    case 2: ReduceByBlocks<2>(image, d, sums.get()); break;
    case 3: ReduceByBlocks<3>(image, d, sums.get()); break;
    case 4: ReduceByBlocks<4>(image, d, sums.get()); break;
    case 6: ReduceByBlocks<6>(image, d, sums.get()); break;
    case 8: ReduceByBlocks<8>(image, d, sums.get()); break;
    default: ReduceByBlocks<12>(image, d, sums.get()); break;
    }
    return 0;
}

int32_t MarkColorPixels(OwnedImage* mask, const Tz4ImageInfo& reduced, int32_t threshold, int32_t* count) {
    return MarkPixels(mask, reduced, count,
                      [threshold](int32_t, int32_t, int32_t, int32_t, int32_t spread) { return spread >= threshold; });
}

// The limit falls as the largest channel grows brighter, from threshold at 160 to threshold - 10
// at 230 and above. With threshold 30, v = 195 gives 30 + 350 / 70 - 10 = 25.
void HueTable(int32_t threshold, int32_t table[256]) {
    for (int32_t v = 0; v < 256; ++v)
        table[v] = v <= 160 ? threshold : v <= 230 ? threshold + (2300 - 10 * v) / 70 - 10 : threshold - 10;
}

int32_t MarkColorPixelsByHue(OwnedImage* mask, const Tz4ImageInfo& reduced, int32_t threshold,
                             const int32_t* table, int32_t* count) {
    return MarkPixels(mask, reduced, count, [threshold, table](int32_t r, int32_t g, int32_t b, int32_t hi,
                                                               int32_t spread) {
        // Between the two limits only reddish and yellowish pixels count. With threshold 30 and a
        // largest channel of 240 the lower limit is 20: (240, 235, 215) is marked because red is
        // largest, (235, 240, 215) because 4 * 5 < 25, but (215, 235, 240) is not, as blue is
        // largest. Up to 160 the limits are equal and the hue plays no part.
        if (spread >= threshold) return true;
        if (spread < table[hi]) return false;
        return r == hi || (g == hi && 4 * (g - r) < g - b);
    });
}

int32_t DecideColorBySize(int32_t count, const Tz4ImageInfo& mask, int32_t patchSide, int32_t* answer) {
    const int32_t w = mask.width, h = mask.height;
    // This test comes first, so a handful of marks is never colour, even on a tiny mask where they
    // would exceed the 2 percent below.
    if (count <= 10) {
        *answer = 1;
        return 0;
    }
    // Both counts take in the whole mask, margins included; the margins matter only for the
    // labelling.
    if (count >= w * h / 50) {
        *answer = 24;
        return 0;
    }
    // Margins of 4 mm, or 16 mm along a side longer than 157 mm; below
    // 25 dpi there is no whole pixel per millimetre step and no margin.
    const int32_t px = mask.resX / 25, py = mask.resY / 25;
    // A4 reduced to 413 x 584 at 50 dpi has px = 2 and 413 / 2 = 206 mm, over 157, so mx = 32. The
    // height gives my = 32 too, and the labelled rectangle is 349 x 520.
    const int32_t mx = px == 0 ? 0 : px * (w / px > 157 ? 16 : 4);
    const int32_t my = py == 0 ? 0 : py * (h / py > 157 ? 16 : 4);
    CABitmapInfo desc{mask.data, mask.size, 1, w, h, mask.stride};
    const int32_t rect[4] = {mx, my, w - 2 * mx, h - 2 * my};
    LabelResult labels{};
    if (LabelBoxesInfo(&desc, rect, &labels) != 0) return kNoMemory;
    *answer = 1;
    // Components are numbered from 1. Box edges are inclusive, hence the + 1, and both sides must
    // reach patchSide: with 3, a box over rows 0 to 2 and columns 0 to 2 is colour, a line one
    // pixel high is not, however long.
    for (int32_t i = 1; i <= labels.count; ++i) {
        const ComponentBox& b = labels.components[i];
        if (std::abs(b.bottom - b.top) + 1 >= patchSide && std::abs(b.right - b.left) + 1 >= patchSide) {
            *answer = 24;
            break;
        }
    }
    // Leaving the loop by break also comes through here; a return inside the loop would skip the
    // release.
    FreeLabelResult(&labels);
    return 0;
}

int32_t JudgeColorContent(int32_t* answer, int32_t threshold, const Tz4ImageInfo* colour, int32_t patchSide,
                          int32_t mode) {
    if (!colour || colour->bitsPerPixel != 24) return kWrongDepth;
    OwnedImage reduced, mask;
    int32_t rc = ReduceColorImage(*colour, &reduced);
    if (rc != 0) return rc;
    int32_t count = 0;
    // Any mode other than kHueMode gets the plain spread test.
    if (mode == kHueMode) {
        int32_t table[256];
        HueTable(threshold, table);
        rc = MarkColorPixelsByHue(&mask, reduced.info, threshold, table, &count);
    } else {
        rc = MarkColorPixels(&mask, reduced.info, threshold, &count);
    }
    if (rc != 0) return rc;
    return DecideColorBySize(count, mask.info, patchSide, answer);
}

int32_t Tz4GetBestDepthEx2(const Tz4ImageInfo* colour, const Tz4ImageInfo* grey, const int32_t* greyOptions,
                           const int32_t* colourOptions) {
    // 1.
    const Sensitivity s = SensitivityOf(colourOptions ? colourOptions[1] : 0);
    const int32_t mode = colourOptions ? colourOptions[0] : 0;
    // Starting at 1 lets a call without a colour image go straight to the grey test; with neither
    // image the answer stays 1.
    int32_t answer = 1;
    // 2.
    if (colour) {
        const int32_t rc = JudgeColorContent(&answer, s.threshold, colour, s.patchSide, mode);
        if (rc != 0) {
            OnxLog(ONXLOG_ERROR, "Tz4GetBestDepthEx2: iRc = %d", rc);
            return rc;
        }
    }
    // 3.
    if (!grey || answer != 1) return answer;
    // 4.
    const int32_t rc = JudgeGrayContent(greyOptions, grey, &answer);
    if (rc != 0) {
        OnxLog(ONXLOG_ERROR, "Tz4GetBestDepthEx2: iRc = %d", rc);
        return rc;
    }
    return answer;
}

}  // namespace judge
