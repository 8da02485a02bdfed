/*
 * Computes Niblack thresholds, mean plus k deviations, for a magnified image directly from its
 * reduced samples. Integer weights are first worked out along one axis, then multiplied into the
 * two-dimensional products of the public record. At threshold time the axis weights are recovered
 * from those products, and one routine sums the window row by row for both the general and the
 * fixed-weight forms. A selector picks between these forms by scale, window and k. For scale 1 a
 * separate class keeps sliding column sums, and must see its centre rows in ascending order to
 * profit from them.
 */
#include "ocr/Color/NiblackInterp.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The one-dimensional integer weights of a scale and window, by sample class
// (inner, edge, outer) and pair class (full, part).
struct AxisWeights {
    int q, d;
    uint32_t mean[3];
    uint32_t square[3];
    uint32_t pair[2];
    // Along one axis the mean weights add up to mu * w, and the squares plus twice the pairs to
    // sigma * w. This is why the divisors are the squares of these products.
    uint32_t mu, sigma;
};

// (s - |t - s i|)+ summed over t = -r..r, and the sums of squares and of
// neighbour products: the interpolation weights times s.
constexpr AxisWeights axis_weights(int s, int w) {
    AxisWeights a{};
    const int r = (w - 1) / 2;
    // The window reaches q whole sample steps and d pixels beyond. Scale 3 with window 9 has r =
    // 4, q = 1 and d = 1, so samples two steps away still contribute a little.
    a.q = r / s;
    a.d = r % s;
    // One offset stands for each class: inside the edge the whole tent of a sample fits in the
    // window, at q it may be cut off, and at q + 1 only its near flank enters.
    const int offsets[3] = {a.q > 0 ? a.q - 1 : 0, a.q, a.q + 1};
    auto wt = [&](int i, int t) {
        const int v = s - std::abs(t - s * i);
        return v > 0 ? v : 0;
    };
    long long sum[3] = {}, sq[3] = {}, pr[2] = {};
    for (int c = 0; c < 3; ++c)
        for (int t = -r; t <= r; ++t) {
            sum[c] += wt(offsets[c], t);
            sq[c] += static_cast<long long>(wt(offsets[c], t)) * wt(offsets[c], t);
        }
    for (int t = -r; t <= r; ++t) {
        pr[0] += static_cast<long long>(wt(0, t)) * wt(a.q > 0 ? 1 : 0, t) * (a.q > 0 ? 1 : 0);
        pr[1] += static_cast<long long>(wt(a.q, t)) * wt(a.q + 1, t);
    }
    // C_full between two inner-or-edge samples: the product of neighbours 0
    // and 1 is the same for any full cell (a window that reaches both).
    if (a.q == 0) pr[0] = 0;
    // With d = 0 the outer class vanishes and a factor s divides out exactly, which keeps the
    // numbers small. Scale 3, window 7: sums 9 and 6 become means 6 and 4, and 4 + 6 + 4 = 14 = mu
    // * w. The squares become 38 and 28, the pair 8.
    if (a.d == 0) {
        a.mu = 2;
        a.sigma = static_cast<uint32_t>(6 * s);
        for (int c = 0; c < 3; ++c) {
            a.mean[c] = static_cast<uint32_t>(2 * sum[c] / s);
            a.square[c] = static_cast<uint32_t>(6 * sq[c] / s);
        }
        a.mean[2] = a.square[2] = 0;
        a.pair[0] = static_cast<uint32_t>(6 * pr[0] / s);
        a.pair[1] = 0;
    } else {
        a.mu = static_cast<uint32_t>(2 * s);
        a.sigma = static_cast<uint32_t>(6 * s * s);
        for (int c = 0; c < 3; ++c) {
            a.mean[c] = static_cast<uint32_t>(2 * sum[c]);
            a.square[c] = static_cast<uint32_t>(6 * sq[c]);
        }
        a.pair[0] = static_cast<uint32_t>(6 * pr[0]);
        a.pair[1] = static_cast<uint32_t>(6 * pr[1]);
    }
    return a;
}

