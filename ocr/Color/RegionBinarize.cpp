/*
 * Turns grey boxes into magnified 1-bit text, drawn into one shared page image or into an image
 * per box. An Otsu threshold comes first, and the box border then votes on whether the text is
 * dark or bright. The mask from that threshold gives a mean stroke width, which sizes the Niblack
 * window and so decides between a threshold per pixel and the single Otsu one. Both paths end in
 * the same cell drawing, which only sets bits, so the target must be zeroed beforehand. Boxes are
 * inclusive and not clipped: they must lie inside the grey image.
 */
#include "ocr/Color/RegionBinarize.h"

#include "ocr/Color/EdgeOperators.h"
#include "ocr/Color/NiblackInterp.h"
#include "ocr/base/Profiler.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Where a region's text pixels go: text pixel (X, Y) of the page is bit
// (X - origin_x) of row (Y - origin_y).
struct RegionBinarizeTextTarget {
    uint8_t* pixels;
    int row_bytes;
    int origin_x, origin_y;
    void set(int x, int y) const {
        x -= origin_x;
        y -= origin_y;
        // The leftmost pixel of a byte is its highest bit: x = 10 goes to byte 1 with mask 0x20.
        // The OR lets adjoining cells and overlapping regions draw the same pixel in any order.
        pixels[static_cast<int64_t>(y) * row_bytes + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    }
};

// Adds the microseconds from construction to scope exit to *out, or nothing when it is null.
// Adding sums the time over several regions, and the destructor also covers the early returns.
struct Timer {
    int* out;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    explicit Timer(int* o) : out(o) {}
    ~Timer() {
        if (out)
            *out += static_cast<int>(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() * 1000);
    }
};

// The text pixels of one cell whose interpolated corner value passes:
// v <= limit (normal polarity) or v > limit (inverse).
inline void draw_cell(const RegionBinarizeTextTarget& out, int s, int x, int y, int c00, int c10, int c01, int c11, int limit,
                      bool inverse) {
    // The weights of the four corners add up to s * s. With s = 3, top corners 90 and 120 and i =
    // 1, j = 0, the value is (6 * 90 + 3 * 120) / 9 = 100.
    const int s2 = s * s;
    for (int j = 0; j <= s; ++j)
        for (int i = 0; i <= s; ++i) {
            // The division cuts toward zero, which matters for the signed differences of the
            // Niblack path: with s = 3 a sum of 8 becomes 0 and still passes v <= 0, while a sum
            // of 9 becomes 1 and does not.
            const int v = ((s - i) * (s - j) * c00 + i * (s - j) * c10 + (s - i) * j * c01 + i * j * c11) / s2;
            if (inverse ? v > limit : v <= limit) out.set(s * x + i, s * y + j);
        }
}

int binarize_one(const uint8_t* grey, int width, int height, double k_shift, int s, const LabelRect& r,
                 double window_factor, double niblack_k, const RegionBinarizeTextTarget& out, int* times[4]) {
    const int x0 = r.x1, y0 = r.y1, x1 = r.x2, y1 = r.y2;
    const int wc = x1 - x0 + 1, hc = y1 - y0 + 1;
    const size_t cells = static_cast<size_t>(wc) * hc;
    uint8_t* a = static_cast<uint8_t*>(OCR_CALLOC(cells, 1));
    uint8_t* b = static_cast<uint8_t*>(OCR_CALLOC(cells, 1));
    if (!a || !b) {
        OCR_FREE(a);
        OCR_FREE(b);
        return 1;
    }
    int tu = 0, tl = 0, t;
    {
        Timer timer(times[0]);
        t = otsu_region_thresholds(grey, width, height, x0, y0, x1, y1, k_shift, &tu, &tl);
    }
    auto px = [&](int x, int y) { return static_cast<int>(grey[static_cast<int64_t>(y) * width + x]); };
    int bright = 0, dark = 0;
    for (int y = y0; y <= y1; ++y) {
        (px(x0, y) > t ? bright : dark)++;
        (px(x1, y) > t ? bright : dark)++;
    }
    for (int x = x0; x <= x1; ++x) {
        (px(x, y0) > t ? bright : dark)++;
        (px(x, y1) > t ? bright : dark)++;
    }
    // The border is taken as background, so a mostly bright one means dark text. Corner pixels are
    // counted twice, and a tie gives inverse polarity.
    const bool inverse = !(bright > dark);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const int g = px(x, y);
            a[static_cast<size_t>(y - y0) * wc + (x - x0)] = inverse ? g > t : g <= t;
        }
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int c[4] = {px(x, y), px(x + 1, y), px(x, y + 1), px(x + 1, y + 1)};
            bool near = false;
            // The shifted threshold keeps a cell as soon as one corner comes near the text side.
            // With t = 100 and tu = 120, a corner of 115 marks its cell in normal polarity
            // although it fails t itself.
            for (int v : c) near = near || (inverse ? v > tl : v <= tu);
            b[static_cast<size_t>(y - y0) * wc + (x - x0)] = near;
        }
    const int m = std::min(s * wc, s * hc);
    int no_runs = 0, error = 0;
    float sw;
    {
        Timer timer(times[1]);
        profile_begin("ストローク幅の推定");
        sw = estimate_stroke_width(a, wc, hc, &no_runs, &error);
        profile_end("ストローク幅の推定");
    }
    OCR_FREE(a);
    if (error) {
        OCR_FREE(b);
        return 1;
    }
    // Without runs there is no stroke width to size a window from, so the box stays blank and
    // counts as done.
    if (no_runs) {
        OCR_FREE(b);
        return 0;
    }
    const int w = niblack_window_for(s, sw, window_factor);
    if (region_uses_niblack(w, m)) {
        Timer timer(times[3]);
        profile_begin("Niblackで二値化");
        uint8_t* tmap = static_cast<uint8_t*>(OCR_CALLOC(cells, 1));
        if (!tmap) {
            profile_end("Niblackで二値化");
            OCR_FREE(b);
            return 1;
        }
        NiblackWeights nw{};
        nw.scale = s;
        nw.window = w;
        nw.k = niblack_k;
        niblack_weights_prepare(&nw);
        const bool fixed = s == 3 && (w == 7 || w == 9 || w == 11 || w == 13);
        NiblackBoxSums box;
        if (s == 1 && !box.make(grey, width, height, x0, y0, x1, y1, w)) {
            OCR_FREE(tmap);
            profile_end("Niblackで二値化");
            OCR_FREE(b);
            return 1;
        }
        auto marked = [&](int cx, int cy) {
            return cx >= x0 && cx < x1 && cy >= y0 && cy < y1 && b[static_cast<size_t>(cy - y0) * wc + (cx - x0)];
        };
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                // A pixel is a corner of up to four cells, and its threshold is computed only if
                // one of them is marked. The zeros left elsewhere are not read, since the drawing
                // below visits just the marked cells.
                if (!(marked(x - 1, y - 1) || marked(x, y - 1) || marked(x - 1, y) || marked(x, y))) continue;
                int32_t th = 0;
                if (s == 1)
                    th = box.threshold(x, y, w, niblack_k);
                else if (fixed)
                    interp_niblack_threshold_s3(grey, width, height, nw, x, y, &th);
                else
                    interp_niblack_threshold(grey, width, height, nw, x, y, &th);
                tmap[static_cast<size_t>(y - y0) * wc + (x - x0)] = static_cast<uint8_t>(th);
            }
        // Interpolating pixel minus threshold lets the threshold vary inside a cell, with 0 as the
        // limit for both polarities.
        auto diff = [&](int x, int y) { return px(x, y) - tmap[static_cast<size_t>(y - y0) * wc + (x - x0)]; };
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (b[static_cast<size_t>(y - y0) * wc + (x - x0)])
                    draw_cell(out, s, x, y, diff(x, y), diff(x + 1, y), diff(x, y + 1), diff(x + 1, y + 1), 0,
                              inverse);
        OCR_FREE(tmap);
        profile_end("Niblackで二値化");
    } else {
        Timer timer(times[2]);
        profile_begin("大津で二値化");
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                draw_cell(out, s, x, y, px(x, y), px(x + 1, y), px(x, y + 1), px(x + 1, y + 1), t, inverse);
        profile_end("大津で二値化");
    }
    OCR_FREE(b);
    return 0;
}

}  // namespace

