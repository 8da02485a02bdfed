/*
 * Turns a colour or palette bitmap into a 1-bit text image, magnified 1 to 3 times.
 * colour_text_image splits the bitmap into a lightness plane and two colour difference planes,
 * finds text regions from stroke edges (on reduced planes if asked), cleans and merges the region
 * boxes, and scales them back to page size. binarize_regions_to_text_colour then draws the regions
 * one by one through binarize_one_colour, which picks the plane that separates ink and paper best
 * and then a local or a fixed threshold. The text buffer is cleared first because the magnifying
 * routes only set pixels. Failures carry kConversion in the high bits.
 */
#include "ocr/Color/ColourTextImage.h"

#include "ocr/Color/ComponentClean.h"
#include "ocr/Color/EdgeOperators.h"
#include "ocr/Color/FigureContours.h"
#include "ocr/Color/GrayConvert.h"
#include "ocr/Color/RegionBinarize.h"
#include "ocr/Color/StrokeEdge.h"
#include "ocr/Color/TextImage.h"
#include "ocr/Color/TextImageSteps.h"
#include "ocr/Lineexe/Nest2d.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "platform/base/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Combined with the step's own code, so that running out of memory comes back as 0x60001.
constexpr uint32_t kConversion = 0x60000;
constexpr double kShift = 0.15;

// Integral images of a plane over a window [wx0, wx1] x [wy0, wy1]: sums of
// values and of squares, one extra leading row and column of zeros.
struct Integral {
    // 64 bits are needed: the squares of a white 300 x 300 window already add up to 5852250000.
    int64_t* sum = nullptr;
    int64_t* sq = nullptr;
    int wx0 = 0, wy0 = 0, w = 0, h = 0;
    ~Integral() {
        OCR_FREE(sum);
        OCR_FREE(sq);
    }
    // To be called once per object, as it overwrites both pointers. After a false return the
    // destructor frees whichever table was allocated.
    bool make(const uint8_t* plane, int width, int x0, int y0, int x1, int y1) {
        wx0 = x0;
        wy0 = y0;
        w = x1 - x0 + 1;
        h = y1 - y0 + 1;
        const size_t n = static_cast<size_t>(w + 1) * (h + 1);
        sum = static_cast<int64_t*>(OCR_CALLOC(n, sizeof(int64_t)));
        sq = static_cast<int64_t*>(OCR_CALLOC(n, sizeof(int64_t)));
        if (!sum || !sq) return false;
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = plane + static_cast<int64_t>(y + y0) * width + x0;
            int64_t rs = 0, rq = 0;
            // Table row y + 1 is built from row y plus the running sum of the current line. Row 0
            // and column 0 are never written and rely on the zeroed allocation.
            int64_t* s_up = sum + static_cast<size_t>(y) * (w + 1);
            int64_t* q_up = sq + static_cast<size_t>(y) * (w + 1);
            int64_t* s = s_up + (w + 1);
            int64_t* q = q_up + (w + 1);
            for (int x = 0; x < w; ++x) {
                const int v = row[x];
                rs += v;
                rq += v * v;
                s[x + 1] = s_up[x + 1] + rs;
                q[x + 1] = q_up[x + 1] + rq;
            }
        }
        return true;
    }
    // Sums over the inclusive page box (inside the window).
    void box(int x0, int y0, int x1, int y1, int64_t* s, int64_t* q) const {
        // The right and lower ends are moved one past the box, as the tables have a leading zero
        // row and column. In a window starting at x = 10, the box columns 12 to 14 become a = 2
        // and c = 5.
        const int a = x0 - wx0, b = y0 - wy0, c = x1 - wx0 + 1, d = y1 - wy0 + 1;
        const size_t r0 = static_cast<size_t>(b) * (w + 1), r1 = static_cast<size_t>(d) * (w + 1);
        *s = sum[r1 + c] - sum[r1 + a] - sum[r0 + c] + sum[r0 + a];
        *q = sq[r1 + c] - sq[r1 + a] - sq[r0 + c] + sq[r0 + a];
    }
};

// A flat window or k = 0 gives the mean itself; the negated test also catches a variance that
// rounding made slightly negative. With mean 120, variance 400 and k = -0.2 the result is 116, or
// 124 when the sign is turned for inverse text.
int niblack_threshold(double mean, double var, double k, bool use_k_sign_inverse, bool inverse) {
    if (k == 0 || !(var > 0)) return static_cast<int>(mean);
    const double sd = std::sqrt(var);
    if (use_k_sign_inverse && inverse) return static_cast<int>(mean - k * sd);
    return static_cast<int>(mean + k * sd);
}

// Edge assistance of the document flows: the vertical-edge image of each
// plane with its Otsu threshold, and the page mark map of the cells marked
// on an edge.
struct EdgeAssist {
    // The edge images and thresholds are indexed by plane like the planes themselves. The mark map
    // has one byte per page sample, set at the upper left sample of a marked cell.
    uint8_t* edge[3] = {nullptr, nullptr, nullptr};
    int threshold[3] = {0, 0, 0};
    uint8_t* marks = nullptr;
    ~EdgeAssist() {
        for (uint8_t* e : edge) OCR_FREE(e);
        OCR_FREE(marks);
    }
};

