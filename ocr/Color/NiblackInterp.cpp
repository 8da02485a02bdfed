#include "ocr/Color/NiblackInterp.h"

#include <cmath>
#include <cstdlib>

namespace {

// The one-dimensional integer weights of a scale and window, by sample class
// (inner, edge, outer) and pair class (full, part).
struct AxisWeights {
    int q, d;
    uint32_t mean[3];
    uint32_t square[3];
    uint32_t pair[2];
    uint32_t mu, sigma;
};

// (s - |t - s i|)+ summed over t = -r..r, and the sums of squares and of
// neighbour products: the interpolation weights times s.
constexpr AxisWeights axis_weights(int s, int w) {
    AxisWeights a{};
    const int r = (w - 1) / 2;
    a.q = r / s;
    a.d = r % s;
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

constexpr bool weights_valid(int s, int w) { return w > 1 && (w & 1) && s > 0 && w >= 2 * s; }

constexpr NiblackWeights make_weights(int s, int w, double k) {
    NiblackWeights n{};
    n.scale = s;
    n.window = w;
    n.k = k;
    const AxisWeights a = axis_weights(s, w);
    const uint32_t* m = a.mean;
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

// The class tables of one record: weight of a sample by its column and row
// classes (0 inner, 1 edge, 2 outer), of a neighbour pair by its pair class
// (0 full, 1 part) and the other axis' sample class, of a diagonal by both
// pair classes.
struct ClassTables {
    uint32_t mean[3][3];
    uint32_t square[3][3];
    uint32_t pair[2][3];
    uint32_t diag[2][2];
};

ClassTables class_tables(const NiblackWeights& n) {
    ClassTables t{};
    const uint32_t* m = n.mean_weights;
    const uint32_t mm[3][3] = {{m[0], m[1], m[3]}, {m[1], m[2], m[4]}, {m[3], m[4], m[5]}};
    const uint32_t* w = n.moment_weights;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t.mean[i][j] = mm[i][j];
    if (n.d == 0) {
        const uint32_t sq[3][3] = {{w[0], w[1], 0}, {w[1], w[2], 0}, {0, 0, 0}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) t.square[i][j] = sq[i][j];
        t.pair[0][0] = w[3];
        t.pair[0][1] = w[4];
        t.diag[0][0] = w[5];
    } else {
        const uint32_t sq[3][3] = {{w[0], w[1], w[3]}, {w[1], w[2], w[4]}, {w[3], w[4], w[5]}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) t.square[i][j] = sq[i][j];
        t.pair[0][0] = w[6];
        t.pair[0][1] = w[7];
        t.pair[0][2] = w[8];
        t.pair[1][0] = w[9];
        t.pair[1][1] = w[10];
        t.pair[1][2] = w[11];
        t.diag[0][0] = w[12];
        t.diag[0][1] = t.diag[1][0] = w[13];
        t.diag[1][1] = w[14];
    }
    return t;
}

// Window sums around (x, y) with the sample indices clamped into the image
// (the border replicated). sums[0] the weighted mean sum; sums[1..4] the
// squares, horizontal, vertical and diagonal products.
// Windows wider than 4095 pixels at scale 1 are read as 4095 wide.
constexpr int kMaxSpan = 2048;

void window_sums(const uint8_t* grey, int width, int height, const NiblackWeights& n, const ClassTables& t, int x,
                 int y, uint64_t sums[5]) {
    const int q = n.two_q / 2;
    int reach = n.d > 0 ? q + 1 : q;
    if (2 * reach + 1 > kMaxSpan) reach = (kMaxSpan - 1) / 2;
    const int span = 2 * reach + 1;
    int cls[kMaxSpan], pcls[kMaxSpan], col[kMaxSpan];
    const uint8_t* rows[kMaxSpan];
    for (int o = -reach; o <= reach; ++o) {
        const int a = std::abs(o);
        cls[o + reach] = a < q ? 0 : (a == q ? 1 : 2);
        const int b = std::abs(o + 1);
        pcls[o + reach] = (a <= q && b <= q) ? 0 : 1;
        int cx = x + o, cy = y + o;
        cx = cx < 0 ? 0 : (cx >= width ? width - 1 : cx);
        cy = cy < 0 ? 0 : (cy >= height ? height - 1 : cy);
        col[o + reach] = cx;
        rows[o + reach] = grey + static_cast<int64_t>(cy) * width;
    }
    uint64_t mean = 0, sq = 0, hp = 0, vp = 0, dg = 0;
    for (int j = 0; j < span; ++j) {
        const uint8_t* r = rows[j];
        const uint8_t* rn = j + 1 < span ? rows[j + 1] : nullptr;
        const int cj = cls[j];
        for (int i = 0; i < span; ++i) {
            const uint32_t p = r[col[i]];
            const int ci = cls[i];
            mean += static_cast<uint64_t>(t.mean[ci][cj]) * p;
            sq += static_cast<uint64_t>(t.square[ci][cj]) * p * p;
            if (i + 1 < span) hp += static_cast<uint64_t>(t.pair[pcls[i]][cj]) * p * r[col[i + 1]];
            if (rn) {
                vp += static_cast<uint64_t>(t.pair[pcls[j]][ci]) * p * rn[col[i]];
                if (i + 1 < span)
                    dg += static_cast<uint64_t>(t.diag[pcls[i]][pcls[j]]) *
                          (p * rn[col[i + 1]] + static_cast<uint32_t>(r[col[i + 1]]) * rn[col[i]]);
            }
        }
    }
    sums[0] = mean;
    sums[1] = sq;
    sums[2] = hp;
    sums[3] = vp;
    sums[4] = dg;
}

int threshold_of(double mean, double variance, double k) {
    if (variance >= 0) return static_cast<int32_t>(mean + k * std::sqrt(variance));
    return static_cast<int32_t>(mean);
}

// The fixed-weight forms: the weights are constants of the scale and window,
// the second moment an integer quotient.
template <int S, int W>
int32_t fixed_threshold(const uint8_t* grey, int width, int height, double k, int x, int y) {
    static constexpr NiblackWeights kWeights = make_weights(S, W, 0.0);
    static const ClassTables kTables = class_tables(kWeights);
    uint64_t s[5];
    window_sums(grey, width, height, kWeights, kTables, x, y, s);
    const int64_t m = static_cast<int64_t>(s[0] / kWeights.mean_divisor);
    const int64_t m2 = static_cast<int64_t>((s[1] + s[2] + s[3] + s[4]) / kWeights.moment_divisor);
    const int64_t var = m2 - m * m;
    if (var < 0) return static_cast<int32_t>(m);
    return static_cast<int32_t>(static_cast<double>(m) + k * std::sqrt(static_cast<double>(var)));
}

}  // namespace

int niblack_weights_prepare(NiblackWeights* weights) {
    const int s = weights->scale, w = weights->window;
    if (!weights_valid(s, w)) return 14;
    const double k = weights->k;
    *weights = make_weights(s, w, k);
    return 0;
}

int interp_niblack_threshold(const uint8_t* grey, int width, int height, NiblackWeights weights, int x, int y,
                             int32_t* threshold) {
    const ClassTables t = class_tables(weights);
    uint64_t s[5];
    window_sums(grey, width, height, weights, t, x, y, s);
    const uint64_t m = weights.mean_divisor ? s[0] / weights.mean_divisor : s[0];
    // The variance times the divisor, in integers: its sign is exact, so a
    // flat window gives exactly 0 and the threshold its mean.
    const int64_t div = weights.moment_divisor ? weights.moment_divisor : 1;
    const int64_t num = static_cast<int64_t>(s[1] + s[2] + s[3] + s[4]) - static_cast<int64_t>(m * m) * div;
    const long double var = static_cast<long double>(num) / div;
    *threshold = threshold_of(static_cast<double>(m), static_cast<double>(var), weights.k);
    return 0;
}

int interp_niblack_threshold_s3(const uint8_t* grey, int width, int height, NiblackWeights weights, int x, int y,
                                int32_t* threshold) {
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

int interp_niblack_threshold_at(const uint8_t* grey, int width, int height, NiblackWeights weights, int x, int y,
                                int32_t* threshold) {
    const int code = interp_niblack_fast_path(weights);
    if (code == 100) return interp_niblack_threshold_s6w13(grey, width, height, weights, x, y, threshold);
    if (code == 150) return interp_niblack_threshold_s3(grey, width, height, weights, x, y, threshold);
    return interp_niblack_threshold(grey, width, height, weights, x, y, threshold);
}