// The factor 1.2 applies to the untruncated product once its whole part reaches 15: scale 2,
// stroke width 4 and factor 2 give 16, then 19.2, so 19. The later steps keep w odd and above 2s;
// a w equal to 2s is even and becomes 2s + 1.
int niblack_window_for(int s, float sw, double window_factor) {
    int w = static_cast<int>(s * sw * window_factor);
    if (w >= 15) w = static_cast<int>(s * sw * window_factor * 1.2);
    if (w < 2 * s) w = 2 * s + 1;
    if (!(w & 1)) ++w;
    if (w < 7) w = 7;
    return w;
}

bool region_uses_niblack(int window, int m) { return window <= 29 || m <= 100; }

// With k_shift 0.25, t = 100 and class means 180 and 60, *upper becomes 120 and *lower 90. A
// k_shift of 0 leaves both at t.
int otsu_region_thresholds(const uint8_t* grey, int width, int, int x0, int y0, int x1, int y1, double k_shift,
                           int* upper, int* lower) {
    uint32_t hist[256] = {};
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* row = grey + static_cast<int64_t>(y) * width;
        for (int x = x0; x <= x1; ++x) ++hist[row[x]];
    }
    double p[256];
    const int64_t n = static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1);
    const int t = otsu_from_histogram(hist, n, p);
    if (n <= 0) {
        *upper = *lower = 0;
        return 0;
    }
    double wu = 0, mu = 0, wl = 0, ml = 0;
    for (int i = 0; i < 256; ++i) {
        if (i >= t) {
            wu += p[i];
            mu += i * p[i];
        } else {
            wl += p[i];
            ml += i * p[i];
        }
    }
    // An empty class falls back to the end of the grey range instead of dividing by zero.
    const double upper_mean = wu > 0 ? mu / wu : 255.0;
    const double lower_mean = wl > 0 ? ml / wl : 0.0;
    *upper = static_cast<int>((1 - k_shift) * t + k_shift * upper_mean);
    *lower = static_cast<int>((1 - k_shift) * t + k_shift * lower_mean);
    return t;
}