// The thresholds of the plane chosen for a region.
struct PlaneChoice {
    int plane = 0;
    int t = 0, tu = 0, tl = 0;
    int tu60 = 0, tl60 = 0;
    // The default of 1 stands when the extended thresholds were not computed, and it keeps the
    // edge assistance off for the region.
    float separability = 1;
};

// The plane of the three that separates the box best: a colour plane when
// its between-class variance exceeds that of Y (C2 only when above C1).
PlaneChoice choose_plane(const uint8_t* const planes[3], int width, int height, const LabelRect& r, double k_shift,
                         bool extended) {
    PlaneChoice c[3];
    float var[3];
    for (int p = 0; p < 3; ++p) {
        c[p].plane = p;
        if (extended)
            otsu_region_thresholds_ext(planes[p], width, height, r.x1, r.y1, r.x2, r.y2, k_shift, 0.6f, &c[p].t,
                                       &c[p].tu, &c[p].tl, &c[p].tu60, &c[p].tl60, &var[p], &c[p].separability);
        else
            c[p].t = otsu_region_thresholds_colour(planes[p], width, height, r.x1, r.y1, r.x2, r.y2, k_shift, &c[p].tu,
                                                   &c[p].tl, &var[p]);
    }
    int chosen = 0;
    // Palette bitmaps have constant colour planes with variance 0, so plane 0 stays chosen for
    // them. Variances of 100, 150 and 150 choose plane 1, because plane 2 must be strictly higher.
    if (var[1] > var[0] || var[2] > var[0]) chosen = var[1] < var[2] ? 2 : 1;
    return c[chosen];
}

