// The feature vector of a cut text line (running left to right) for the
// line-direction model: binarised, cleaned of small and edge-hugging
// components, cut to its ink rows with long blank gaps shortened,
// resampled to 24 rows and measured by the model's feature type.
#include "plugins/OnxipDetectOrientation/lines/LineStages.h"
#include "plugins/OnxipDetectOrientation/model/ModelFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace orient::lines {

// Words 0 and 3 to 6 are not read here. The counts are copied unchecked; extract_line_features
// tests them through feature_config_fits before any of them sizes an index.
FeatureConfig feature_config(const int32_t words[18]) {
    FeatureConfig c;
    c.feature_type = words[1];
    c.feature_length = words[2];
    c.pair_directions = words[7];
    c.code_values = words[8];
    c.code_bands = words[9];
    c.code_levels = words[10];
    c.crossing_bins = words[11];
    c.profile_bands = words[12];
    c.moment_orders = words[13];
    c.hrun_bins = words[14];
    c.vrun_bins = words[15];
    // The two units are floats stored as bit patterns in integer words. memcpy keeps the bits,
    // where an assignment would convert the integer's value.
    std::memcpy(&c.hrun_unit, &words[16], sizeof(float));
    std::memcpy(&c.vrun_unit, &words[17], sizeof(float));
    return c;
}

// The threshold comes from the histogram of the middle half of the rows, then is applied to the
// whole image: grey values up to it become 0 (ink), brighter ones 255 (paper). With height 40 rows
// 10 to 29 are counted; below height 4 the quarter is 0 and every row counts.
void binarize_fisher_middle_rows(const uint8_t* grey, int32_t width, int32_t height, uint8_t* out) {
    const int32_t r0 = std::min(height / 4, height - 1), r1 = std::max(0, height - height / 4);
    int64_t counts[256] = {};
    int64_t total = 0;
    for (int32_t y = std::max(r0, 0); y < r1; ++y) {
        const uint8_t* r = grey + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) ++counts[r[x]];
        total += width;
    }
    int32_t threshold = 0;
    if (total > 0) {
        // The shares are kept in single precision.
        double p[256];
        // Both counts are cast to float before dividing, and the rounded quotient is then widened
        // to double. Dividing in double would hand fisher_threshold slightly different shares and
        // could move a close choice of threshold.
        for (int i = 0; i < 256; ++i) p[i] = static_cast<float>(counts[i]) / static_cast<float>(total);
        threshold = fisher_threshold(p);
    }
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < n; ++i) out[i] = grey[i] > threshold ? 255 : 0;
}

// Rejected components are painted over as paper in place. False means that no component was kept,
// either because there was none or because each one failed the test, and the caller then leaves
// the features at zero.
bool filter_line_components(uint8_t* image, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    // Not cleared: the labelling writes every label.
    std::unique_ptr<int32_t[]> map(new int32_t[static_cast<size_t>(width) * height]);
    std::vector<int32_t> counts;
    const int32_t n = label_components(width, height, image, map.get(), &counts);
    if (n == 0) return false;
    std::vector<int32_t> boxes(static_cast<size_t>(n) * 4);
    label_boxes(n, height, width, map.get(), boxes.data());
    // Labels count from 1 and 0 marks pixels outside any component, so keep has one spare entry
    // and can be indexed by label, while the box of label k sits at k - 1.
    std::vector<uint8_t> keep(static_cast<size_t>(n) + 1, 0);
    bool any = false;
    for (int32_t k = 1; k <= n; ++k) {
        const int32_t* b = &boxes[static_cast<size_t>(k - 1) * 4];
        // The box grows on all sides by a third of its height, cut at the image edges. A box over
        // rows 20 to 31 of a 48-row line grows by 11 / 3 = 3 to rows 17 to 34, so bh is 18 and mid
        // is 26.
        const int32_t grow = (b[3] - b[1]) / 3;
        const int32_t left = std::max(0, b[0] - grow), right = std::min(width - 1, b[2] + grow);
        const int32_t top = std::max(0, b[1] - grow), bottom = std::min(height - 1, b[3] + grow);
        const int32_t bw = right - left + 1, bh = bottom - top + 1, mid = top + bh / 2;
        // A component must exceed a 24th of the line height in one direction, and one that reaches
        // the top or bottom edge must have its middle away from that edge. With height 48, a speck
        // on rows 0 to 3 grows to rows 0 to 4 with mid 2, below 48 / 5 = 9, and goes; a stroke on
        // rows 0 to 30 grows to row 40 with mid 20 and stays.
        const bool k1 = std::max(bw, bh) > height / 24 && (top > 1 || mid >= height / 5) &&
                        (bottom < height - 2 || mid <= (4 * height) / 5);
        keep[k] = k1;
        any |= k1;
    }
    const size_t total = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < total; ++i)
        if (map[i] && !keep[map[i]]) image[i] = 255;
    return any;
}