// An odd w of at least 2s gives r >= s, hence q >= 1: the centre sample is always an inner one
// with its full tent.
constexpr bool weights_valid(int s, int w) { return w > 1 && (w & 1) && s > 0 && w >= 2 * s; }

constexpr NiblackWeights make_weights(int s, int w, double k) {
    NiblackWeights n{};
    n.scale = s;
    n.window = w;
    n.k = k;
    const AxisWeights a = axis_weights(s, w);
    const uint32_t* m = a.mean;
    // Both axes carry the same weights, so the divisor is the one-axis total squared: (2 * 7)^2 =
    // 196 for scale 3, window 7.
    n.mean_divisor = a.mu * w * a.mu * w;
    n.mean_weights[0] = m[0] * m[0];
    n.mean_weights[1] = m[0] * m[1];
    n.mean_weights[2] = m[1] * m[1];
    n.mean_weights[3] = m[0] * m[2];
    n.mean_weights[4] = m[1] * m[2];
    n.mean_weights[5] = m[2] * m[2];
    n.moment_divisor = a.sigma * w * a.sigma * w;
    const uint32_t* sq = a.square;
    const uint32_t cf = a.pair[0], cp = a.pair[1];
    uint32_t* mw = n.moment_weights;
    // The layout depends on d: the inner square times the full pair sits at index 3 here but at 6
    // below. axis_of reads these positions back, so the two must change together.
    if (a.d == 0) {
        mw[0] = sq[0] * sq[0];
        mw[1] = sq[0] * sq[1];
        mw[2] = sq[1] * sq[1];
        mw[3] = 2 * sq[0] * cf;
        mw[4] = 2 * sq[1] * cf;
        mw[5] = 2 * cf * cf;
    } else {
        mw[0] = sq[0] * sq[0];
        mw[1] = sq[0] * sq[1];
        mw[2] = sq[1] * sq[1];
        mw[3] = sq[0] * sq[2];
        mw[4] = sq[1] * sq[2];
        mw[5] = sq[2] * sq[2];
        mw[6] = 2 * sq[0] * cf;
        mw[7] = 2 * sq[1] * cf;
        mw[8] = 2 * sq[2] * cf;
        mw[9] = 2 * sq[0] * cp;
        mw[10] = 2 * sq[1] * cp;
        mw[11] = 2 * sq[2] * cp;
        mw[12] = 2 * cf * cf;
        mw[13] = 2 * cf * cp;
        mw[14] = 2 * cp * cp;
    }
    n.two_q = 2 * a.q;
    n.d = a.d;
    return n;
}

// The one-dimensional integer weights by sample offset -reach..reach (mean,
// square) and by neighbour pair (o, o + 1) (pair), recovered from the
// record's products: the weights are separable, so each window sum is a
// row sum weighted by the same weights down the rows.
constexpr int kMaxSpan = 2048;  // windows wider than 4095 pixels at scale 1 are read as 4095 wide

// The floating root is only a first guess; the two loops settle it on the exact integer floor.
uint32_t isqrt_u32(uint32_t v) {
    uint32_t r = static_cast<uint32_t>(std::sqrt(static_cast<double>(v)));
    while (static_cast<uint64_t>(r) * r > v) --r;
    while (static_cast<uint64_t>(r + 1) * (r + 1) <= v) ++r;
    return r;
}

struct Axis {
    int reach;
    bool pairs;  // any non-zero pair weight
    uint32_t mean[kMaxSpan], square[kMaxSpan], pair[kMaxSpan];
};