// Draws one region. It marks the cells between samples that may hold ink, estimates the stroke
// width from a plain threshold, and from that width chooses local thresholds per pixel (scale 1),
// local thresholds interpolated between samples (scales 2 and 3), or the fixed threshold t. The
// region must lie inside the planes, and its bounds are inclusive.
int binarize_one_colour(const uint8_t* const planes[3], int width, int height, double k_shift, int s,
                        const LabelRect& r, double window_factor, double niblack_k, bool force_normal,
                        const TextImageTarget& out, EdgeAssist* assist) {
    // The weight table below has four steps each way, enough for offsets 0 to 3 only.
    if (s < 1 || s > 3) return 8;
    const PlaneChoice choice = choose_plane(planes, width, height, r, k_shift, assist != nullptr);
    const int t = choice.t, tu = choice.tu, tl = choice.tl;
    const uint8_t* plane = planes[choice.plane];
    // On a weakly separated region, cells on a vertical edge are tested
    // against the thresholds moved further toward the class means.
    const uint8_t* edge = assist && choice.separability < 0.85f ? assist->edge[choice.plane] : nullptr;
    const int edge_t = assist ? assist->threshold[choice.plane] : 0;
    const int x0 = r.x1, y0 = r.y1, x1 = r.x2, y1 = r.y2;
    const int wc = x1 - x0 + 1, hc = y1 - y0 + 1;
    const size_t cells = static_cast<size_t>(wc) * hc;
    auto px = [&](int x, int y) { return static_cast<int>(plane[static_cast<int64_t>(y) * width + x]); };
    const bool inverse = !force_normal && text_image_border_inverse(plane, width, x0, y0, x1, y1, t);
    // a holds the plain ink map used for the stroke width, b the cell mask that limits where ink
    // may be drawn.
    uint8_t* a = static_cast<uint8_t*>(OCR_CALLOC(cells, 1));
    uint8_t* b = static_cast<uint8_t*>(OCR_CALLOC(cells, 1));
    if (!a || !b) {
        OCR_FREE(a);
        OCR_FREE(b);
        return 1;
    }
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* row = plane + static_cast<int64_t>(y) * width;
        // Row pointers are shifted by -x0 so that page coordinates index them; only x0 to x1 may
        // be used.
        uint8_t* ar = a + static_cast<size_t>(y - y0) * wc - x0;
        for (int x = x0; x <= x1; ++x) ar[x] = inverse ? row[x] > t : row[x] <= t;
    }
    // Cell mask: 1 for a marked cell, 2 for a pixel that is only a corner of one.
    for (int y = y0; y < y1; ++y) {
        const uint8_t* r0 = plane + static_cast<int64_t>(y) * width;
        const uint8_t* r1 = r0 + width;
        uint8_t* b0 = b + static_cast<size_t>(y - y0) * wc - x0;
        uint8_t* b1 = b0 + wc;
        const uint8_t* er = edge ? edge + static_cast<int64_t>(y) * width : nullptr;
        // A cell lies between four samples, so the last row and column start none: a region of 5 x
        // 4 samples has 4 x 3 cells.
        for (int x = x0; x < x1; ++x) {
            const bool on_edge = er && er[x] > edge_t;
            const int up = on_edge ? choice.tu60 : tu, low = on_edge ? choice.tl60 : tl;
            // One corner on the ink side of the wider threshold is enough to mark the cell.
            const bool near = inverse ? (r0[x] > low || r0[x + 1] > low || r1[x] > low || r1[x + 1] > low)
                                      : (r0[x] <= up || r0[x + 1] <= up || r1[x] <= up || r1[x + 1] <= up);
            if (!near) continue;
            if (on_edge) assist->marks[static_cast<int64_t>(y) * width + x] = 1;
            b0[x] = 1;
            // A 1 is never lowered to 2, whatever the order of neighbouring cells, while a later
            // marked cell raises a 2 to 1 at its own corner.
            if (b0[x + 1] != 1) b0[x + 1] = 2;
            if (b1[x] != 1) b1[x] = 2;
            if (b1[x + 1] != 1) b1[x + 1] = 2;
        }
    }
    // The shorter side of the region in output pixels.
    const int m = std::min(s * wc, s * hc);
    int no_runs = 0, error = 0;
    const float sw = estimate_stroke_width(a, wc, hc, &no_runs, &error);
    OCR_FREE(a);
    // A region without runs has no strokes to draw and is a success; only an error becomes code 1.
    if (error || no_runs) {
        OCR_FREE(b);
        return error ? 1 : 0;
    }
    const int w = niblack_window_for(s, sw, window_factor);
    int rc = 0;
    // At scale 1 samples and output pixels coincide, so each masked pixel is compared directly
    // with the threshold of its own window.
    if (region_uses_niblack(w, m) && s == 1) {
        const int half = w / 2;
        // The tables cover the region plus half a window on each side, cut at the page border, so
        // every window asked for below lies inside them.
        const int ix0 = std::max(0, x0 - half), iy0 = std::max(0, y0 - half);
        const int ix1 = std::min(width - 1, x1 + half), iy1 = std::min(height - 1, y1 + half);
        Integral in;
        if (!in.make(plane, width, ix0, iy0, ix1, iy1)) {
            OCR_FREE(b);
            return 1;
        }
        for (int y = y0; y <= y1; ++y) {
            const uint8_t* br = b + static_cast<size_t>(y - y0) * wc - x0;
            for (int x = x0; x <= x1; ++x) {
                if (!br[x]) {
                    // This route writes each pixel of the box, ink or paper, so where boxes
                    // overlap the later region decides.
                    out.clear(x, y);
                    continue;
                }
                const int ax = std::max(0, x - half), ay = std::max(0, y - half);
                const int bx = std::min(width - 1, x + half), by = std::min(height - 1, y + half);
                int64_t sum, sq;
                in.box(ax, ay, bx, by, &sum, &sq);
                // The count follows the clipped window: at x = 0 with half = 7 only 8 columns are
                // averaged.
                const double n = static_cast<double>(bx - ax + 1) * (by - ay + 1);
                const double mean = sum / n, var = sq / n - mean * mean;
                const int th = niblack_threshold(mean, var, niblack_k, true, inverse);
                const int v = px(x, y);
                if (inverse ? v >= th : v < th)
                    out.set(x, y);
                else
                    out.clear(x, y);
            }
        }
    } else if (region_uses_niblack(w, m)) {
        // A departure from the window as the stroke width gives it: where a
        // magnified region's strokes are over 2.7 samples thick and at least
        // 1/7 of its height (a bold face at 10-12 points: DejaVu Serif Bold,
        // DejaVu Sans Bold), its statistics are taken over 2.5 stroke widths.
        // A window no wider than the stroke sees a thick stroke's edge as
        // half ink and its corner as mostly paper, so the pixels interpolated
        // between ink and paper samples turned ink at the corners and stayed
        // paper along the edge: a hyphen grew a spur at each corner (read
        // "±" and dropped), a 9's crotch opened and its bowl read "8", a 3 or
        // a 6 read "8", and the values came back short or wrong while the
        // trees, reading the page itself, read them all. Thinner strokes keep their window: a
        // mincho face's lines measure up to about 2.6 samples (IPA Mincho at
        // 10-12 points), and at 2.3 and above the wider window joined a
        // mincho comma's tail one sample wide to its head. So do strokes
        // thin for their letters' height (below 1/7 of the region's): a
        // regular face's large title measures 2.8-3.5 samples over 25 rows
        // (Roboto Condensed's "PURCHASE ORDER"), and with the wider window
        // there the order form's order number was not found.
        const bool thick = sw > 2.7f && 7 * sw >= static_cast<float>(hc);
        const int wn = thick ? niblack_window_for(s, sw * 2.5f, window_factor) : w;
        // The window wn is in output pixels, while the statistics come from page samples. n is the
        // largest odd number of whole samples inside it: s = 2 and wn = 15 give q = 3 and n = 7,
        // which covers 14 pixels, so the window is not exact.
        const int q = ((wn / s) - 1) / 2, n = 2 * q + 1;
        const bool exact = wn == n * s;
        // The weight, in 1/1024, of the ring of 4(n + 1) samples around the whole ones, which
        // stands for the uncovered rest of the window. For s = 2 and wn = 15 it is (225 - 196) *
        // 1024 / 128 = 232.
        const int64_t ring = (static_cast<int64_t>(wn) * wn - static_cast<int64_t>(s) * s * n * n) * 1024 /
                             (4 * static_cast<int64_t>(n + 1) * s * s);
        // The window area in samples, times 1024: 225 / 4 = 56.25 samples give 57600. It equals
        // the 49 whole samples plus 32 ring samples at 232 / 1024.
        const double divisor = static_cast<double>(static_cast<int64_t>(wn) * wn * 1024 / (s * s));
        // One sample more than q on each side, because the ring is read from the same tables.
        const int ix0 = std::max(0, x0 - q - 1), iy0 = std::max(0, y0 - q - 1);
        const int ix1 = std::min(width - 1, x1 + q + 1), iy1 = std::min(height - 1, y1 + q + 1);
        Integral in;
        int16_t* d = static_cast<int16_t*>(OCR_CALLOC(cells, sizeof(int16_t)));
        if (!d || !in.make(plane, width, ix0, iy0, ix1, iy1)) {
            OCR_FREE(d);
            OCR_FREE(b);
            return 1;
        }
        const int reach = exact ? q : q + 1;
        for (int y = y0; y <= y1; ++y) {
            const uint8_t* br = b + static_cast<size_t>(y - y0) * wc - x0;
            int16_t* dr = d + static_cast<size_t>(y - y0) * wc - x0;
            for (int x = x0; x <= x1; ++x) {
                if (!br[x]) continue;
                double mean, var;
                int64_t sum, sq;
                // Where the window would leave the page, the ring is dropped and the clipped whole
                // samples are averaged by their true count.
                if (x - reach < 0 || y - reach < 0 || x + reach >= width || y + reach >= height) {
                    const int ax = std::max(0, x - q), ay = std::max(0, y - q);
                    const int bx = std::min(width - 1, x + q), by = std::min(height - 1, y + q);
                    in.box(ax, ay, bx, by, &sum, &sq);
                    const double cnt = static_cast<double>(bx - ax + 1) * (by - ay + 1);
                    mean = sum / cnt;
                    var = sq / cnt - mean * mean;
                } else {
                    in.box(x - q, y - q, x + q, y + q, &sum, &sq);
                    if (!exact) {
                        int64_t s2, q2;
                        in.box(x - q - 1, y - q - 1, x + q + 1, y + q + 1, &s2, &q2);
                        // The outer box less the inner one is the ring; its weighted part is added
                        // to the sums of the whole samples.
                        sum += ((s2 - sum) * ring) >> 10;
                        sq += ((q2 - sq) * ring) >> 10;
                    }
                    mean = sum * 1024.0 / divisor;
                    var = sq * 1024.0 / divisor - mean * mean;
                }
                // Unlike at scale 1, the sign of k is not turned for inverse text here.
                int th = niblack_threshold(mean, var, niblack_k, false, inverse);
                // With the threshold held in 0 to 255, the difference stored below stays within
                // -255 to 255 and fits 16 bits.
                th = std::clamp(th, 0, 255);
                // The signed distance to the local threshold is what gets interpolated, so the ink
                // border falls where it crosses zero, between the samples.
                dr[x] = static_cast<int16_t>(px(x, y) - th);
            }
        }
        // Interpolation weights in 1/256, each truncated on its own.
        int wt[4][4][4];
        const int s2 = s * s;
        for (int j = 0; j <= s; ++j)
            for (int i = 0; i <= s; ++i) {
                // The order of the corners is upper left, upper right, lower left, lower right.
                // Truncation can leave the sum under 256: at s = 3, i = j = 1 the weights are 113,
                // 56, 56 and 28, together 253.
                wt[j][i][0] = 256 * (s - i) * (s - j) / s2;
                wt[j][i][1] = 256 * i * (s - j) / s2;
                wt[j][i][2] = 256 * (s - i) * j / s2;
                wt[j][i][3] = 256 * i * j / s2;
            }
        for (int y = y0; y < y1; ++y) {
            const uint8_t* br = b + static_cast<size_t>(y - y0) * wc - x0;
            const int16_t* d0 = d + static_cast<size_t>(y - y0) * wc - x0;
            const int16_t* d1 = d0 + wc;
            for (int x = x0; x < x1; ++x) {
                // Only marked cells are drawn. Their four corners all have a nonzero mask, so the
                // differences read here were computed above.
                if (br[x] != 1) continue;
                const int c00 = d0[x], c10 = d0[x + 1], c01 = d1[x], c11 = d1[x + 1];
                // Both ends are included, so neighbouring cells share their border pixels. Since
                // pixels are only set, a border pixel is ink when either cell finds it so.
                for (int j = 0; j <= s; ++j)
                    for (int i = 0; i <= s; ++i) {
                        const int* k = wt[j][i];
                        const int v = k[0] * c00 + k[1] * c10 + k[2] * c01 + k[3] * c11;
                        // A value of exactly 0 counts as ink for dark text and as paper for
                        // inverse text.
                        if (inverse ? v > 0 : v < 1) out.set(s * x + i, s * y + j);
                    }
            }
        }
        OCR_FREE(d);
    } else {
        // Where the window rule rejects local statistics, the cells are drawn against the single
        // threshold t.
        text_image_draw_threshold_cells(out, plane, width, x0, y0, x1, y1, s, t, inverse);
    }
    OCR_FREE(b);
    return rc;
}