// One pass counts the ink of every column and finds the first and last ink row; the columns to
// keep are then chosen and copied. An image without ink gives an empty vector with both sizes 0,
// which resample_to_height24 turns into no image.
std::vector<uint8_t> compact_line_image(const uint8_t* image, int32_t width, int32_t height, int32_t* outWidth,
                                        int32_t* outHeight) {
    *outWidth = *outHeight = 0;
    std::vector<int32_t> cols(static_cast<size_t>(width), 0);
    int32_t first = -1, last = -1;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* r = image + static_cast<size_t>(y) * width;
        // Without branches (the loop vectorises).
        int32_t inkPixels = 0;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t isInk = r[x] == 0;
            cols[x] += isInk;
            inkPixels += isInk;
        }
        if (inkPixels) {
            if (first < 0) first = y;
            last = y;
        }
    }
    if (first < 0) return {};
    // One blank row is kept above and below the ink where the image has one. The resulting height
    // u is also the measure for the gap limits below, so those scale with the text size.
    const int32_t top = std::max(0, first - 1), bottom = std::min(height - 1, last + 1), u = bottom - top + 1;
    std::vector<uint8_t> keepCol(static_cast<size_t>(width), 1);
    for (int32_t x = 0; x < width;) {
        if (cols[x]) {
            ++x;
            continue;
        }
        int32_t e = x;
        while (e + 1 < width && cols[e + 1] == 0) ++e;
        // Only blank stretches wider than u / 3 are touched; narrower ones keep their full width.
        if (e - x + 1 > u / 3) {
            // An inner or leading gap keeps its last u / 4 columns, while a gap running to the
            // right edge is dropped whole. With u = 24, a gap over columns 100 to 119 is 20 wide,
            // more than 8, so columns 100 to 113 go and the 6 columns 114 to 119 remain.
            const int32_t until = e + 1 >= width ? e : e - u / 4;
            for (int32_t c = x; c <= until; ++c) keepCol[c] = 0;
        }
        x = e + 1;
    }
    std::vector<int32_t> kept;
    for (int32_t x = 0; x < width; ++x)
        if (keepCol[x]) kept.push_back(x);
    const int32_t w2 = static_cast<int32_t>(kept.size());
    std::vector<uint8_t> out(static_cast<size_t>(w2) * u);
    for (int32_t y = 0; y < u; ++y) {
        const uint8_t* r = image + static_cast<size_t>(top + y) * width;
        uint8_t* o = out.data() + static_cast<size_t>(y) * w2;
        for (int32_t i = 0; i < w2; ++i) o[i] = r[kept[i]];
    }
    *outWidth = w2;
    *outHeight = u;
    return out;
}

// Bilinear resampling with one scale for both directions, so the proportions hold: a 300 by 48
// image has scale 0.5, gives 150 columns and steps 2 source pixels at a time. The result is again
// strictly 0 or 255, which the feature routines rely on.
std::vector<uint8_t> resample_to_height24(const uint8_t* image, int32_t width, int32_t height, int32_t* outWidth) {
    *outWidth = 0;
    // Less than two pixels either way cannot be interpolated: no image.
    if (width < 2 || height < 2) return {};
    const float scale = 24.0f / static_cast<float>(height);
    const int32_t n = static_cast<int32_t>(static_cast<float>(width) * scale);
    // A tall, thin image can round down to no column at all: width 2 and height 60 give 0.8, cut
    // to 0.
    if (n <= 0) return {};
    const float step = 1.0f / scale;
    std::vector<int32_t> x0(static_cast<size_t>(n));
    std::vector<float> fxs(static_cast<size_t>(n));
    float px = 0;
    // The position is summed step by step, not computed as c * step; the two round differently,
    // which could tip a pixel over the ink threshold. The rows below do the same.
    for (int32_t c = 0; c < n; ++c, px += step) {
        // Stopping at width - 2 keeps the right-hand neighbour x0 + 1 inside the row. At that
        // limit the fraction is 0, so the neighbour is read but adds nothing.
        const float p = std::clamp(px, 0.0f, static_cast<float>(width - 2));
        x0[c] = static_cast<int32_t>(p);
        fxs[c] = p - static_cast<float>(x0[c]);
    }
    std::vector<uint8_t> out(static_cast<size_t>(24) * n);
    float py = 0;
    for (int32_t r = 0; r < 24; ++r, py += step) {
        const float p = std::clamp(py, 0.0f, static_cast<float>(height - 2));
        const int32_t y0 = static_cast<int32_t>(p);
        const float fy = p - static_cast<float>(y0);
        const uint8_t* a = image + static_cast<size_t>(y0) * width;
        const uint8_t* b = a + width;
        uint8_t* o = out.data() + static_cast<size_t>(r) * n;
        for (int32_t c = 0; c < n; ++c) {
            const float fx = fxs[c];
            const int32_t x = x0[c];
            const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
            // The four weights add up to 1 apart from rounding, which the division evens out.
            const float v = (a[x] * w00 + a[x + 1] * w10 + b[x] * w01 + b[x + 1] * w11) / (w00 + w10 + w01 + w11);
            // The value is truncated before the test, so an even mix of ink and paper, 127.5,
            // becomes 127 and counts as ink.
            o[c] = static_cast<int32_t>(v) >= 128 ? 255 : 0;
        }
    }
    *outWidth = n;
    return out;
}