float estimate_stroke_width(const uint8_t* mask, int width, int height, int* no_runs, int* error) {
    *no_runs = 0;
    *error = 0;
    const int n = std::max(width, height);
    uint32_t* runs = static_cast<uint32_t*>(OCR_CALLOC(static_cast<size_t>(n) + 1, sizeof(uint32_t)));
    if (!runs) {
        *error = 1;
        return 0;
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = mask + static_cast<int64_t>(y) * width;
        int len = 0;
        for (int x = 0; x < width; ++x) {
            if (row[x]) {
                ++len;
            } else if (len) {
                ++runs[len];
                len = 0;
            }
        }
        // A run that reaches the edge has no 0 after it, so it is counted here.
        if (len) ++runs[len];
    }
    for (int x = 0; x < width; ++x) {
        int len = 0;
        for (int y = 0; y < height; ++y) {
            if (mask[static_cast<int64_t>(y) * width + x]) {
                ++len;
            } else if (len) {
                ++runs[len];
                len = 0;
            }
        }
        if (len) ++runs[len];
    }
    auto pass = [&](int limit, int64_t& sum, int64_t& cnt) {
        sum = cnt = 0;
        for (int l = 1; l <= std::min(limit, n); ++l) {
            sum += static_cast<int64_t>(l) * runs[l];
            cnt += runs[l];
        }
    };
    float result = 0;
    int64_t sum, cnt;
    int limit = n;
    // Each further pass drops the runs longer than twice the whole part of the last mean. Nine
    // runs of 2 and one of 40 average 5.8, the limit becomes 10 and the next mean is 2.0. Only the
    // first pass can find no runs, because the shortest run never exceeds the mean.
    for (int p = 0; p < 3; ++p) {
        pass(limit, sum, cnt);
        if (cnt == 0) {
            *no_runs = 1;
            result = 0;
            break;
        }
        result = static_cast<float>(sum) / static_cast<float>(cnt);
        const int next = static_cast<int>(2 * (sum / cnt));
        if (p == 2 || next > limit) break;
        limit = next;
    }
    OCR_FREE(runs);
    return result;
}

int binarize_regions_to_text(const uint8_t* grey, int width, int height, double k_shift, int scale,
                             const LabelRect* regions, uint16_t count, double window_factor, double niblack_k,
                             uint8_t* text, int* text_width, int* text_height, int* otsu_time, int* stroke_time,
                             int* otsu_draw_time, int* niblack_time) {
    const int tw = (width - 1) * scale + 1, th = (height - 1) * scale + 1;
    if (text_width) *text_width = tw;
    if (text_height) *text_height = th;
    int* times[4] = {otsu_time, stroke_time, otsu_draw_time, niblack_time};
    for (int* p : times)
        if (p) *p = 0;
    // Rows are padded to whole 32-bit words: a width of 33 takes 8 bytes.
    const RegionBinarizeTextTarget out{text, ((tw + 31) / 32) * 4, 0, 0};
    for (int i = 0; i < count; ++i)
        if (binarize_one(grey, width, height, k_shift, scale, regions[i], window_factor, niblack_k, out, times))
            return 1;
    return 0;
}

// On success the image belongs to the caller; on failure *image is null, though the sizes are
// already set. A region 10 pixels wide at scale 3 gives a width of 28 and rows of 4 bytes.
int binarize_region_image(const uint8_t* grey, int width, int height, double k_shift, int scale,
                          const LabelRect& region, double window_factor, double niblack_k, uint8_t** image,
                          int* image_width, int* image_height) {
    const int iw = (region.x2 - region.x1) * scale + 1, ih = (region.y2 - region.y1) * scale + 1;
    *image_width = iw;
    *image_height = ih;
    const int row_bytes = (iw + 7) / 8;
    *image = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(row_bytes) * ih, 1));
    if (!*image) return 1;
    int* times[4] = {nullptr, nullptr, nullptr, nullptr};
    const RegionBinarizeTextTarget out{*image, row_bytes, scale * region.x1, scale * region.y1};
    if (binarize_one(grey, width, height, k_shift, scale, region, window_factor, niblack_k, out, times)) {
        OCR_FREE(*image);
        *image = nullptr;
        return 1;
    }
    return 0;
}