// The planes the conversion holds beside its regions; freed on every return.
struct ColourPlanes {
    uint8_t* plane[3] = {nullptr, nullptr, nullptr};
    uint8_t* reduced[3] = {nullptr, nullptr, nullptr};
    ~ColourPlanes() {
        for (int p = 0; p < 3; ++p) {
            OCR_FREE(plane[p]);
            OCR_FREE(reduced[p]);
        }
    }
};

// The colour cleaning step over the (reduced) planes the edges came from.
struct ColourClean {
    // These must be the planes whose size the region mask has, reduced or not, because mask and
    // planes are read together.
    const uint8_t* const* planes;
    int width, height;
    // The signature is the callback form that the shared line steps expect; context is the
    // ColourClean object itself. On success the regions take over the new mask and boxes.
    static int run(void* context, TextImageRegions& regions, int size, int contrast) {
        const auto* c = static_cast<const ColourClean*>(context);
        uint8_t* m = nullptr;
        LabelRect* r = nullptr;
        uint16_t n = 0;
        if (int rc = remove_small_labels_colour(c->planes[0], c->planes[1], c->planes[2], regions.mask, c->width,
                                                c->height, regions.rects, regions.count, size, contrast, &m, &r, &n))
            return rc;
        regions.replace_mask(m);
        regions.replace_rects(r);
        regions.count = n;
        return 0;
    }
};

}  // namespace

