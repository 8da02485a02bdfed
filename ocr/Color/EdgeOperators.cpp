#include "ocr/Color/EdgeOperators.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Dark-side selection with the ratio pairs 40/256 and 15/100: a component is
// kept only on the darker side of its edge (written as selects, so that the
// row loops vectorise).
inline int dark_side_256(int g, int h) {
    const int limit = g < 0 ? 40 * g : 224 * g;
    const int mag = g < 0 ? -g : g;
    return 256 * h <= limit ? mag : 0;
}
inline int dark_side_100(int g, int h) {
    const int limit = g < 0 ? 15 * g : 85 * g;
    const int mag = g < 0 ? -g : g;
    return 100 * h <= limit ? mag : 0;
}

struct Neighbours {
    int tl, t, tr, l, c, r, bl, b, br;
    int gx() const { return (tr + 2 * r + br) - (tl + 2 * l + bl); }
    int gy() const { return (bl + 2 * b + br) - (tl + 2 * t + tr); }
    int hx() const { return (t + 2 * c + b) - (tl + 2 * l + bl); }
    int hy() const { return (l + 2 * c + r) - (tl + 2 * t + tr); }
};

// A dark horizontal line one pixel thick (a hyphen or a bar of a page
// reduced 2:1): its two edges cancel in the vertical difference on the line
// (Gy = 0) and neither bright side is kept, so the selection alone leaves no
// edge along it and the line never reaches the text image. Where the
// selected vertical component is 0 and the centre row is darker than both
// the row above and the row below, the smaller of the two half differences
// stands for it. Steps, thicker strokes and bright sides keep their values.
inline int thin_dark_row(int selected, int above, int below) {
    if (selected || above >= 0 || below >= 0) return selected;
    return above > below ? -above : -below;
}

// The same cancellation on a dark vertical line one pixel wide (the stems of
// a mincho face's "1", "計" or "口" on a page reduced 2:1): Gx = 0 on the
// line, no edge along it, and the stem is missing from the text image. Where
// the selected horizontal component is 0, the centre pixel is darker than
// both pixels beside it and neither the row above nor the row below is
// darker beside the centre column than on it, the smaller of the two half
// differences stands for it. The stem keeps its edges up to the bars it
// meets and to its ends; where diagonal strokes one pixel wide fork from it
// (the row above or below darker beside it) it is left as the selection
// gives it: taken there as well, the zeros of a gothic face at 12 points (a
// slashed zero) were no longer read.
inline int thin_dark_column(int selected, const Neighbours& n) {
    if (selected || !(n.c < n.l && n.c < n.r && n.t <= n.tl && n.t <= n.tr && n.b <= n.bl && n.b <= n.br)) return selected;
    const int left = n.hx(), right = (n.t + 2 * n.c + n.b) - (n.tr + 2 * n.r + n.br);
    return left > right ? -left : -right;
}

struct DarkSideSum {
    static uint8_t value(const Neighbours& n) {
        const int x = thin_dark_column(dark_side_256(n.gx(), n.hx()), n);
        const int y = thin_dark_row(dark_side_256(n.gy(), n.hy()), n.hy(), (n.l + 2 * n.c + n.r) - (n.bl + 2 * n.b + n.br));
        const int v = ((x + y) * 3) >> 1;
        return static_cast<uint8_t>(v > 255 ? 255 : v);
    }
};
struct AbsSum {
    static uint8_t value(const Neighbours& n) {
        const int v = ((std::abs(n.gx()) + std::abs(n.gy())) * 3) >> 1;
        return static_cast<uint8_t>(v > 255 ? 255 : v);
    }
};
struct DarkSideNorm {
    static uint8_t value(const Neighbours& n) {
        const int a = dark_side_100(n.gx(), n.hx()), b = dark_side_100(n.gy(), n.hy());
        const int v = a * a + b * b;
        // Single precision is exact here: below 65025 no root lies within
        // its rounding of an integer.
        return static_cast<uint8_t>(v >= 65025 ? 255 : static_cast<int>(std::sqrt(static_cast<float>(v))));
    }
};
// integer_sqrt of every value below 65536, made when the library loads.
extern const uint8_t* const kNormTable;

