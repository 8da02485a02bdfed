// Binarisation of small grey regions (a variance-ratio threshold, and a
// background-normalised local rule over integral images) and the slant
// correction of line images by a shear.
#include "plugins/OnxipDetectOrientation/lines/LineStages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace orient::lines {

// The variance-ratio threshold of a histogram of shares p (0 when no level
// splits it). Class means and variances come from running sums; levels
// between two occupied ones give the very same sums, so the first of equal
// ratios wins as with sums taken afresh for every level.
int32_t fisher_threshold(const double p[256]) {
    // Running sums over levels 0 to i of the share, of level times share and of level squared
    // times share. The upper class of a split at t is then the entry at 255 minus the entry at t,
    // so each candidate level costs a fixed amount of work.
    double w[256], m[256], q[256];
    double sw = 0, sm = 0, sq = 0;
    for (int i = 0; i < 256; ++i) {
        sw += p[i];
        sm += i * p[i];
        sq += static_cast<double>(i) * i * p[i];
        w[i] = sw;
        m[i] = sm;
        q[i] = sq;
    }
    double best = -1e10;
    int32_t threshold = 0;
    double cumulative = p[0];
    for (int t = 1; t <= 254; ++t) {
        cumulative += p[t];
        // A level that leaves one class empty is passed over, since the means below divide by both
        // shares. An image of a single level has no split and keeps threshold 0, so
        // binarize_fisher sends level 0 to 0 and any other level to 255.
        if (!(cumulative > 0 && cumulative < 1)) continue;
        const double w0 = cumulative, w1 = 1 - cumulative;
        const double m0 = m[t] / w0, m1 = (m[255] - m[t]) / w1;
        const double v0 = (q[t] - 2 * m0 * m[t] + m0 * m0 * w[t]) / w0;
        const double v1 = ((q[255] - q[t]) - 2 * m1 * (m[255] - m[t]) + m1 * m1 * (w[255] - w[t])) / w1;
        // Squared distance of the class means over the variance within the classes. With half the
        // pixels at 50 and half at 200 both variances are 0, the ratio becomes infinite at t = 50,
        // and the strict comparison below keeps 50 through the equal levels up to 199.
        const double J = w0 * w1 * (m0 - m1) * (m0 - m1) / (w0 * v0 + w1 * v1);
        if (J > best) {
            best = J;
            threshold = t;
        }
    }
    return threshold;
}

void binarize_fisher(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height) {
    // Negative sizes count as zero, and the return on an empty image comes before the shares are
    // divided by total.
    const size_t total = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    if (total == 0) return;
    int64_t counts[256] = {};
    for (size_t i = 0; i < total; ++i) ++counts[source[i]];
    double p[256];
    for (int i = 0; i < 256; ++i) p[i] = static_cast<double>(counts[i]) / static_cast<double>(total);
    const int32_t threshold = fisher_threshold(p);
    // The threshold level itself belongs to the dark class. The histogram is finished before the
    // first write and each pixel depends on its own level, so destination may be the same buffer
    // as source.
    for (size_t i = 0; i < total; ++i) destination[i] = source[i] <= threshold ? 0 : 255;
}