// Otsu's threshold of a box: the grey value whose split has the highest between-class variance.
// With half the pixels at 50 and half at 200 the variance is 5625 and the result is 50, since
// later equal splits do not replace the first.
int otsu_region_thresholds_colour(const uint8_t* plane, int width, int, int x0, int y0, int x1, int y1,
                                  double k_shift, int* upper, int* lower, float* variance) {
    uint32_t hist[256];
    text_image_box_histogram(plane, width, x0, y0, x1, y1, hist);
    const int64_t n = static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1);
    *variance = 0;
    // An empty box gives zeros throughout and never reaches the division by n.
    if (n <= 0) {
        *upper = *lower = 0;
        return 0;
    }
    double p[256], mu_total = 0;
    for (int i = 0; i < 256; ++i) {
        p[i] = static_cast<float>(hist[i]) / static_cast<float>(n);
        mu_total += i * p[i];
    }
    int t = 0;
    double omega = 0, mu = 0, best = 0;
    for (int i = 0; i < 256; ++i) {
        omega += p[i];
        mu += i * p[i];
        const double denom = omega * (1.0 - omega);
        // Splits that leave one class practically empty are skipped, which also avoids dividing by
        // zero. A box of one single value thus keeps t = 0 and variance 0.
        if (denom < 0.00001) continue;
        const double diff = mu_total * omega - mu;
        const double var = diff * diff / denom;
        if (var > best) {
            best = var;
            t = i;
        }
    }
    text_image_shifted_thresholds(p, t, k_shift, upper, lower);
    *variance = static_cast<float>(best);
    return t;
}

// Adds to the colour thresholds a second pair, moved by k_shift2 toward the class means, and a
// measure of how well the two classes separate. The histogram is taken again because the first
// function does not hand it out.
int otsu_region_thresholds_ext(const uint8_t* plane, int width, int height, int x0, int y0, int x1, int y1,
                               double k_shift, float k_shift2, int* t_out, int* upper, int* lower, int* upper2,
                               int* lower2, float* variance, float* separability) {
    const int t = otsu_region_thresholds_colour(plane, width, height, x0, y0, x1, y1, k_shift, upper, lower, variance);
    *t_out = t;
    uint32_t hist[256];
    text_image_box_histogram(plane, width, x0, y0, x1, y1, hist);
    const double n = static_cast<double>(x1 - x0 + 1) * (y1 - y0 + 1);
    double wu = 0, mu_u = 0, wl = 0, mu_l = 0, m1 = 0, m2 = 0;
    for (int i = 0; i < 256; ++i) {
        const double p = n > 0 ? hist[i] / n : 0;
        m1 += i * p;
        m2 += static_cast<double>(i) * i * p;
        if (i >= t) {
            wu += p;
            mu_u += i * p;
        } else {
            wl += p;
            mu_l += i * p;
        }
    }
    // An empty class takes the end of the grey range as its mean. With t = 100, k_shift2 = 0.6 and
    // class means 150.5 and 60.5, the second pair becomes 130 and 76.
    const double upper_mean = wu > 0 ? mu_u / wu : 255.0;
    const double lower_mean = wl > 0 ? mu_l / wl : 0.0;
    *upper2 = static_cast<int>((1 - k_shift2) * t + k_shift2 * upper_mean);
    *lower2 = static_cast<int>((1 - k_shift2) * t + k_shift2 * lower_mean);
    // Total variance of the box. The between-class share of it is near 1 for two clean levels and
    // lower the more the classes spread; a flat box is given 0.
    const double total = m2 - m1 * m1;
    *separability = total > 0 ? static_cast<float>(*variance / total) : 0.0f;
    return t;
}

// Takes the row below less the row above with weights 1 2 1, so it answers to brightness that
// changes down the page. The outermost rows and columns stay 0, as they lack a neighbour. The
// caller frees the image.
int sobel_vertical_abs(const uint8_t* grey, int width, int height, uint8_t** edge) {
    *edge = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(width) * height, 1));
    if (!*edge) return 1;
    for (int y = 1; y + 1 < height; ++y) {
        const uint8_t* up = grey + static_cast<int64_t>(y - 1) * width;
        const uint8_t* down = up + 2 * static_cast<int64_t>(width);
        uint8_t* out = *edge + static_cast<int64_t>(y) * width;
        for (int x = 1; x + 1 < width; ++x) {
            const int gy = (down[x - 1] + 2 * down[x] + down[x + 1]) - (up[x - 1] + 2 * up[x] + up[x + 1]);
            // The sum can reach 1020 and is cut at 255 to fit the byte.
            out[x] = static_cast<uint8_t>(std::min(255, gy < 0 ? -gy : gy));
        }
    }
    return 0;
}