namespace {

// Splits the 24 rows into K bands whose edges are rounded down: K = 5 gives a size of 4.8 and
// edges 0, 4, 9, 14, 19, 24, so the first band has four rows and the others five. A row that no
// band covers keeps -1, and the users of the table pass over it.
void Bands(int32_t K, int32_t* bandOf) {
    for (int32_t r = 0; r < 24; ++r) bandOf[r] = -1;
    const float size = 24.0f / static_cast<float>(K);
    for (int32_t j = 0; j < K; ++j) {
        const int32_t a = std::max(0, static_cast<int32_t>(std::floor(static_cast<float>(j) * size)));
        const int32_t b = std::min(24, static_cast<int32_t>(std::floor(static_cast<float>(j + 1) * size)));
        for (int32_t r = a; r < b; ++r) bandOf[r] = j;
    }
}

// Counts the ink pixels of each row and smooths the counts with weights 1, 2, 1. The first and
// last rows have one neighbour, so their weights 2 and 1 are divided by 3.
void SmoothedProfile(const uint8_t* J, int32_t n, float q[24]) {
    float p[24] = {};
    for (int32_t r = 0; r < 24; ++r) {
        const uint8_t* row = J + static_cast<size_t>(r) * n;
        int32_t c = 0;
        for (int32_t x = 0; x < n; ++x) c += row[x] == 0;
        p[r] = static_cast<float>(c);
    }
    q[0] = (2 * p[0] + p[1]) / 3;
    q[23] = (2 * p[23] + p[22]) / 3;
    for (int32_t r = 1; r < 23; ++r) q[r] = (p[r - 1] + 2 * p[r] + p[r + 1]) * 0.25f;
}

// Integer mean of J over rows y0..y1-1, columns x0..x1-1 cut at the
// bottom and right edges, from the integral image I ((n + 1) x 25); 0 for a
// block starting outside or holding nothing.
inline int32_t BlockMean(const int32_t* I, int32_t n, int32_t y0, int32_t y1, int32_t x0, int32_t x1) {
    if (y0 < 0 || x0 < 0) return 0;
    y1 = std::min(y1, 24);
    x1 = std::min(x1, n);
    if (y1 <= y0 || x1 <= x0) return 0;
    const size_t w = static_cast<size_t>(n) + 1;
    const int32_t s = I[y1 * w + x1] - I[y0 * w + x1] - I[y1 * w + x0] + I[y0 * w + x0];
    // The sum is divided by the area left after cutting, so a block that hangs over the right or
    // bottom edge gives the mean of its inner part, rounded down.
    return s / ((y1 - y0) * (x1 - x0));
}

}  // namespace