// Mean of the non-zero pixels in a window of 21 by 21, cut off at the image border. Zero acts as a
// mask: such pixels enter neither the sum nor the count. Returns -1 when the tables cannot be
// allocated, else 0.
int32_t masked_window_mean(int32_t width, int32_t height, const uint8_t* source, uint8_t* destination) {
    if (width <= 0 || height <= 0) return 0;
    // The tables have an extra row and column of zeros in front, so windows that touch the top or
    // left edge need no special case.
    const size_t iw = static_cast<size_t>(width) + 1;
    std::vector<int64_t> sum;
    std::vector<int32_t> cnt;
    try {
        sum.assign(iw * (static_cast<size_t>(height) + 1), 0);
        cnt.assign(iw * (static_cast<size_t>(height) + 1), 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* r = source + static_cast<size_t>(y) * width;
        int64_t rs = 0;
        int32_t rc = 0;
        int64_t* s = &sum[(y + 1) * iw];
        int32_t* c = &cnt[(y + 1) * iw];
        for (int32_t x = 0; x < width; ++x) {
            rs += r[x];
            rc += r[x] != 0;
            s[x + 1] = s[x + 1 - iw] + rs;
            c[x + 1] = c[x + 1 - iw] + rc;
        }
    }
    for (int32_t y = 0; y < height; ++y) {
        // Half-open bounds into the tables: y = 3 in a tall image gives y0 = 0 and y1 = 14, which
        // covers rows 0 to 13.
        const size_t y0 = static_cast<size_t>(std::max(0, y - 10)), y1 = static_cast<size_t>(std::min(height - 1, y + 10)) + 1;
        uint8_t* d = destination + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            const size_t x0 = static_cast<size_t>(std::max(0, x - 10)), x1 = static_cast<size_t>(std::min(width - 1, x + 10)) + 1;
            const int32_t n = cnt[y1 * iw + x1] - cnt[y0 * iw + x1] - cnt[y1 * iw + x0] + cnt[y0 * iw + x0];
            // A fully masked window leaves the destination pixel as it was. The caller relies on
            // this: its estimate then keeps the level from the start or from the pass before.
            if (n == 0) continue;
            const int64_t s = sum[y1 * iw + x1] - sum[y0 * iw + x1] - sum[y1 * iw + x0] + sum[y0 * iw + x0];
            d[x] = static_cast<uint8_t>(s / n);
        }
    }
    return 0;
}