// Bounds are inclusive and must lie inside the map; the search ends at the first mark.
bool mask_has_mark(const uint8_t* marks, int width, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* row = marks + static_cast<int64_t>(y) * width;
        for (int x = x0; x <= x1; ++x)
            if (row[x] == 1) return true;
    }
    return false;
}

// Rows keep the order in which the bitmap stores them. Other depths than 1, 4, 8 and 24 give 8
// before anything is written.
int bitmap_to_planes(const void* bitmap_info, const uint8_t* bits, uint8_t* py, uint8_t* pc1, uint8_t* pc2) {
    const auto* h = static_cast<const plat::BITMAPINFOHEADER*>(bitmap_info);
    const int depth = h->biBitCount;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24) return 8;
    const int width = h->biWidth, height = h->biHeight;
    uint8_t table[256];
    bitmap_palette_lightness(bitmap_info, table);
    // Bitmap rows are padded to 4 bytes: 101 pixels take 304 bytes at 24 bits and 16 bytes at 1
    // bit.
    const int64_t stride = ((static_cast<int64_t>(width) * depth + 31) / 32) * 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = bits + y * stride;
        uint8_t* dy = py + static_cast<int64_t>(y) * width;
        uint8_t* d1 = pc1 + static_cast<int64_t>(y) * width;
        uint8_t* d2 = pc2 + static_cast<int64_t>(y) * width;
        if (depth == 24) {
            for (int x = 0; x < width; ++x) {
                const int b = src[3 * x], g = src[3 * x + 1], r = src[3 * x + 2];
                // The weights add up to 1024, so white stays 255 after the shift; 512 rounds to
                // nearest.
                dy[x] = static_cast<uint8_t>((306 * r + 601 * g + 117 * b + 512) >> 10);
                // Halving the difference keeps the result within 1 to 255, and a neutral grey
                // gives 128.
                d1[x] = static_cast<uint8_t>(128 + (r - b) / 2);
                d2[x] = static_cast<uint8_t>(128 + (g - b) / 2);
            }
        } else {
            bitmap_row_lightness(src, depth, width, table, dy);
            // Palette bitmaps carry lightness only; constant colour planes have no variance and so
            // are never chosen for a region.
            std::memset(d1, 0, width);
            std::memset(d2, 0, width);
        }
    }
    return 0;
}

// Keeps one sample in g each way, without averaging. Sizes round up: a width of 10 with g = 3
// gives 4 samples, taken at 0, 3, 6 and 9. g must be at least 1.
int subsample_plane(const uint8_t* plane, int width, int height, int g, uint8_t** out) {
    const int rw = (width + g - 1) / g, rh = (height + g - 1) / g;
    *out = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(rw) * rh));
    if (!*out) return 1;
    for (int y = 0; y < rh; ++y) {
        const uint8_t* src = plane + static_cast<int64_t>(y) * g * width;
        uint8_t* dst = *out + static_cast<int64_t>(y) * rw;
        for (int x = 0; x < rw; ++x) dst[x] = src[x * g];
    }
    return 0;
}

void scale_label_rects_up(LabelRect* rects, uint16_t count, int g, int width, int height) {
    for (int i = 0; i < count; ++i) {
        LabelRect& r = rects[i];
        r.x1 = static_cast<uint16_t>(std::min(r.x1 * g, width - 1));
        r.y1 = static_cast<uint16_t>(std::min(r.y1 * g, height - 1));
        // The right end covers the whole last block, then is cut at the page: with g = 2 and width
        // 9, reduced columns 3 to 4 become 6 to 8.
        r.x2 = static_cast<uint16_t>(std::min((r.x2 + 1) * g - 1, width - 1));
        r.y2 = static_cast<uint16_t>(std::min((r.y2 + 1) * g - 1, height - 1));
    }
}