namespace {

// Scale 0: each pixel's four neighbour pairs, a neighbour outside the line
// standing for the pixel itself.
void DirectionCodesScale0(const uint8_t* J, int32_t n, uint8_t* codes) {
    auto border = [&](int32_t y, int32_t x) {
        const int32_t self = J[static_cast<size_t>(y) * n + x];
        auto at = [&](int32_t yy, int32_t xx) {
            return yy < 0 || yy >= 24 || xx < 0 || xx >= n ? self : J[static_cast<size_t>(yy) * n + xx];
        };
        // Each bit compares two opposite neighbours and is set when the right-hand or lower one is
        // darker: 1 for the row, 2 for the falling diagonal, 4 for the column, 8 for the rising
        // diagonal. Paper on the left and ink on the right gives 0 < 255 and sets bit 1. Codes run
        // from 0 to 15.
        int32_t code = at(y, x + 1) < at(y, x - 1) ? 1 : 0;
        code |= at(y + 1, x + 1) < at(y - 1, x - 1) ? 2 : 0;
        code |= at(y + 1, x) < at(y - 1, x) ? 4 : 0;
        code |= at(y + 1, x - 1) < at(y - 1, x + 1) ? 8 : 0;
        codes[static_cast<size_t>(y) * n + x] = static_cast<uint8_t>(code);
    };
    for (int32_t y = 0; y < 24; ++y) {
        // These pixels have a neighbour outside the line, or the line has no inner column, so they
        // take the checked path. The loop further down computes the same four bits without checks
        // and must stay in step with the lambda.
        if (y == 0 || y == 23 || n < 3) {
            for (int32_t x = 0; x < n; ++x) border(y, x);
            continue;
        }
        border(y, 0);
        const uint8_t* u = J + static_cast<size_t>(y - 1) * n;
        const uint8_t* m = u + n;
        const uint8_t* d = m + n;
        uint8_t* c = codes + static_cast<size_t>(y) * n;
        for (int32_t x = 1; x < n - 1; ++x)
            c[x] = static_cast<uint8_t>((m[x + 1] < m[x - 1]) | ((d[x + 1] < u[x - 1]) << 1) | ((d[x] < u[x]) << 2) |
                                        ((d[x - 1] < u[x + 1]) << 3));
        border(y, n - 1);
    }
}

// Scale 1: the blocks are single pixels (the one to the right two rows
// tall); a block outside the line counts 0. A zero frame round the line
// gives those zeros without bounds checks.
void DirectionCodesScale1(const uint8_t* J, int32_t n, uint8_t* codes) {
    const size_t w = static_cast<size_t>(n) + 2;
    std::vector<uint8_t> framed(w * 26, 0);
    for (int32_t y = 0; y < 24; ++y)
        std::memcpy(framed.data() + (static_cast<size_t>(y) + 1) * w + 1, J + static_cast<size_t>(y) * n,
                    static_cast<size_t>(n));
    for (int32_t y = 0; y < 24; ++y) {
        // The frame shifts the line by one row and one column, so framed row y holds line row y -
        // 1. The pointers u, m and d are therefore the rows above, at and below y, and index -1 or
        // n lands on a frame zero.
        const uint8_t* u = framed.data() + static_cast<size_t>(y) * w + 1;
        const uint8_t* m = u + w;
        const uint8_t* d = m + w;
        uint8_t* c = codes + static_cast<size_t>(y) * n;
        // The last row's right-hand block is one row tall.
        const int32_t lastRow = y == 23;
        for (int32_t x = 0; x < n; ++x) {
            // The shift halves the two-pixel sum and rounds down as BlockMean does: 255 and 0 give
            // 127. This routine has to match what the general path of direction_code_map would
            // give for a = 1.
            const int32_t right = lastRow ? m[x + 1] : (m[x + 1] + d[x + 1]) >> 1;
            c[x] = static_cast<uint8_t>((right < m[x - 1]) | ((u[x - 1] > d[x + 1]) << 1) | ((u[x] > d[x]) << 2) |
                                        ((u[x + 1] > 0) << 3));
        }
    }
}

}  // namespace

