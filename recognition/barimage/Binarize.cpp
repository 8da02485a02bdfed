// Global (fixed, Otsu and shifted Otsu) and extended Niblack binarisation.
#include "recognition/barimage/Binarize.h"

#include "recognition/barimage/BitKernels.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace CImpBinarize {
namespace {

// Reported with every error raised here. The number given to fail is a fixed value that differs
// for each check, so it tells which one threw.
constexpr const char* kUnit = "others/cimp_binarize.cpp";

// Stands in wherever a caller passes no Otsu parameters, and is also nested in the Niblack
// defaults below, so a change here alters both methods.
constexpr BinarizeOtsuParam kOtsuDefault{0, 80, 32, 204, 1};
constexpr BinarizeExtNiblackParam kExtNiblackDefault{120, 8, 248, -0.1f, 5, kOtsuDefault};

[[noreturn]] void fail(LONG line) { ImpRaiseText(IMP_E_PARAM, line, kUnit); }

// Packs one row of 1-bit results: bit x is black(x).
template <typename Black>
void packRow(unsigned char* dst, LONG width, Black black) {
    LONG x = 0;
    for (; x + 8 <= width; x += 8) {
        unsigned v = 0;
        // The leftmost pixel ends up in the highest bit: a row whose first pixel alone is black
        // starts with 0x80.
        for (int b = 0; b < 8; ++b) v = v << 1 | (black(x + b) ? 1u : 0u);
        dst[x >> 3] = static_cast<unsigned char>(v);
    }
    if (x < width) {
        unsigned v = 0;
        // The last, partial byte is filled up with white. With a width of 10 and both remaining
        // pixels black it is 0xC0; the width test comes first so that black is not called beyond
        // the row.
        for (int b = 0; b < 8; ++b) v = v << 1 | (x + b < width && black(x + b) ? 1u : 0u);
        dst[x >> 3] = static_cast<unsigned char>(v);
    }
}

void sliceGreyRow(unsigned char* dst, const unsigned char* src, LONG width, int t) {
    packRow(dst, width, [&](LONG x) { return src[x] <= t; });
}

// Type 0 compares a weighted grey with t[0] alone, type 1 needs one dark channel and type 2 needs
// all three dark. With thresholds of 120, the pixel (200, 100, 50) has grey 124 and is white for
// type 0, black for type 1 and white for type 2.
void sliceColourRow(unsigned char* dst, const unsigned char* src, LONG width, const LONG* t, LONG type) {
    switch (type) {
    case 0:
        packRow(dst, width, [&](LONG x) {
            const unsigned char* p = src + 3 * x;
            // The weights add up to 256, so the shift by 8 brings the sum back to 0..255.
            return static_cast<LONG>((77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8) <= t[0];
        });
        break;
    case 1:
        packRow(dst, width, [&](LONG x) {
            const unsigned char* p = src + 3 * x;
            return p[0] <= t[0] || p[1] <= t[1] || p[2] <= t[2];
        });
        break;
    default:
        packRow(dst, width, [&](LONG x) {
            const unsigned char* p = src + 3 * x;
            return p[0] <= t[0] && p[1] <= t[1] && p[2] <= t[2];
        });
        break;
    }
}

// Histograms of the channels of an 8- or 24-bit image.
void channelHistograms(const CImpImage& src, int channels, int (*hist)[256]) {
    // The caller's array is not initialised, so the counts have to be cleared here.
    for (int c = 0; c < channels; ++c) std::fill_n(hist[c], 256, 0);
    for (LONG y = 0; y < src.ysize; ++y) {
        const unsigned char* row = src.lp(y);
        if (channels == 1) {
            for (LONG x = 0; x < src.xsize; ++x) ++hist[0][row[x]];
        } else {
            for (LONG x = 0; x < src.xsize; ++x, row += 3) {
                ++hist[0][row[0]];
                ++hist[1][row[1]];
                ++hist[2][row[2]];
            }
        }
    }
}

// The 8-bit grey image holding min(R, G, B) of every pixel.
CImpImage minChannel(const CImpImage& src) {
    CImpImage grey = src.Dup(8);
    for (LONG y = 0; y < src.ysize; ++y) {
        const unsigned char* s = src.lp(y);
        unsigned char* d = grey.lp(y);
        // The minimum is at or below a threshold exactly when at least one channel is, so slicing
        // this grey matches slice type 1 with one threshold for all channels.
        for (LONG x = 0; x < src.xsize; ++x, s += 3) d[x] = std::min({s[0], s[1], s[2]});
    }
    return grey;
}

// Sobel edge pixels of g whose own grey lies strictly between the bounds.
void markEdges(CImpImage& edges, const CImpImage& g, const BinarizeExtNiblackParam& p) {
    // Smaller images have no pixel with all eight neighbours, so no edge is marked.
    if (g.xsize < 3 || g.ysize < 3) return;
    // Squares are compared to avoid a square root per pixel. With edge_strength 100 the limit is
    // 10000, and gx = 80, gy = 70 gives 11300, an edge.
    const int64_t limit = static_cast<int64_t>(p.edge_strength) * p.edge_strength;
    for (LONG y = 1; y < g.ysize - 1; ++y) {
        const unsigned char* up = g.lp(y - 1);
        const unsigned char* row = g.lp(y);
        const unsigned char* down = g.lp(y + 1);
        unsigned char* out = edges.lp(y);
        for (LONG x = 1; x < g.xsize - 1; ++x) {
            const int c = row[x];
            if (c <= p.edge_grey_min || c >= p.edge_grey_max) continue;
            const int gx = up[x + 1] + 2 * row[x + 1] + down[x + 1] - up[x - 1] - 2 * row[x - 1] - down[x - 1];
            const int gy = down[x - 1] + 2 * down[x] + down[x + 1] - up[x - 1] - 2 * up[x] - up[x + 1];
            if (static_cast<int64_t>(gx) * gx + static_cast<int64_t>(gy) * gy > limit)
                barimage::setBit(out, x);
        }
    }
}

// Local Niblack decisions at the black pixels of the mask. Column sums of
// (grey - 128) and its square over the window's rows are kept up to date row
// by row, so each tested pixel adds only 2r + 1 column sums.
void localNiblack(CImpImage& local, const CImpImage& g, const CImpImage& mask, const BinarizeExtNiblackParam& p,
                  int globalThreshold) {
    const LONG w = g.xsize, h = g.ysize;
    // A negative radius counts as 0, which leaves a window of one pixel with no deviation.
    const LONG r = std::max(p.niblack_radius, 0);
    std::vector<int64_t> colSum(static_cast<size_t>(w), 0), colSq(static_cast<size_t>(w), 0);
    auto addRow = [&](LONG y, int sign) {
        const unsigned char* row = g.lp(y);
        for (LONG x = 0; x < w; ++x) {
            // Centring on 128 keeps the sums small and does not alter the variance; the 128 is
            // added back when tau is formed.
            const int d = row[x] - 128;
            colSum[static_cast<size_t>(x)] += sign * d;
            colSq[static_cast<size_t>(x)] += sign * d * d;
        }
    };
    // Rows in the column sums: top .. bottom.
    LONG top = 0, bottom = -1;
    for (LONG y = 1; y < h - 1; ++y) {
        const unsigned char* m = mask.lp(y);
        const unsigned char* row = g.lp(y);
        unsigned char* out = local.lp(y);
        for (LONG x = 0; x < w; ++x) {
            if (!barimage::testBit(m, x)) continue;
            const int grey = row[x];
            // Greys at or outside the Otsu bounds skip the window and are judged by the global
            // threshold.
            int tau = globalThreshold;
            if (grey > p.otsu_param.min_threshold && grey < p.otsu_param.max_threshold) {
                // The window moves only when a pixel needs it, so it may have to catch up over
                // many rows. Adding comes before removing, so that only rows already summed are
                // taken out. With r = 2, going from row 1 (rows 0..3) to row 10 adds rows 4..12,
                // then removes 0..7, leaving 8..12.
                const LONG wantTop = std::max(y - r, LONG{0}), wantBottom = std::min(y + r, h - 1);
                while (bottom < wantBottom) addRow(++bottom, 1);
                while (top < wantTop) addRow(top++, -1);
                // The window is cut off at the image border and n counts what is left: with r = 2,
                // the pixel at x = 0, y = 1 has 3 columns and 4 rows, so n = 12.
                const LONG x0 = std::max(x - r, LONG{0}), x1 = std::min(x + r, w - 1);
                int64_t sum = 0, sq = 0;
                for (LONG xx = x0; xx <= x1; ++xx) {
                    sum += colSum[static_cast<size_t>(xx)];
                    sq += colSq[static_cast<size_t>(xx)];
                }
                const double n = static_cast<double>((x1 - x0 + 1) * (wantBottom - wantTop + 1));
                const double mean = static_cast<double>(sum) / n;
                const double var = static_cast<double>(sq) / n - mean * mean;
                // Rounding can push the variance of a flat window slightly below zero, and its
                // square root would then be NaN.
                const double s = var > 0.0 ? std::sqrt(var) : 0.0;
                // A window of mean grey 150 has a centred mean of 22; with deviation 20 and
                // niblack_k -0.1 this is 22 - 2 + 0.5, cut to 20, so tau = 148.
                tau = static_cast<int>(mean + static_cast<double>(p.niblack_k) * s + 0.5) + 128;
            }
            // A grey equal to tau stays white, whereas the slicing functions count a grey equal to
            // their threshold as black.
            if (grey < tau) barimage::setBit(out, x);
        }
    }
}

}  // namespace

// The pointer leads to a constant that lives as long as the library is loaded; callers must not
// free it.
const BinarizeOtsuParam* BinarizeOtsuDefaultParam() { return &kOtsuDefault; }

const BinarizeExtNiblackParam* BinarizeExtNiblackDefaultParam() { return &kExtNiblackDefault; }

void BinarizeSlice(CImpImage& dst, const CImpImage& src, LONG threshold, LONG type) {
    const LONG thresholds[3] = {threshold, threshold, threshold};
    BinarizeSlice(dst, src, thresholds, type);
}

// Three thresholds are read for 24-bit images of type 1 or 2, otherwise only the first. A 1-bit
// image is copied as it is, whatever the thresholds. The result is built apart and handed to dst
// last, so dst may be the source image, and an error raised by the checks leaves it unchanged.
void BinarizeSlice(CImpImage& dst, const CImpImage& src, const LONG* thresholds, LONG type) {
    if (src.data == nullptr) fail(143);
    if (src.bitcnt == 1) {
        CImpImage copy = src.Copy(nullptr, 0);
        dst.Set(copy);
        return;
    }
    if (src.bitcnt != 8 && src.bitcnt != 24) fail(156);
    // Only colour slicing uses the type, so an 8-bit image is accepted with any value.
    if (src.bitcnt == 24 && (type < 0 || type > 2)) fail(192);

    CImpImage result = src.Dup(1);
    for (LONG y = 0; y < src.ysize; ++y) {
        if (src.bitcnt == 8) {
            // Thresholds beyond a byte's range slice everything or nothing.
            const int t = static_cast<int>(std::clamp<LONG>(thresholds[0], -1, 255));
            sliceGreyRow(result.lp(y), src.lp(y), src.xsize, t);
        } else {
            sliceColourRow(result.lp(y), src.lp(y), src.xsize, thresholds, type);
        }
    }
    dst.Set(result);
}

// With a shift of 0 the shifting step is skipped and the plain Otsu threshold remains.
void BinarizeOtsu(CImpImage& dst, const CImpImage& src, const BinarizeOtsuParam* param, LONG* out) {
    BinarizeShiftOtsu(dst, src, param, 0.0, out);
}

void BinarizeShiftOtsu(CImpImage& dst, const CImpImage& src, const BinarizeOtsuParam* param, double shift,
                       LONG* out) {
    if (src.data == nullptr) fail(255);
    if (src.bitcnt == 1) {
        CImpImage copy = src.Copy(nullptr, 0);
        dst.Set(copy);
        // This return leaves out unwritten, since no threshold was computed.
        return;
    }
    if (src.bitcnt != 8 && src.bitcnt != 24) fail(262);
    const BinarizeOtsuParam& p = param ? *param : kOtsuDefault;

    const int channels = src.bitcnt == 8 ? 1 : 3;
    int hist[3][256];
    channelHistograms(src, channels, hist);
    // An 8-bit image fills only the first entry, so out then receives the threshold followed by
    // two zeros.
    LONG thresholds[3] = {0, 0, 0};
    // Capped at the size of the histogram, which the loop below would otherwise overrun.
    const int darkLevels = std::min(p.dark_levels, 256);
    for (int c = 0; c < channels; ++c) {
        int64_t count = static_cast<int64_t>(src.xsize) * src.ysize;
        for (int j = 0; j < darkLevels; ++j) {
            // The darkest levels take no part in the threshold or in the class means. If 300 of
            // 1000 pixels lie below dark_levels, the threshold is found from the other 700.
            count -= hist[c][j];
            hist[c][j] = 0;
        }
        int t;
        if (count <= 0) {
            // No pixel is left to compute from, so the fixed value is used. It skips the shift but
            // still passes through the bounds below.
            t = p.empty_threshold;
        } else {
            double prob[257];
            t = CImpImage::threshold_otsu(hist[c], static_cast<int>(count), prob);
        }
        if (shift != 0.0 && count > 0) {
            // Here level t belongs to the light class.
            double darkSum = 0, darkN = 0, lightSum = 0, lightN = 0;
            for (int i = 0; i < 256; ++i) {
                if (i < t) {
                    darkSum += static_cast<double>(i) * hist[c][i];
                    darkN += hist[c][i];
                } else {
                    lightSum += static_cast<double>(i) * hist[c][i];
                    lightN += hist[c][i];
                }
            }
            const double darkMean = darkN > 0 ? darkSum / darkN : 255.0;
            const double lightMean = lightN > 0 ? lightSum / lightN : 0.0;
            // The threshold moves by the fraction |shift| towards the mean of one class. From t =
            // 120, shift 0.25 with a light mean of 200 gives 90 + 50 = 140, and shift -0.25 with a
            // dark mean of 60 gives 90 + 15 = 105.
            if (shift > 0)
                t = static_cast<int>((1.0 - shift) * t + shift * lightMean);
            else
                t = static_cast<int>((1.0 + shift) * t - shift * darkMean);
        }
        // The bounds come after the shift, so they hold for the final value. The maximum is
        // applied last and wins if the two bounds cross.
        t = std::max(t, p.min_threshold);
        t = std::min(t, p.max_threshold);
        thresholds[c] = t;
    }
    BinarizeSlice(dst, src, thresholds, p.slice_type);
    if (out) std::copy_n(thresholds, 3, out);
}

namespace {

// A global Otsu result is computed for the whole image, then replaced by local decisions at the
// pixels of the mask. The mask is the caller's or, without one, is built from the edges of the
// grey image.
void extNiblack(CImpImage& dst, const CImpImage& src, const CImpImage* mask, const BinarizeExtNiblackParam* param) {
    if (src.data == nullptr) fail(402);
    if (src.bitcnt == 1) {
        CImpImage copy = src.Copy(nullptr, 0);
        dst.Set(copy);
        return;
    }
    if (src.bitcnt != 8 && src.bitcnt != 24) fail(409);
    if (mask && (mask->data == nullptr || mask->xsize != src.xsize || mask->ysize != src.ysize || mask->bitcnt != 1))
        fail(412);
    // An edge strength this high turns the local step off and leaves plain Otsu on the original
    // channels. It has no effect when the caller brings a mask.
    if (!mask && param && param->edge_strength >= 1024) {
        BinarizeOtsu(dst, src, &param->otsu_param, nullptr);
        return;
    }
    const BinarizeExtNiblackParam& p = param ? *param : kExtNiblackDefault;

    // The grey image g may refer to this object, so it must live until the end of the function.
    CImpImage owned;
    if (src.bitcnt == 24) {
        if (p.otsu_param.slice_type == 1) {
            owned = minChannel(src);
        } else {
            // Working on a copy keeps the caller's image unchanged. The steps below read one byte
            // per pixel, so g has to be a grey image.
            owned = src.Copy(nullptr, 0);
            owned.Dropout(0);
        }
    }
    const CImpImage& g = src.bitcnt == 8 ? src : owned;

    CImpImage global;
    LONG out[3] = {0, 0, 0};
    BinarizeShiftOtsu(global, g, &p.otsu_param, 0.0, out);

    CImpImage built;
    if (!mask) {
        built = g.Dup(1);
        markEdges(built, g, p);
        // Expanding the inverted image and inverting it back draws the marks in again, so gaps
        // between neighbouring edge pixels are closed without leaving the whole mask wider.
        built.Expand(1, nullptr).Not().Expand(1, nullptr).Not();
    }
    const CImpImage& m = mask ? *mask : built;

    CImpImage local = g.Dup(1);
    localNiblack(local, g, m, p, static_cast<int>(out[0]));

    // The mask's pixels are cleared from the global result before the local ones are added. With
    // Or alone, a pixel that is black globally but white locally would stay black.
    global.Andnot(m).Or(local);
    dst.Set(global);
}

}  // namespace

void BinarizeExtNiblack(CImpImage& dst, const CImpImage& src, const BinarizeExtNiblackParam* param) {
    extNiblack(dst, src, nullptr, param);
}

// With a caller's mask the edge fields of param are not used; the radius, niblack_k and the Otsu
// values still apply.
void BinarizeExtNiblack(CImpImage& dst, const CImpImage& src, const CImpImage& mask,
                        const BinarizeExtNiblackParam* param) {
    extNiblack(dst, src, &mask, param);
}

}  // namespace CImpBinarize