int binarize_regions_to_text_colour(const uint8_t* y, const uint8_t* c1, const uint8_t* c2, int width, int height,
                                    double k_shift, int scale, const LabelRect* regions, uint16_t count,
                                    double window_factor, double niblack_k, uint8_t* text, int* text_width,
                                    int* text_height, int* time1, int* time2, int* time3, int* time4,
                                    int edge_assist, int, int force_normal, int edge_enable) {
    // Samples are the grid points and cells lie between them, so 100 samples at scale 2 give 199
    // pixels, not 200.
    const int tw = (width - 1) * scale + 1, th = (height - 1) * scale + 1;
    if (text_width) *text_width = tw;
    if (text_height) *text_height = th;
    for (int* p : {time1, time2, time3, time4})
        if (p) *p = 0;
    const uint8_t* const planes[3] = {y, c1, c2};
    const TextImageTarget out{text, text_image_row_bytes(tw), 0, 0};
    EdgeAssist assist;
    // Both switches must be on; otherwise no edge images are made and the cleanup at the end is
    // skipped.
    const bool assisted = edge_assist && edge_enable;
    if (assisted) {
        assist.marks = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(width) * height, 1));
        if (!assist.marks) return 1;
        for (int p = 0; p < 3; ++p) {
            if (sobel_vertical_abs(planes[p], width, height, &assist.edge[p])) return 1;
            assist.threshold[p] = otsu_threshold_image(assist.edge[p], width, height, nullptr, nullptr);
        }
    }
    for (int i = 0; i < count; ++i) {
        // A region one sample tall or wide has no cell between its samples
        // and drew nothing: an i's dot or a short bar that the halving left
        // a single sample thick, apart from the stem, was lost and "Mills"
        // read "Mlls". Such a region is taken with the samples beside it, so
        // its cells exist; the samples beside are paper and draw nothing.
        LabelRect r = regions[i];
        // At the page border only the neighbour that exists is added, so a region on row 0 becomes
        // rows 0 to 1.
        if (r.y1 == r.y2) {
            if (r.y1 > 0) --r.y1;
            if (r.y2 + 1 < height) ++r.y2;
        }
        if (r.x1 == r.x2) {
            if (r.x1 > 0) --r.x1;
            if (r.x2 + 1 < width) ++r.x2;
        }
        if (int rc = binarize_one_colour(planes, width, height, k_shift, scale, r, window_factor, niblack_k,
                                         force_normal != 0, out, assisted ? &assist : nullptr))
            return rc;
    }
    if (!assisted) return 0;
    // Small components made only where cells were marked on an edge are
    // noise of the edge assistance.
    LabelRect* rects = nullptr;
    uint16_t n = 0;
    uint16_t* map = nullptr;
    const LabelWindow window{0, 0, static_cast<uint16_t>(tw - 1), static_cast<uint16_t>(th - 1)};
    const int rc = clabel_label(&rects, &n, text, tw, th, out.row_bytes, nullptr, nullptr, &window, &map, 0);
    // Code 8 with no components is taken as a blank text image, which needs no cleanup.
    if (rc == 8 && n == 0) {
        OCR_FREE(rects);
        OCR_FREE(map);
        return 0;
    }
    if (rc) {
        OCR_FREE(rects);
        OCR_FREE(map);
        return rc;
    }
    for (int i = 0; i < n; ++i) {
        const LabelRect& r = rects[i];
        // Only components under 7 pixels both ways are candidates, so that real strokes are kept.
        if (r.x2 - r.x1 + 1 >= 7 || r.y2 - r.y1 + 1 >= 7) continue;
        // Dividing by the scale leads from output pixels back to page cells: at scale 2, pixel 13
        // lies in cell 6.
        if (!mask_has_mark(assist.marks, width, r.x1 / scale, r.y1 / scale, r.x2 / scale, r.y2 / scale)) continue;
        for (int yy = r.y1; yy <= r.y2; ++yy)
            for (int xx = r.x1; xx <= r.x2; ++xx)
                if (map[static_cast<int64_t>(yy) * tw + xx] == r.id) out.clear(xx, yy);
    }
    OCR_FREE(rects);
    OCR_FREE(map);
    return 0;
}

// Draws one region into an image of its own, which the caller frees. Plane choice and thresholds
// are those of the page drawing, without edge assistance and with the polarity taken from the
// region's border.
int binarize_region_image_colour(const uint8_t* y, const uint8_t* c1, const uint8_t* c2, int width, int height,
                                 double k_shift, int scale, const LabelRect& region, double window_factor,
                                 double niblack_k, uint8_t** image, int* image_width, int* image_height) {
    const int iw = (region.x2 - region.x1) * scale + 1, ih = (region.y2 - region.y1) * scale + 1;
    *image_width = iw;
    *image_height = ih;
    const int row_bytes = (iw + 7) / 8;
    *image = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(row_bytes) * ih, 1));
    if (!*image) return 1;
    const uint8_t* const planes[3] = {y, c1, c2};
    // The region's scaled corner is the target's origin, so the drawing code can go on using page
    // coordinates.
    const TextImageTarget out{*image, row_bytes, scale * region.x1, scale * region.y1};
    if (int rc = binarize_one_colour(planes, width, height, k_shift, scale, region, window_factor, niblack_k, false,
                                     out, nullptr)) {
        // The caller gets a null image together with the code, so it has nothing to free after a
        // failure.
        OCR_FREE(*image);
        *image = nullptr;
        return rc;
    }
    return 0;
}