// Writes one code per pixel, 24 * n in all, comparing blocks of a by a pixels around it. Scales 0
// and 1 have their own routines; scale 0 cannot use the general path, since its blocks would be
// empty.
void direction_code_map(const uint8_t* J, int32_t n, int32_t a, uint8_t* codes) {
    if (n <= 0) return;
    if (a == 0) {
        DirectionCodesScale0(J, n, codes);
        return;
    }
    if (a == 1) {
        DirectionCodesScale1(J, n, codes);
        return;
    }
    const size_t w = static_cast<size_t>(n) + 1;
    // Row 0 and column 0 of the integral image stay zero, so BlockMean needs no special case for
    // blocks touching the top or left edge.
    std::vector<int32_t> integral(w * 25, 0);
    for (int32_t y = 0; y < 24; ++y) {
        int32_t run = 0;
        for (int32_t x = 0; x < n; ++x) {
            run += J[static_cast<size_t>(y) * n + x];
            integral[(y + 1) * w + x + 1] = integral[y * w + x + 1] + run;
        }
    }
    const int32_t* I = integral.data();
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < n; ++x) {
            int32_t code = 0;
            // This block is one row taller than the others: for a = 2 it covers rows y to y + 2
            // and columns x + 2 to x + 3, while the left one covers rows y to y + 1.
            const int32_t right = BlockMean(I, n, y, y + a + 1, x + a, x + 2 * a);
            const int32_t left = BlockMean(I, n, y, y + a, x - a, x);
            const int32_t below = BlockMean(I, n, y + a, y + 2 * a, x, x + a);
            const int32_t above = BlockMean(I, n, y - a, y, x, x + a);
            const int32_t belowRight = BlockMean(I, n, y + a, y + 2 * a, x + a, x + 2 * a);
            const int32_t aboveLeft = BlockMean(I, n, y - a, y, x - a, x);
            const int32_t aboveRight = BlockMean(I, n, y - a, y, x + a, x + 2 * a);
            code |= right < left ? 1 : 0;
            code |= aboveLeft > belowRight ? 2 : 0;
            code |= above > below ? 4 : 0;
            code |= aboveRight > 0 ? 8 : 0;
            codes[static_cast<size_t>(y) * n + x] = static_cast<uint8_t>(code);
        }
}

void pixel_pair_code_map(const uint8_t* J, int32_t n, int32_t e, int32_t d, uint8_t* codes) {
    // Direction e picks the partner at distance d: 0 is to the right, 1 up and right, 2 down and
    // right, 3 straight down.
    const int32_t dy = e == 1 ? -d : (e == 2 || e == 3) ? d : 0, dx = e == 3 ? 0 : d;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < n; ++x) {
            const uint8_t self = J[static_cast<size_t>(y) * n + x];
            const int32_t yy = y + dy, xx = x + dx;
            const uint8_t nb = yy < 0 || yy >= 24 || xx < 0 || xx >= n ? self : J[static_cast<size_t>(yy) * n + xx];
            // The code is 0 for two ink pixels, 1 for ink with a paper partner, 2 for paper with
            // an ink partner and 3 for two paper pixels. A partner outside the line copies the
            // pixel itself, so it yields 0 or 3.
            codes[static_cast<size_t>(y) * n + x] = static_cast<uint8_t>(2 * (self != 0) + (nb != 0));
        }
}

// A histogram over columns of how many strokes are entered going down, that is, steps from paper
// to ink. Ink already present in row 0 is not counted, having no paper above it. The counts are
// added to out, so its K floats must be zero on entry.
void feature_stroke_crossings(const uint8_t* J, int32_t n, int32_t K, float* out) {
    if (K <= 0 || n <= 0) return;
    for (int32_t x = 0; x < n; ++x) {
        int32_t c = 0;
        for (int32_t r = 0; r < 23; ++r) c += J[static_cast<size_t>(r) * n + x] == 255 && J[static_cast<size_t>(r + 1) * n + x] == 0;
        // The last bin gathers every column with K - 1 or more crossings.
        out[std::min(c, K - 1)] += 1;
    }
    for (int32_t i = 0; i < K; ++i) out[i] /= static_cast<float>(n);
}

void feature_row_profile(const uint8_t* J, int32_t n, int32_t K, float* out) {
    if (K <= 0) return;
    float q[24];
    SmoothedProfile(J, n, q);
    int32_t bandOf[24];
    Bands(K, bandOf);
    for (int32_t r = 0; r < 24; ++r)
        if (bandOf[r] >= 0) out[bandOf[r]] += q[r];
    float s = 0;
    // The bands are scaled to add up to 1, which takes out the length of the line; a line without
    // ink keeps its zeros.
    for (int32_t j = 0; j < K; ++j) s += out[j];
    if (s > 0)
        for (int32_t j = 0; j < K; ++j) out[j] /= s;
}

// Mean and deviation are taken over all 24 smoothed rows, then each band gets its own share of the
// standardised moments of order 3 to O + 2. The orders of one band lie together, at j * O.
void feature_profile_moments(const uint8_t* J, int32_t n, int32_t K, int32_t O, float* out) {
    if (K <= 0 || O <= 0) return;
    float q[24];
    SmoothedProfile(J, n, q);
    float mu = 0;
    for (float v : q) mu += v;
    mu /= 24;
    float var = 0;
    for (float v : q) var += (v - mu) * (v - mu);
    const float sigma = std::sqrt(var / 24);
    int32_t bandOf[24];
    Bands(K, bandOf);
    const float size = 24.0f / static_cast<float>(K);
    for (int32_t j = 0; j < K; ++j)
        for (int32_t o = 3; o <= O + 2; ++o) {
            float s = 0;
            // The exponent is a float but a whole number, so pow is defined for rows below the
            // mean, and odd orders keep their sign.
            for (int32_t r = 0; r < 24; ++r)
                if (bandOf[r] == j) s += std::pow(q[r] - mu, static_cast<float>(o));
            // The divisor is the nominal band size, not the number of rows in the band: for K = 5
            // both the four-row and the five-row bands are divided by 4.8.
            out[j * O + (o - 3)] = s / size / std::pow(sigma, static_cast<float>(o));
        }
}