// Undoes make_weights by dividing out the inner weight. For scale 3, window 7 the mean products 36
// and 24 give 6 and 24 / 6 = 4, and the moment products 1444 and 608 give 38 and 608 / 76 = 8.
void axis_of(const NiblackWeights& n, Axis& a) {
    const int q = n.two_q / 2;
    int reach = n.d > 0 ? q + 1 : q;
    // Caps the reach at 1023, so that the span of 2047 fits the fixed arrays here and in
    // window_sums.
    if (2 * reach + 1 > kMaxSpan) reach = (kMaxSpan - 1) / 2;
    a.reach = reach;
    const uint32_t m_in = isqrt_u32(n.mean_weights[0]);
    const uint32_t s_in = isqrt_u32(n.moment_weights[0]);
    const uint32_t m_cls[3] = {m_in, m_in ? n.mean_weights[1] / m_in : 0, m_in && n.d ? n.mean_weights[3] / m_in : 0};
    const uint32_t s_cls[3] = {s_in, s_in ? n.moment_weights[1] / s_in : 0,
                               s_in && n.d ? n.moment_weights[3] / s_in : 0};
    const uint32_t c_full = s_in ? n.moment_weights[n.d ? 6 : 3] / (2 * s_in) : 0;
    const uint32_t c_part = s_in && n.d ? n.moment_weights[9] / (2 * s_in) : 0;
    a.pairs = c_full || c_part;
    for (int o = -reach; o <= reach; ++o) {
        const int m = std::abs(o), m1 = std::abs(o + 1);
        const int cls = m < q ? 0 : (m == q ? 1 : 2);
        a.mean[o + reach] = m_cls[cls];
        a.square[o + reach] = s_cls[cls];
        // Entry o joins samples o and o + 1, so the last has no partner and gets 0. A pair is full
        // only if both its samples lie within q.
        a.pair[o + reach] = o < reach ? ((m <= q && m1 <= q) ? c_full : c_part) : 0;
    }
}

// Window sums around (x, y) with the sample indices clamped into the image
// (the border replicated): the weighted mean sum, and the second-moment sum
// of squares, horizontal, vertical and diagonal products.
void window_sums(const uint8_t* grey, int width, int height, const Axis& a, int x, int y, uint64_t& mean_sum,
                 uint64_t& moment_sum) {
    // The grey rows are packed, with width as their stride. The column table is filled only when
    // the window crosses a side border; otherwise the row is read directly.
    const int reach = a.reach, span = 2 * reach + 1;
    int cols[kMaxSpan];
    const bool inside_x = x - reach >= 0 && x + reach < width;
    if (!inside_x)
        for (int i = 0; i < span; ++i) {
            const int cx = x - reach + i;
            cols[i] = cx < 0 ? 0 : (cx >= width ? width - 1 : cx);
        }
    uint32_t rows_buf[2][kMaxSpan];
    uint64_t mean = 0, sq = 0, hp = 0, vp = 0, dg = 0;
    for (int j = 0; j < span; ++j) {
        int cy = y - reach + j;
        cy = cy < 0 ? 0 : (cy >= height ? height - 1 : cy);
        const uint8_t* row = grey + static_cast<int64_t>(cy) * width;
        // Two buffers alternate, so the row above is still at hand for the vertical and diagonal
        // products.
        uint32_t* v = rows_buf[j & 1];
        if (inside_x) {
            const uint8_t* p = row + x - reach;
            for (int i = 0; i < span; ++i) v[i] = p[i];
        } else {
            for (int i = 0; i < span; ++i) v[i] = row[cols[i]];
        }
        uint64_t rm = 0, rs = 0;
        for (int i = 0; i < span; ++i) {
            rm += a.mean[i] * v[i];
            rs += static_cast<uint64_t>(a.square[i]) * (v[i] * v[i]);
        }
        mean += a.mean[j] * rm;
        sq += a.square[j] * rs;
        // At scale 1 no pixel lies between samples, so all pair weights are 0 and the neighbour
        // products can be skipped.
        if (!a.pairs) continue;
        uint64_t rh = 0;
        for (int i = 0; i + 1 < span; ++i) rh += static_cast<uint64_t>(a.pair[i]) * (v[i] * v[i + 1]);
        hp += a.square[j] * rh;
        if (j == 0) continue;
        const uint32_t* u = rows_buf[(j - 1) & 1];
        uint64_t rv = 0, rd = 0;
        for (int i = 0; i < span; ++i) rv += static_cast<uint64_t>(a.square[i]) * (u[i] * v[i]);
        for (int i = 0; i + 1 < span; ++i)
            rd += static_cast<uint64_t>(a.pair[i]) * (u[i] * v[i + 1] + u[i + 1] * v[i]);
        vp += a.pair[j - 1] * rv;
        dg += a.pair[j - 1] * rd;
    }
    mean_sum = mean;
    // Each neighbour product appears twice when an interpolated pixel is squared, hence the factor
    // 2.
    moment_sum = sq + 2 * (hp + vp + dg);
}