struct Norm {
    static uint8_t value(const Neighbours& n) {
        const int gx = n.gx(), gy = n.gy();
        const int v = gx * gx + gy * gy;
        return v < 65536 ? kNormTable[v] : 255;
    }
};
struct AxisDifference {
    static uint8_t value(const Neighbours& n) {
        const int ax = std::abs(n.gx()), ay = std::abs(n.gy());
        const double v = 8.0 * (std::max(ax, ay) - std::min(ax, ay));
        return static_cast<uint8_t>(v >= 255 ? 255 : static_cast<int>(v));
    }
};

// Pixels from..to - 1 of an interior row of an operator.
template <class Op>
inline void edge_span(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* out, int from, int to) {
    for (int x = from; x < to; ++x) {
        const Neighbours n{up[x - 1], up[x], up[x + 1], mid[x - 1], mid[x], mid[x + 1], down[x - 1], down[x], down[x + 1]};
        out[x] = Op::value(n);
    }
}

// One interior row of an operator. Eight pixels whose neighbours are all
// white (the paper of most of a page) take the operator's value of a white
// neighbourhood without being worked out one by one.
template <class Op>
inline void edge_row(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* out, int width) {
    const uint8_t paper = Op::value(Neighbours{255, 255, 255, 255, 255, 255, 255, 255, 255});
    const auto word = [](const uint8_t* p) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    };
    // Pixels x..x + 7 read bytes x - 1..x + 8 of the three rows.
    const auto white = [&](int x) {
        return (word(up + x - 1) & word(up + x + 1) & word(mid + x - 1) & word(mid + x + 1) & word(down + x - 1) &
                word(down + x + 1)) == ~uint64_t{0};
    };
    const int end = width - 1;
    int x = 1;
    while (x < end) {
        const int blank = x;
        while (x + 8 <= end && white(x)) x += 8;
        if (x > blank) std::memset(out + blank, paper, static_cast<size_t>(x - blank));
        const int ink = x;
        while (x < end && !(x + 8 <= end && white(x))) x = std::min(x + 8, end);
        edge_span<Op>(up, mid, down, out, ink, x);
    }
}

template <class Op>
void edge_rows(const uint8_t* grey, int width, int height, uint8_t* edge, int index, int count) {
    if (width < 3 || height < 3 || count < 1) return;
    for (int i = 1; i + 1 < height; ++i) {
        if ((index + i) % count != 0) continue;
        const uint8_t* mid = grey + static_cast<int64_t>(i) * width;
        edge_row<Op>(mid - width, mid, mid + width, edge + static_cast<int64_t>(i) * width, width);
    }
}

template <class Op>
int edge_image(const uint8_t* grey, int width, int height, uint8_t** edge, int* word) {
    if (word) *word = 0;
    *edge = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(width) * height > 0 ? static_cast<size_t>(width) * height : 1, 1));
    if (!*edge) return 1;
    edge_rows<Op>(grey, width, height, *edge, 0, 1);
    return 0;
}

// Median of five by a sorting network (branch-free min and max).
inline uint8_t median5(int a, int b, int c, int d, int e) {
    auto cx = [](int& p, int& q) {
        const int lo = std::min(p, q), hi = std::max(p, q);
        p = lo;
        q = hi;
    };
    cx(a, b);
    cx(d, e);
    cx(c, e);
    cx(c, d);
    cx(a, d);
    cx(a, c);
    cx(b, e);
    cx(b, d);
    cx(b, c);
    return static_cast<uint8_t>(c);
}

// Rounded square roots of 256 i (the second table of integer_sqrt); the row
// 46 is the table's own value.
struct SqrtTables {
    uint8_t low[256];
    uint8_t high[256];
    SqrtTables() {
        for (int v = 0; v < 256; ++v) {
            low[v] = static_cast<uint8_t>(std::sqrt(static_cast<double>(v)));
            const int r = static_cast<int>(std::lround(std::sqrt(256.0 * v)));
            high[v] = static_cast<uint8_t>(r > 255 ? 255 : r);
        }
        high[46] = 108;
    }
};
const SqrtTables& sqrt_tables() {
    static const SqrtTables t;
    return t;
}