void feature_direction_codes(const uint8_t* J, int32_t n, int32_t C, int32_t K, int32_t S, float* out) {
    if (n <= 0 || K <= 0) return;
    std::vector<uint8_t> codes(static_cast<size_t>(24) * n);
    int32_t bandOf[24];
    Bands(K, bandOf);
    for (int32_t a = 0; a < S; ++a) {
        direction_code_map(J, n, a, codes.data());
        for (int32_t y = 0; y < 24; ++y) {
            if (bandOf[y] < 0) continue;
            // The layout is scale, then band, then code. With C = 16 and K = 2, code 5 in row 13
            // (band 1) at scale 1 lands at 16 * (1 + 2) + 5 = 53.
            float* base = out + C * (bandOf[y] + K * a);
            const uint8_t* c = codes.data() + static_cast<size_t>(y) * n;
            // Codes of C and above are dropped; without the test they would be counted in the next
            // band's bins or past the end of the vector.
            for (int32_t x = 0; x < n; ++x)
                if (c[x] < C) base[c[x]] += 1;
        }
    }
    // Every bin is divided by the pixel count of the whole line, not of its band, so the bins of
    // one scale together reach at most 1.
    const float div = 24.0f * static_cast<float>(n);
    for (int32_t i = 0; i < C * K * S; ++i) out[i] /= div;
}

void feature_pixel_pairs(const uint8_t* J, int32_t n, int32_t C, int32_t K, int32_t D, int32_t E, float* out) {
    if (n <= 0 || K <= 0) return;
    std::vector<uint8_t> codes(static_cast<size_t>(24) * n);
    int32_t bandOf[24];
    Bands(K, bandOf);
    for (int32_t d = 1; d <= D; ++d)
        for (int32_t e = 0; e < E; ++e) {
            pixel_pair_code_map(J, n, e, d, codes.data());
            for (int32_t y = 0; y < 24; ++y) {
                if (bandOf[y] < 0) continue;
                // The layout is distance, then direction, then band, then code. With C = 4, K = 3
                // and E = 4, band 2 at distance 2 and direction 1 starts at 4 * (2 + 3 * (4 + 1))
                // = 68.
                float* base = out + C * (bandOf[y] + K * ((d - 1) * E + e));
                const uint8_t* c = codes.data() + static_cast<size_t>(y) * n;
                for (int32_t x = 0; x < n; ++x)
                    if (c[x] < C) base[c[x]] += 1;
            }
        }
    const float div = 24.0f * static_cast<float>(n);
    for (int32_t i = 0; i < C * K * D * E; ++i) out[i] /= div;
}

void feature_horizontal_runs(const uint8_t* J, int32_t n, int32_t K, int32_t L, float unit, float* out) {
    if (K <= 0 || L <= 0) return;
    const float size = 24.0f / static_cast<float>(K);
    int32_t runs = 0;
    for (int32_t r = 0; r < 24; ++r) {
        const uint8_t* row = J + static_cast<size_t>(r) * n;
        // The band comes from dividing the row by the band size, which is not the same split as
        // Bands: for K = 5, row 4 gives 4 / 4.8 and falls in band 0 here, but in band 1 there.
        // Swapping one for the other changes the features.
        const int32_t band = std::min(K - 1, static_cast<int32_t>(static_cast<float>(r) / size));
        for (int32_t x = 0; x < n;) {
            if (row[x] != 0) {
                ++x;
                continue;
            }
            int32_t e = x;
            while (e + 1 < n && row[e + 1] == 0) ++e;
            // Run lengths are binned in steps of unit, with the last bin open-ended. With unit 2
            // and L = 4, a run of 5 goes to bin 2, and a run of 9 would reach 4 and is held at 3.
            const int32_t bin = std::min(static_cast<int32_t>(static_cast<float>(e - x + 1) / unit), L - 1);
            out[band * L + bin] += 1;
            ++runs;
            x = e + 1;
        }
    }
    // The total covers all bands, so the whole table adds up to 1 and also shows how the runs are
    // spread over the height. Without runs it stays zero.
    if (runs)
        for (int32_t i = 0; i < K * L; ++i) out[i] /= static_cast<float>(runs);
}