namespace {

// The choices of the two bodies of the colour conversion.
struct ColourRoute {
    // Reduction factor of the planes used for finding edges; the drawing itself reads the full
    // planes.
    int g = 1;
    int threads = 1;
    bool plain = false;  // the single-threaded edge stage with border cleanup
    int border_cleanup = 0;
    int edge_assist = 0;
    int passthrough = 0;
};

// The common body of both entries. The held planes and the regions free themselves on return, so a
// failing step can leave at once with its code.
uint32_t colour_text_image(const void* bitmap_info, const uint8_t* bits, uint32_t flags, const TextImgPara& para,
                           uint8_t* text, ColourRoute route) {
    int g = route.g;
    const auto* h = static_cast<const plat::BITMAPINFOHEADER*>(bitmap_info);
    const int width = h->biWidth, height = h->biHeight;
    // The interpolation weights are kept for scales 1 to 3 only.
    if (width <= 0 || height <= 0 || para.scale < 1 || para.scale > 3) return kConversion | 2;
    const int s = para.scale;
    // The magnifying routes only set ink, so the whole buffer has to be blank first. A failure
    // later on leaves it blank or partly drawn.
    std::memset(text, 0, static_cast<size_t>((height - 1) * s + 1) * text_image_row_bytes((width - 1) * s + 1));
    ColourPlanes held;
    TextImageRegions regions;
    const size_t pixels = static_cast<size_t>(width) * height;
    for (uint8_t*& p : held.plane) {
        p = static_cast<uint8_t*>(OCR_MALLOC(pixels));
        if (!p) return kConversion | 1;
    }
    if (int rc = bitmap_to_planes(bitmap_info, bits, held.plane[0], held.plane[1], held.plane[2]))
        return kConversion | rc;
    // Factors below 1 mean no reduction.
    if (g < 1) g = 1;
    int ew = width, eh = height;
    const uint8_t* edge_planes[3] = {held.plane[0], held.plane[1], held.plane[2]};
    // From here the edge planes, mask and boxes are in reduced coordinates, until the boxes are
    // scaled up again below.
    if (g >= 2) {
        for (int p = 0; p < 3; ++p) {
            if (subsample_plane(held.plane[p], width, height, g, &held.reduced[p])) return kConversion | 1;
            edge_planes[p] = held.reduced[p];
        }
        ew = (width + g - 1) / g;
        eh = (height + g - 1) / g;
    }
    const int edge_rc = route.plain ? stroke_edge_pair_plain(edge_planes[0], edge_planes[1], ew, eh, &regions.mask,
                                                             &regions.rects, &regions.count, flags,
                                                             route.border_cleanup)
                                    : stroke_edge_pair(edge_planes[0], edge_planes[1], ew, eh, &regions.mask,
                                                       &regions.rects, &regions.count, flags, route.threads);
    if (edge_rc) return kConversion | edge_rc;

    // With this flag set, figure contours are removed instead of running the line steps. Only the
    // new boxes are taken over; the new mask is freed before the result is checked, so both paths
    // release it.
    if (flags & 0x01) {
        uint8_t* m = nullptr;
        LabelRect* r = nullptr;
        uint16_t n = 0;
        const int rc = remove_figure_contours_colour(edge_planes[0], edge_planes[1], edge_planes[2], regions.mask, ew,
                                                     eh, regions.rects, regions.count, s, kShift, para.window_factor,
                                                     para.niblack_k, &m, &r, &n);
        OCR_FREE(m);
        if (rc) {
            OCR_FREE(r);
            return kConversion | rc;
        }
        regions.replace_rects(r);
        regions.count = n;
        // The line steps get this merge as an argument; on this route it is called directly.
        if (uint32_t rc2 = regions.merge_nested(nest2d_merge_nested, kConversion | 1)) return rc2;
    } else {
        ColourClean cleaner{edge_planes, ew, eh};
        if (uint32_t rc = text_image_line_steps(regions, ew, eh, ColourClean::run, &cleaner, nest2d_merge_nested,
                                                kConversion | 1))
            return rc;
    }
    if (g >= 2) {
        // Only the boxes are scaled up. The mask keeps its reduced size and must not be used with
        // them afterwards.
        scale_label_rects_up(regions.rects, regions.count, g, width, height);
        for (uint8_t*& p : held.reduced) {
            OCR_FREE(p);
            // Without the null the destructor would free the same block again.
            p = nullptr;
        }
    }
    if (int rc = binarize_regions_to_text_colour(held.plane[0], held.plane[1], held.plane[2], width, height, kShift,
                                                 s, regions.rects, regions.count, para.window_factor, para.niblack_k,
                                                 text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 route.edge_assist, route.passthrough, 0, route.plain ? 1 : 0))
        return kConversion | rc;
    return 0;
}

}  // namespace

uint32_t bitmap_to_text_image(const void* bitmap_info, const uint8_t* bits, uint32_t flags, const TextImgPara& para,
                              uint8_t* text, int g, int threads) {
    // This flag leaves the colour path altogether; g and threads then have no effect.
    if (flags & 0x02) return yobl_ocr_BitmapToTextImg(bitmap_info, bits, flags, para, text);
    ColourRoute route;
    route.g = g;
    route.threads = threads;
    return colour_text_image(bitmap_info, bits, flags, para, text, route);
}

// The document route finds edges on the full planes, since g keeps its default of 1, and uses the
// single-threaded edge stage.
uint32_t bitmap_to_text_image_doc(const void* bitmap_info, const uint8_t* bits, uint32_t flags,
                                  const TextImgPara& para, uint8_t* text, int edge_assist, int passthrough,
                                  int border_cleanup) {
    if (flags & 0x02) return yobl_ocr_BitmapToTextImg(bitmap_info, bits, flags, para, text);
    ColourRoute route;
    route.plain = true;
    route.border_cleanup = border_cleanup;
    route.edge_assist = edge_assist;
    route.passthrough = passthrough;
    return colour_text_image(bitmap_info, bits, flags, para, text, route);
}