double elapsed_ms(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

namespace {
uint8_t g_norm_table[65536];
const uint8_t* make_norm_table() {
    for (int v = 0; v < 65536; ++v) g_norm_table[v] = static_cast<uint8_t>(integer_sqrt(v));
    return g_norm_table;
}
const uint8_t* const kNormTable = make_norm_table();
}  // namespace

int integer_sqrt(int v) {
    if (v < 0) return 0;
    if (v < 256) return sqrt_tables().low[v];
    if (v < 1024) {
        int r = 16;
        while ((r + 1) * (r + 1) <= v) ++r;
        return r;
    }
    if (v <= 65024) return sqrt_tables().high[(v + 128) >> 8];
    return 255;
}

int sobel_dark_side_sum(const uint8_t* g, int w, int h, uint8_t** e, int* word) { return edge_image<DarkSideSum>(g, w, h, e, word); }
int sobel_abs_sum(const uint8_t* g, int w, int h, uint8_t** e, int* word) { return edge_image<AbsSum>(g, w, h, e, word); }
int sobel_dark_side_norm(const uint8_t* g, int w, int h, uint8_t** e, int* word) { return edge_image<DarkSideNorm>(g, w, h, e, word); }
int sobel_norm(const uint8_t* g, int w, int h, uint8_t** e, int* word) { return edge_image<Norm>(g, w, h, e, word); }
int sobel_axis_difference(const uint8_t* g, int w, int h, uint8_t** e, int* word) { return edge_image<AxisDifference>(g, w, h, e, word); }

int sobel_dark_side_sum_rows(const uint8_t* g, int w, int h, uint8_t* e, int i, int n) { edge_rows<DarkSideSum>(g, w, h, e, i, n); return 0; }
int sobel_abs_sum_rows(const uint8_t* g, int w, int h, uint8_t* e, int i, int n) { edge_rows<AbsSum>(g, w, h, e, i, n); return 0; }
int sobel_dark_side_norm_rows(const uint8_t* g, int w, int h, uint8_t* e, int i, int n) { edge_rows<DarkSideNorm>(g, w, h, e, i, n); return 0; }
int sobel_norm_rows(const uint8_t* g, int w, int h, uint8_t* e, int i, int n) { edge_rows<Norm>(g, w, h, e, i, n); return 0; }

EdgeOperator edge_operator_for_flags(uint32_t flags) {
    const bool f4 = flags & 0x04, f8 = flags & 0x08;
    if (f4 && f8) return sobel_norm;
    if (f4) return sobel_dark_side_norm;
    if (f8) return sobel_abs_sum;
    return sobel_dark_side_sum;
}

EdgeRowsOperator edge_rows_operator_for_flags(uint32_t flags) {
    const bool f4 = flags & 0x04, f8 = flags & 0x08;
    if (f4 && f8) return sobel_norm_rows;
    if (f4) return sobel_dark_side_norm_rows;
    if (f8) return sobel_abs_sum_rows;
    return sobel_dark_side_sum_rows;
}

int sobel_abs_and_dark_side(const uint8_t* grey, int width, int height, uint8_t** a, uint8_t** b) {
    const size_t n = static_cast<size_t>(width) * height > 0 ? static_cast<size_t>(width) * height : 1;
    *a = static_cast<uint8_t*>(OCR_CALLOC(n, 1));
    if (!*a) return 1;
    *b = static_cast<uint8_t*>(OCR_CALLOC(n, 1));
    if (!*b) {
        OCR_FREE(*a);
        *a = nullptr;
        return 1;
    }
    if (width < 3 || height < 3) return 0;
    for (int y = 1; y + 1 < height; ++y) {
        const uint8_t* up = grey + static_cast<int64_t>(y - 1) * width;
        const uint8_t* mid = up + width;
        const uint8_t* down = mid + width;
        for (int x = 1; x + 1 < width; ++x) {
            const Neighbours nb{up[x - 1], up[x], up[x + 1], mid[x - 1], mid[x], mid[x + 1], down[x - 1], down[x], down[x + 1]};
            const double va = 1.5 * (std::abs(nb.gx()) + std::abs(nb.gy()));
            const double vb = 1.5 * (dark_side_100(nb.gx(), nb.hx()) + dark_side_100(nb.gy(), nb.hy()));
            (*a)[static_cast<int64_t>(y) * width + x] = static_cast<uint8_t>(va >= 255 ? 255 : static_cast<int>(va));
            (*b)[static_cast<int64_t>(y) * width + x] = static_cast<uint8_t>(vb >= 255 ? 255 : static_cast<int>(vb));
        }
    }
    return 0;
}

void median_cross5_rows(const uint8_t* grey, int width, int height, uint8_t* out, int index, int count) {
    if (width <= 0 || height <= 0 || count < 1) return;
    if (index == 0) {
        std::memcpy(out, grey, width);
        std::memcpy(out + static_cast<int64_t>(height - 1) * width, grey + static_cast<int64_t>(height - 1) * width, width);
        for (int y = 0; y < height; ++y) {
            out[static_cast<int64_t>(y) * width] = grey[static_cast<int64_t>(y) * width];
            out[static_cast<int64_t>(y) * width + width - 1] = grey[static_cast<int64_t>(y) * width + width - 1];
        }
    }
    for (int y = 1; y + 1 < height; ++y) {
        if ((index + y) % count != 0) continue;
        const uint8_t* mid = grey + static_cast<int64_t>(y) * width;
        const uint8_t* up = mid - width;
        const uint8_t* down = mid + width;
        uint8_t* o = out + static_cast<int64_t>(y) * width;
        for (int x = 1; x + 1 < width; ++x) o[x] = median5(up[x], mid[x - 1], mid[x], mid[x + 1], down[x]);
    }
}

int median_cross5(const uint8_t* grey, int width, int height, uint8_t** out) {
    const size_t n = static_cast<size_t>(width) * height > 0 ? static_cast<size_t>(width) * height : 1;
    *out = static_cast<uint8_t*>(OCR_CALLOC(n, 1));
    if (!*out) return 1;
    median_cross5_rows(grey, width, height, *out, 0, 1);
    return 0;
}

int otsu_from_histogram(const uint32_t* hist, int64_t counted, double* p_out) {
    if (counted <= 0) return 0;
    double p[256];
    double mu_total = 0;
    for (int i = 0; i < 256; ++i) {
        p[i] = static_cast<float>(hist[i]) / static_cast<float>(counted);
        mu_total += i * p[i];
    }
    int best_t = 0;
    double omega = 0, mu = 0, best = 0;
    for (int t = 0; t < 256; ++t) {
        omega += p[t];
        mu += t * p[t];
        const double denom = omega * (1.0 - omega);
        double var = 0;
        if (denom >= 0.00001) {
            const double diff = mu_total * omega - mu;
            var = diff * diff / denom;
        }
        if (var > best) {
            best = var;
            best_t = t;
        }
    }
    if (p_out) std::memcpy(p_out, p, sizeof p);
    return best_t;
}

int otsu_threshold_image(const uint8_t* image, int width, int height, int* histogram_time, int* otsu_time) {
    const auto start = std::chrono::steady_clock::now();
    uint32_t hist[256] = {};
    const int64_t total = static_cast<int64_t>(width) * height;
    int64_t counted = 0;
    if (total <= 100000) {
        for (int64_t i = 0; i < total; ++i) ++hist[image[i]];
        counted = total;
    } else {
        for (int64_t i = 0; i < total; i += 250) ++hist[image[i]];
        counted = (total + 249) / 250;
    }
    const double hist_ms = elapsed_ms(start);
    const auto search = std::chrono::steady_clock::now();
    const int best_t = otsu_from_histogram(hist, counted, nullptr);
    if (histogram_time && otsu_time) {
        *histogram_time = static_cast<int>(hist_ms * 1000);
        *otsu_time = static_cast<int>(elapsed_ms(search) * 1000);
    }
    return best_t;
}

int binarize_at_least(const uint8_t* image, int width, int height, int t, uint8_t** mask) {
    const int row_bytes = (width + 7) / 8;
    const size_t n = static_cast<size_t>(row_bytes) * height > 0 ? static_cast<size_t>(row_bytes) * height : 1;
    *mask = static_cast<uint8_t*>(OCR_CALLOC(n, 1));
    if (!*mask) return 1;
    if (t <= 0) t = 0;
    const int full = width / 8;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = image + static_cast<int64_t>(y) * width;
        uint8_t* dst = *mask + static_cast<int64_t>(y) * row_bytes;
        for (int b = 0; b < full; ++b) {
            const uint8_t* s = src + 8 * b;
            dst[b] = static_cast<uint8_t>((s[0] >= t) << 7 | (s[1] >= t) << 6 | (s[2] >= t) << 5 | (s[3] >= t) << 4 |
                                          (s[4] >= t) << 3 | (s[5] >= t) << 2 | (s[6] >= t) << 1 | (s[7] >= t));
        }
        for (int x = full * 8; x < width; ++x)
            if (src[x] >= t) dst[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
    return 0;
}