void feature_vertical_runs(const uint8_t* J, int32_t n, int32_t K, int32_t L, float unit, float* out) {
    if (K <= 0 || L <= 0) return;
    const float size = 24.0f / static_cast<float>(K);
    int32_t runs = 0;
    for (int32_t x = 0; x < n; ++x)
        for (int32_t r = 0; r < 24;) {
            if (J[static_cast<size_t>(r) * n + x] != 0) {
                ++r;
                continue;
            }
            int32_t e = r;
            while (e + 1 < 24 && J[static_cast<size_t>(e + 1) * n + x] == 0) ++e;
            // A vertical run can cross several bands, so it is counted once, in the band of its
            // middle row: a run over rows 3 to 10 belongs to row 6.
            const int32_t middle = (r + e) / 2;
            const int32_t band = std::min(K - 1, static_cast<int32_t>(static_cast<float>(middle) / size));
            const int32_t bin = std::min(static_cast<int32_t>(static_cast<float>(e - r + 1) / unit), L - 1);
            out[band * L + bin] += 1;
            ++runs;
            r = e + 1;
        }
    if (runs)
        for (int32_t i = 0; i < K * L; ++i) out[i] /= static_cast<float>(runs);
}

namespace {

// The largest bin and order counts a configuration may ask for: far above
// what a line of 24 rows can fill, small enough that no product of them
// passes 64 bits.
constexpr int32_t kMaxFeatureBins = 4096;
// Used for the range checks below; the routines above have 24 written out, so changing this value
// alone would not change the height they work on.
constexpr int32_t kFeatureRows = 24;

bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }
// The unit divides run lengths, so zero, negative, infinite and NaN values are refused.
bool RunUnit(float u) { return std::isfinite(u) && u > 0.0f; }

// Floats a feature type writes (its counts in range); -1 for a type without
// features.
int64_t Written(const FeatureConfig& c) {
    const int64_t codes = int64_t{c.code_values} * c.code_bands * c.code_levels;
    const int64_t pairs = codes * c.pair_directions;
    const int64_t h = int64_t{c.profile_bands} * c.hrun_bins, v = int64_t{c.profile_bands} * c.vrun_bins;
    switch (c.feature_type) {
        case 0: return c.crossing_bins;
        case 1: return c.profile_bands;
        case 2: return codes;
        case 3: return pairs;
        case 4: return c.crossing_bins + codes;
        case 5: return c.crossing_bins + pairs;
        case 6: return int64_t{c.profile_bands} * c.moment_orders + c.crossing_bins;
        case 7: return h;
        case 8: return v;
        case 9: return h + v + c.crossing_bins;
        default: return -1;
    }
}

}  // namespace

// Checks just the counts that the given feature type uses; the rest may hold anything as far as
// the ranges go. A type outside 0 to 9 passes because it writes no features, so true does not mean
// that the type is known.
bool feature_config_fits(const FeatureConfig& c) {
    const int32_t t = c.feature_type;
    if (t < 0 || t > 9) return true;
    const bool crossings = t == 0 || t == 4 || t == 5 || t == 6 || t == 9;
    const bool profile = t == 1 || t == 6 || t == 7 || t == 8 || t == 9;
    const bool directions = t == 2 || t == 4, pairs = t == 3 || t == 5;
    const bool hruns = t == 7 || t == 9, vruns = t == 8 || t == 9;
    if (crossings && !InRange(c.crossing_bins, 1, kMaxFeatureBins)) return false;
    if (profile && !InRange(c.profile_bands, 1, kFeatureRows)) return false;
    if (directions || pairs) {
        if (!InRange(c.code_values, 1, 16) || !InRange(c.code_bands, 1, kFeatureRows)) return false;
        if (directions && !InRange(c.code_levels, 1, 3)) return false;
        // For pairs the level count is the largest distance. Beyond 23 rows a vertical partner
        // would lie outside the line for every pixel.
        if (pairs && (!InRange(c.code_levels, 1, kFeatureRows - 1) || !InRange(c.pair_directions, 1, 4))) return false;
    }
    if (t == 6 && !InRange(c.moment_orders, 1, kMaxFeatureBins)) return false;
    if (hruns && (!InRange(c.hrun_bins, 1, kMaxFeatureBins) || !RunUnit(c.hrun_unit))) return false;
    if (vruns && (!InRange(c.vrun_bins, 1, kMaxFeatureBins) || !RunUnit(c.vrun_unit))) return false;
    // The vector may be longer than the features need; the surplus floats stay zero.
    return c.feature_length >= 0 && Written(c) <= c.feature_length;
}