// The cast cuts towards zero: a mean of 100 with variance 50 and k = -0.1 gives 99.29 and so 99.
int threshold_of(double mean, double variance, double k) {
    if (variance >= 0) return static_cast<int32_t>(mean + k * std::sqrt(variance));
    return static_cast<int32_t>(mean);
}

// The fixed-weight forms: the weights are constants of the scale and window,
// the second moment an integer quotient.
template <int S, int W>
int32_t fixed_threshold(const uint8_t* grey, int width, int height, double k, int x, int y) {
    static constexpr NiblackWeights kWeights = make_weights(S, W, 0.0);
    // Built once for each scale and window on first use and only read afterwards. The weights are
    // made with k = 0 because the caller's k is applied at the end.
    static const Axis kAxis = [] {
        Axis a{};
        axis_of(kWeights, a);
        return a;
    }();
    uint64_t mean_sum, moment_sum;
    window_sums(grey, width, height, kAxis, x, y, mean_sum, moment_sum);
    const int64_t m = static_cast<int64_t>(mean_sum / kWeights.mean_divisor);
    // This quotient drops its fraction before the variance is formed, unlike the general form: a
    // second moment of 10000.9 with mean 100 gives variance 0 here and 0.9 there.
    const int64_t m2 = static_cast<int64_t>(moment_sum / kWeights.moment_divisor);
    const int64_t var = m2 - m * m;
    if (var < 0) return static_cast<int32_t>(m);
    return static_cast<int32_t>(static_cast<double>(m) + k * std::sqrt(static_cast<double>(var)));
}

}  // namespace

int niblack_weights_prepare(NiblackWeights* weights) {
    const int s = weights->scale, w = weights->window;
    if (!weights_valid(s, w)) return 14;
    // Saved first, since the whole record is rebuilt by the assignment below.
    const double k = weights->k;
    *weights = make_weights(s, w, k);
    return 0;
}

int interp_niblack_threshold(const uint8_t* grey, int width, int height, NiblackWeights weights, int x, int y,
                             int32_t* threshold) {
    // The one-dimensional weights of the last record this thread used.
    thread_local Axis axis;
    thread_local NiblackWeights axis_for{};
    // Only what axis_of reads is compared; k and the divisors come from the passed record, so a
    // change of k alone reuses the axis.
    const bool same = axis_for.two_q == weights.two_q && axis_for.d == weights.d &&
                      std::memcmp(axis_for.mean_weights, weights.mean_weights, sizeof weights.mean_weights) == 0 &&
                      std::memcmp(axis_for.moment_weights, weights.moment_weights, sizeof weights.moment_weights) == 0;
    // The window test covers the first call on a thread, when the zeroed cache could match a
    // zeroed record without any axis having been built.
    if (!same || axis_for.window == 0) {
        axis_of(weights, axis);
        axis_for = weights;
    }
    uint64_t s[2];
    window_sums(grey, width, height, axis, x, y, s[0], s[1]);
    const uint64_t m = weights.mean_divisor ? s[0] / weights.mean_divisor : s[0];
    // The variance times the divisor, in integers: its sign is exact, so a
    // flat window gives exactly 0 and the threshold its mean.
    const int64_t div = weights.moment_divisor ? weights.moment_divisor : 1;
    const int64_t num = static_cast<int64_t>(s[1]) - static_cast<int64_t>(m * m) * div;
    const long double var = static_cast<long double>(num) / div;
    *threshold = threshold_of(static_cast<double>(m), static_cast<double>(var), weights.k);
    return 0;
}