int32_t binarize_background_normalized(int32_t width, int32_t height, const uint8_t* source, uint8_t* destination,
                                       int32_t a, float x, int32_t b) {
    if (width <= 0 || height <= 0) return 0;
    const size_t total = static_cast<size_t>(width) * height;
    // work is the source with suspected ink set to 0, and estimate is the background level found
    // from it. Ink pulls the first mean down; masking it and averaging again brings the estimate
    // nearer to the paper.
    std::vector<uint8_t> work, estimate;
    std::vector<int64_t> integral;
    try {
        work.assign(source, source + total);
        // A pixel whose window holds no grey at all keeps its own level as
        // its first estimate.
        estimate.assign(source, source + total);
        integral.assign((static_cast<size_t>(width) + 1) * (static_cast<size_t>(height) + 1), 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    for (int pass = 0; pass < 3; ++pass) {
        if (masked_window_mean(width, height, work.data(), estimate.data()) != 0) return -1;
        // The third estimate is final, so no further mask is made from it. Each mask starts again
        // from source, which lets a pixel masked in the first round return in the second. With an
        // estimate of 200, a pixel of 170 is masked and one of 190 stays.
        if (pass == 2) break;
        for (size_t i = 0; i < total; ++i)
            work[i] = static_cast<float>(source[i]) < 0.9f * static_cast<float>(estimate[i]) ? 0 : source[i];
    }
    const uint8_t* B = estimate.data();
    const size_t iw = static_cast<size_t>(width) + 1;
    for (int32_t y = 0; y < height; ++y) {
        int64_t rs = 0;
        int64_t* s = &integral[(y + 1) * iw];
        for (int32_t xx = 0; xx < width; ++xx) {
            const size_t i = static_cast<size_t>(y) * width + xx;
            // Background minus source is positive on ink and can be negative on bright spots,
            // hence the signed sums.
            rs += static_cast<int32_t>(B[i]) - static_cast<int32_t>(source[i]);
            s[xx + 1] = s[xx + 1 - iw] + rs;
        }
    }
    const float twoB = 2.0f * static_cast<float>(b);
    for (int32_t y = 0; y < height; ++y) {
        // The window reaches a pixels to each side, so a must not be negative; the area divided by
        // below is then at least one pixel.
        const size_t y0 = static_cast<size_t>(std::max(0, y - a)), y1 = static_cast<size_t>(std::min(height - 1, y + a)) + 1;
        for (int32_t xx = 0; xx < width; ++xx) {
            const size_t x0 = static_cast<size_t>(std::max(0, xx - a)), x1 = static_cast<size_t>(std::min(width - 1, xx + a)) + 1;
            const int64_t s = integral[y1 * iw + x1] - integral[y0 * iw + x1] - integral[y1 * iw + x0] + integral[y0 * iw + x0];
            float u = static_cast<float>(s) / static_cast<float>((y1 - y0) * (x1 - x0));
            // A mean contrast below b is mirrored about b, so flat areas get a wider margin and
            // faint noise stays white. With b = 20, a contrast of 5 becomes 35.
            if (u < static_cast<float>(b)) u = twoB - u;
            const size_t i = static_cast<size_t>(y) * width + xx;
            // With background 200, x = 0.5 and u = 35 the limit is 182.5: a source pixel of 190
            // turns white and one of 150 black.
            destination[i] = static_cast<float>(B[i]) - x * u <= static_cast<float>(source[i]) ? 255 : 0;
        }
    }
    return 0;
}

// ---- Slant correction ----

double slant_step() {
    // The tangent is 1/45, a shift of one pixel in 45 rows, or about 1.27 degrees.
    static const double step = std::atan(0.022222222222222223);
    return step;
}

double find_slant_angle(int32_t columns, int32_t rows, const uint8_t* edges) {
    std::vector<int32_t> marked, hist;
    try {
        for (int32_t i = 0; i < rows; ++i)
            for (int32_t j = 0; j < columns; ++j)
                if (edges[static_cast<size_t>(i) * columns + j] == 0) {
                    // Edge pixels are stored as flat pairs, row then column, which is why the loop
                    // below moves by two.
                    marked.push_back(i);
                    marked.push_back(j);
                }
        hist.assign(static_cast<size_t>(std::max(columns, 1)), 0);
    } catch (const std::bad_alloc&) {
        // An angle of 0 is under the caller's limit, so the line stays as it is when memory runs
        // out.
        return 0.0;
    }
    const double s = slant_step(), lo = -15 * s, hi = 15 * s;
    double bestAngle = lo;
    int32_t bestCount = 0;
    const double half = rows * 0.5;
    for (double a = lo; !(a > hi); a += s) {
        const double t = std::tan(a);
        std::fill(hist.begin(), hist.end(), 0);
        int32_t inside = 0;
        for (size_t k = 0; k < marked.size(); k += 2) {
            // The column this pixel would land in after a shear about the middle row. With 90 rows
            // and a slope of 1/45, a pixel in row 0 and column 10 moves left by one and falls in
            // bin 9.
            const int32_t bin = static_cast<int32_t>((marked[k] - half) * t + marked[k + 1] + 0.5);
            if (bin >= 0 && bin < columns) {
                ++hist[bin];
                ++inside;
            }
        }
        int32_t empty = 0;
        // If the shear pushed every pixel out of range, all bins would be empty and the angle
        // would win, so it scores 0 instead.
        if (inside > 0)
            for (int32_t i = 0; i < columns; ++i) empty += hist[i] == 0;
        // Upright strokes pile up in few columns and leave many empty, so the angle with the most
        // empty columns wins. Ties keep the earlier, more negative angle.
        if (empty > bestCount) {
            bestCount = empty;
            bestAngle = a;
        }
    }
    return bestAngle;
}

void shear_rows(uint8_t* image, int32_t width, int32_t height, double angle) {
    const size_t total = static_cast<size_t>(width) * height;
    std::vector<uint8_t> copy;
    try {
        copy.assign(image, image + total);
    } catch (const std::bad_alloc&) {
        return;
    }
    const double t = std::tan(angle);
    // The output starts white and the loop writes just the dark pixels, so places whose source
    // lies outside the image stay white.
    std::memset(image, 255, total);
    for (int32_t i = 0; i < height; ++i) {
        const uint8_t* c = copy.data() + static_cast<size_t>(i) * width;
        uint8_t* d = image + static_cast<size_t>(i) * width;
        const double shift = (i - height * 0.5) * t;
        for (int32_t j = 0; j < width; ++j) {
            // Works backwards from the output pixel to its source column. Source pixels thus move
            // by plus shift, the same way as the bins in find_slant_angle.
            const double x = j - shift;
            // The upper bound keeps the right-hand neighbour m + 1 inside the row.
            if (!(x >= 0 && x < width - 1)) continue;
            const int32_t m = static_cast<int32_t>(x);
            const double f = x - m;
            const int32_t v = static_cast<int32_t>(c[m] * (1 - f) + c[m + 1] * f);
            if (v < 128) d[j] = 0;
        }
    }
}

void shear_columns(uint8_t* image, int32_t width, int32_t height, double angle) {
    const size_t total = static_cast<size_t>(width) * height;
    std::vector<uint8_t> copy;
    try {
        copy.assign(image, image + total);
    } catch (const std::bad_alloc&) {
        return;
    }
    const double t = std::tan(angle);
    std::memset(image, 255, total);
    for (int32_t i = 0; i < height; ++i) {
        uint8_t* d = image + static_cast<size_t>(i) * width;
        for (int32_t j = 0; j < width; ++j) {
            // The same backward mapping along columns: the shift grows with the distance from the
            // middle column, and the bound below keeps row m + 1 inside the image.
            const double y = i - (j - width * 0.5) * t;
            if (!(y >= 0 && y < height - 1)) continue;
            const int32_t m = static_cast<int32_t>(y);
            const double f = y - m;
            const int32_t v = static_cast<int32_t>(copy[static_cast<size_t>(m) * width + j] * (1 - f) +
                                                   copy[static_cast<size_t>(m + 1) * width + j] * f);
            if (v < 128) d[j] = 0;
        }
    }
}

int32_t correct_line_slant(uint8_t* image, int32_t width, int32_t height, int32_t direction) {
    if (direction != 0 && direction != 1) return 0;
    if (width <= 0 || height <= 0) return 0;
    std::vector<uint8_t> edges;
    try {
        edges.assign(static_cast<size_t>(width) * height, 255);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const size_t w = static_cast<size_t>(width);
    for (int32_t y = 1; y < height - 1; ++y) {
        const uint8_t* r = image + y * w;
        const uint8_t* u = r - w;
        const uint8_t* d = r + w;
        for (int32_t x = 1; x < width - 1; ++x) {
            // Edges are taken on black pixels alone, and the outermost rows and columns are left
            // out because the gradient reads all eight neighbours.
            if (r[x] != 0) continue;
            const int32_t gx = 2 * (r[x + 1] - r[x - 1]) + u[x + 1] + d[x + 1] - u[x - 1] - d[x - 1];
            const int32_t gy = 2 * (u[x] - d[x]) + u[x - 1] + u[x + 1] - d[x - 1] - d[x + 1];
            const int32_t ax = std::abs(gx), ay = std::abs(gy);
            if (direction == 0) {
                if (ax >= ay && ax > 0) edges[y * w + x] = 0;
            } else if (ay >= ax && ay > 0) {
                // For direction 1 the edge map is turned by a quarter: image column x becomes row
                // width - 1 - x and image row y becomes the column. The search can then treat both
                // directions alike, with height columns and width rows.
                edges[static_cast<size_t>(width - 1 - x) * height + y] = 0;
            }
        }
    }
    const double c = direction == 0 ? find_slant_angle(width, height, edges.data())
                                    : find_slant_angle(height, width, edges.data());
    // Just under seven steps, so that an angle of seven steps passes despite rounding. Slants
    // below about 8.9 degrees are left alone.
    const double limit = 6.99 * slant_step();
    if (!(c >= limit || c <= -limit)) return 0;
    // The turned map runs against x, so its angle changes sign before it is applied to the image
    // columns.
    if (direction == 0) shear_rows(image, width, height, c);
    else shear_columns(image, width, height, -c);
    return 1;
}

}  // namespace orient::lines