// The caller owns the result, which comes from calloc and has to be released with std::free. It is
// null when that allocation fails; unusable input or an ill-fitting configuration gives a vector
// of zeros, so failure cannot be told from the pointer alone.
float* extract_line_features(const uint8_t* grey, int32_t width, int32_t height, const FeatureConfig& c) {
    const int32_t length = std::max(c.feature_length, 0);
    // At least one float is requested, so that a length of 0 does not depend on what calloc
    // returns for an empty request. The zeros matter beyond the failure cases, since most feature
    // routines add to what they find.
    float* v = static_cast<float*>(std::calloc(static_cast<size_t>(length ? length : 1), sizeof(float)));
    if (!v || width <= 0 || height <= 0) return v;
    // A configuration whose counts leave their ranges, or that asks for more
    // floats than the vector holds, has no features (the model reader
    // refuses such a file; this keeps the routine safe on its own).
    if (c.feature_type < 0 || c.feature_type > 9 || !feature_config_fits(c)) return v;
    try {
        std::vector<uint8_t> bin(static_cast<size_t>(width) * height);
        binarize_fisher_middle_rows(grey, width, height, bin.data());
        if (!filter_line_components(bin.data(), width, height)) return v;
        int32_t cw = 0, ch = 0;
        const std::vector<uint8_t> compact = compact_line_image(bin.data(), width, height, &cw, &ch);
        int32_t n = 0;
        const std::vector<uint8_t> J = resample_to_height24(compact.data(), cw, ch, &n);
        // Reached with no columns when the compacted line is under two pixels either way or too
        // thin for its height.
        if (n <= 0) return v;
        const uint8_t* j = J.data();
        float* o = v;
        switch (c.feature_type) {
            case 0: feature_stroke_crossings(j, n, c.crossing_bins, o); break;
            case 1: feature_row_profile(j, n, c.profile_bands, o); break;
            case 2: feature_direction_codes(j, n, c.code_values, c.code_bands, c.code_levels, o); break;
            case 3: feature_pixel_pairs(j, n, c.code_values, c.code_bands, c.code_levels, c.pair_directions, o); break;
            case 4:
                feature_stroke_crossings(j, n, c.crossing_bins, o);
                feature_direction_codes(j, n, c.code_values, c.code_bands, c.code_levels, o + c.crossing_bins);
                break;
            case 5:
                feature_stroke_crossings(j, n, c.crossing_bins, o);
                feature_pixel_pairs(j, n, c.code_values, c.code_bands, c.code_levels, c.pair_directions,
                                    o + c.crossing_bins);
                break;
            case 6:
                feature_profile_moments(j, n, c.profile_bands, c.moment_orders, o);
                // Here the crossings follow the moments, whereas types 4 and 5 put them first. The
                // order fixes what each position of the vector means.
                feature_stroke_crossings(j, n, c.crossing_bins, o + c.profile_bands * c.moment_orders);
                break;
            case 7: feature_horizontal_runs(j, n, c.profile_bands, c.hrun_bins, c.hrun_unit, o); break;
            case 8: feature_vertical_runs(j, n, c.profile_bands, c.vrun_bins, c.vrun_unit, o); break;
            case 9:
                feature_horizontal_runs(j, n, c.profile_bands, c.hrun_bins, c.hrun_unit, o);
                feature_vertical_runs(j, n, c.profile_bands, c.vrun_bins, c.vrun_unit,
                                      o + c.profile_bands * c.hrun_bins);
                feature_stroke_crossings(j, n, c.crossing_bins,
                                         o + c.profile_bands * (c.hrun_bins + c.vrun_bins));
                break;
            default: break;
        }
    } catch (const std::bad_alloc&) {
        // A later allocation can fail after part of a combined type has been written, as with type
        // 4, where the crossings come before the direction codes allocate. Clearing gives the
        // caller a plain zero vector instead of a half-filled one.
        std::memset(v, 0, sizeof(float) * static_cast<size_t>(length));
    }
    return v;
}

float* extract_line_features(const uint8_t* grey, int32_t width, int32_t height, const LineDirectionModel& model) {
    return extract_line_features(grey, width, height, feature_config(model.config));
}

}  // namespace orient::lines