int interp_niblack_threshold_s3(const uint8_t* grey, int width, int height, NiblackWeights weights, int x, int y,
                                int32_t* threshold) {
    // Only window and k are read from the record, so its scale is not checked and its weights need
    // not be prepared.
    switch (weights.window) {
    case 7: *threshold = fixed_threshold<3, 7>(grey, width, height, weights.k, x, y); return 0;
    case 9: *threshold = fixed_threshold<3, 9>(grey, width, height, weights.k, x, y); return 0;
    case 11: *threshold = fixed_threshold<3, 11>(grey, width, height, weights.k, x, y); return 0;
    case 13: *threshold = fixed_threshold<3, 13>(grey, width, height, weights.k, x, y); return 0;
    default: return 14;
    }
}

int interp_niblack_threshold_s6w13(const uint8_t* grey, int width, int height, NiblackWeights weights, int x, int y,
                                   int32_t* threshold) {
    if (weights.window != 13) return 14;
    *threshold = fixed_threshold<6, 13>(grey, width, height, weights.k, x, y);
    return 0;
}

// k is compared exactly, so it must be the same double as in the table; a value that went through
// float, such as -0.1f, yields 0.
int interp_niblack_fast_path(const NiblackWeights& w) {
    struct Row {
        int s, win;
        double k;
        int code;
    };
    static constexpr Row kRows[] = {{8, 17, -0.03, 80}, {6, 13, -0.01, 90}, {6, 13, -0.1, 100},
                                    {3, 7, -0.1, 150},  {2, 5, -0.1, 200}};
    for (const Row& r : kRows)
        if (w.scale == r.s && w.window == r.win && w.k == r.k) return r.code;
    return 0;
}

// Only codes 100 and 150 change the path. Scale 6, window 13 takes the fixed form with k = -0.1,
// but the general one with k = -0.01 (code 90). Both fixed forms are reached only with a window
// they accept.
int interp_niblack_threshold_at(const uint8_t* grey, int width, int height, NiblackWeights weights, int x, int y,
                                int32_t* threshold) {
    const int code = interp_niblack_fast_path(weights);
    if (code == 100) return interp_niblack_threshold_s6w13(grey, width, height, weights, x, y, threshold);
    if (code == 150) return interp_niblack_threshold_s3(grey, width, height, weights, x, y, threshold);
    return interp_niblack_threshold(grey, width, height, weights, x, y, threshold);
}

NiblackBoxSums::~NiblackBoxSums() {
    OCR_FREE(col_sum);
    OCR_FREE(col_sq);
    OCR_FREE(run_sum);
    OCR_FREE(run_sq);
}

// Keeps the image pointer without copying, so the image must outlive the sums. The first widened
// column, x0, may lie left of the image.
bool NiblackBoxSums::make(const uint8_t* g, int w, int h, int bx0, int, int bx1, int, int window) {
    grey = g;
    width = w;
    height = h;
    reach = (window - 1) / 2;
    x0 = bx0 - reach;
    span = bx1 - bx0 + 1 + 2 * reach;
    have_row = false;
    const size_t n = static_cast<size_t>(span) + 1;
    col_sum = static_cast<uint64_t*>(OCR_CALLOC(n, sizeof(uint64_t)));
    col_sq = static_cast<uint64_t*>(OCR_CALLOC(n, sizeof(uint64_t)));
    run_sum = static_cast<uint64_t*>(OCR_CALLOC(n, sizeof(uint64_t)));
    run_sq = static_cast<uint64_t*>(OCR_CALLOC(n, sizeof(uint64_t)));
    // After a partial failure the blocks that were obtained stay in the members, and the
    // destructor releases them.
    return col_sum && col_sq && run_sum && run_sq;
}

namespace {

// Adds (Sign 1) or takes away (Sign -1) one grey row, its columns clamped
// into the image, to the column sums.
template <int Sign>
void add_row(const uint8_t* row, int width, int x0, int span, uint64_t* sum, uint64_t* sq) {
    auto put = [&](int i, uint64_t p) {
        if (Sign > 0) {
            sum[i] += p;
            sq[i] += p * p;
        } else {
            sum[i] -= p;
            sq[i] -= p * p;
        }
    };
    // Splits the span into columns left of, inside and right of the image. With width 10, x0 = -3
    // and span 16, columns 0 to 2 repeat pixel 0, columns 3 to 12 read the row, and 13 to 15
    // repeat pixel 9.
    const int left = std::clamp(-x0, 0, span), right = std::clamp(width - x0, left, span);
    for (int i = 0; i < left; ++i) put(i, row[0]);
    for (int i = left; i < right; ++i) put(i, row[x0 + i]);
    for (int i = right; i < span; ++i) put(i, row[width - 1]);
}

}  // namespace

void NiblackBoxSums::move_to(int y) {
    auto row_at = [&](int v) {
        v = v < 0 ? 0 : (v >= height ? height - 1 : v);
        return grey + static_cast<int64_t>(v) * width;
    };
    // Sliding costs two row passes a step and a rebuild 2 * reach + 1 in all, so a long jump
    // starts afresh, as does any move upwards.
    if (!have_row || y < row || y - row > 2 * reach + 1) {
        std::fill(col_sum, col_sum + span, 0);
        std::fill(col_sq, col_sq + span, 0);
        for (int v = y - reach; v <= y + reach; ++v) add_row<1>(row_at(v), width, x0, span, col_sum, col_sq);
    } else {
        for (; row < y; ++row) {
            // With reach 2, going from centre 10 to 11 removes row 8 and adds row 13. Clamped rows
            // are counted once per repetition, so each removal takes back exactly one earlier
            // addition, and integer sums gather no drift.
            add_row<-1>(row_at(row - reach), width, x0, span, col_sum, col_sq);
            add_row<1>(row_at(row + reach + 1), width, x0, span, col_sum, col_sq);
        }
    }
    row = y;
    have_row = true;
    uint64_t rs = 0, rq = 0;
    // The leading 0 lets any stretch of columns be summed as the difference of two entries, even
    // one that starts at column 0.
    run_sum[0] = run_sq[0] = 0;
    for (int i = 0; i < span; ++i) {
        rs += col_sum[i];
        rq += col_sq[i];
        run_sum[i + 1] = rs;
        run_sq[i + 1] = rq;
    }
}

// The window must be the one given to make, since the sums cover its reach while the divisor uses
// this argument; x must lie within the box.
int32_t NiblackBoxSums::threshold(int x, int y, int window, double k) {
    if (!have_row || y != row) move_to(y);
    // With bx0 = 20, reach 2 and x = 25, x0 is 18 and a is 5: entries 10 and 5 differ by image
    // columns 23 to 27.
    const int a = x - x0 - reach, w = 2 * reach + 1;
    const uint64_t s1 = run_sum[a + w] - run_sum[a], s2 = run_sq[a + w] - run_sq[a];
    const uint64_t w2 = static_cast<uint64_t>(window) * window;
    // The weights of scale 1: 2 a sample for the mean over (2W)^2, 6 for the
    // second moment over (6W)^2.
    const uint64_t m = 4 * s1 / (4 * w2);
    const int64_t div = static_cast<int64_t>(36 * w2);
    // Keeping the factor 36 reproduces the numerator and divisor of the general form, so both
    // round alike. For window 5 the divisor is 36 * 25 = 900.
    const int64_t num = static_cast<int64_t>(36 * s2) - static_cast<int64_t>(m * m) * div;
    const long double var = static_cast<long double>(num) / div;
    return threshold_of(static_cast<double>(m), static_cast<double>(var), k);
}
