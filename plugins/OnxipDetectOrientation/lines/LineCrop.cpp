// Cutting a candidate line out of the page: the region around it at a
// resolution that gives the line more than 20 pixels of thickness where
// the page allows it, a fresh binarisation of that region, its agreement
// with the page's own black-and-white image, and a tight crop by the ink
// profiles.
#include "plugins/OnxipDetectOrientation/lines/LineStages.h"
#include "plugins/OnxipDetectOrientation/services/AutoBinarize.h"
#include "pipeline/include/OnxLog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace orient::lines {

namespace {

// Buffers come from malloc and are later handed to a LineCrop, whose buffers are released with
// free, so the default delete must not be used.
struct LineCropFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
using Buf = std::unique_ptr<uint8_t, LineCropFreeDeleter>;

// Asking for at least one byte makes a null result mean lack of memory, never an empty image.
Buf Alloc(size_t n) { return Buf(static_cast<uint8_t*>(std::malloc(n ? n : 1))); }

inline bool Ink(const uint8_t* const* rows, int32_t y, int32_t x) { return rows[y][x] == 0; }

// The engine's binarisation of grey (w x h) into out as 0 ink / 255
// background. A failure of the engine leaves the cleared buffer, which
// reads as all ink.
void EngineBinarize(const uint8_t* grey, int32_t w, int32_t h, uint8_t* out) {
    std::memset(out, 0, static_cast<size_t>(w) * static_cast<size_t>(h));
    AutoBinarizeParams params;
    int32_t work[kWorkWords] = {};
    auto_binarize(out, h, grey, w, params, work);
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Negation in eight bits turns an engine value of 1 into 255 and leaves 0 as 0, which gives
    // the ink and background values used throughout this code.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(0 - out[i]);
}

// Spreads the grey values linearly over 0 to 255: between a minimum of 50 and a maximum of 150, a
// value of 100 becomes 50 * 255 / 100 = 127.
void Stretch(uint8_t* p, size_t n) {
    if (n == 0) return;
    uint8_t lo = 255, hi = 0;
    for (size_t i = 0; i < n; ++i) {
        lo = std::min(lo, p[i]);
        hi = std::max(hi, p[i]);
    }
    // A uniform image stays as it is; its range of 0 would otherwise be a divisor.
    if (lo == hi) return;
    const int32_t range = hi - lo;
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>((p[i] - lo) * 255 / range);
}

// Standard deviation about the truncated mean (single precision).
float Contrast(const uint8_t* const* rows, const uint8_t* image, int32_t pitch, int32_t x0, int32_t y0, int32_t x1,
               int32_t y1, int32_t divW, int32_t divH) {
    // An empty box or divisor answers 0, which callers comparing with 16 take as too little
    // contrast. The box edges are inclusive.
    if (x1 < x0 || y1 < y0 || divW <= 0 || divH <= 0) return 0;
    // Reads either a table of row pointers or, when rows is null, a packed image with the given
    // pitch.
    auto row = [&](int32_t y) { return rows ? rows[y] : image + static_cast<size_t>(y) * static_cast<size_t>(pitch); };
    int64_t sum = 0, squares = 0;
    for (int32_t y = y0; y <= y1; ++y) {
        const uint8_t* r = row(y);
        for (int32_t x = x0; x <= x1; ++x) {
            sum += r[x];
            squares += r[x] * r[x];
        }
    }
    const int64_t count = static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1);
    // The mean is cut to a whole number, which lets the sum of squares below be worked out in
    // integers from the two running totals.
    const int64_t mi = static_cast<int32_t>(static_cast<float>(sum) / static_cast<float>(count));
    // The sum of (p - mi)^2, exactly.
    const int64_t sq = squares - 2 * mi * sum + count * mi * mi;
    return std::sqrt(static_cast<float>(sq) / static_cast<float>(divW) / static_cast<float>(divH));
}

// Counts pixels that are ink on the raw page but background on the cleaned one. Ink that cleaning
// added is not counted.
int32_t RemovedInk(const uint8_t* const* raw, const uint8_t* const* clean, Region r) {
    int32_t removed = 0;
    for (int32_t y = r.top; y <= r.bottom; ++y)
        for (int32_t x = r.left; x <= r.right; ++x) removed += raw[y][x] == 0 && clean[y][x] != 0;
    return removed;
}

// Forward search of one raw-page ink pixel (dy, dx) of region r in the
// region image at ratio q (full-resolution pixels per page pixel over the
// region image's pixels): block search inside when block is set, else the
// pixel and its four neighbours.
bool FoundForward(const uint8_t* img, int32_t iw, int32_t ih, Region r, int32_t dy, int32_t dx, float q, bool block,
                  int32_t s) {
    // Positions outside the region image read as background, so the neighbour tests below need no
    // limits of their own.
    auto at = [&](int32_t y, int32_t x) { return y >= 0 && x >= 0 && y < ih && x < iw && img[static_cast<size_t>(y) * iw + x] == 0; };
    const int32_t lastX = r.right - r.left, lastY = r.bottom - r.top;
    const bool L = dx == 0, R = dx == lastX, T = dy == 0, B = dy == lastY;
    // A corner of the region is matched to the same corner of the region image instead of being
    // scaled, and only the two neighbours lying inside are tried.
    if ((L || R) && (T || B)) {
        const int32_t y = T ? 0 : ih - 1, x = L ? 0 : iw - 1;
        return at(y, x) || at(y, L ? x + 1 : x - 1) || at(T ? y + 1 : y - 1, x);
    }
    // Scaling truncates: with q = 1.5, page row 5 of the region becomes image row 7. Trying
    // neighbours as well absorbs the rounding and shifts of a pixel.
    const int32_t y = T ? 0 : static_cast<int32_t>(static_cast<float>(dy) * q);
    const int32_t x = L ? 0 : static_cast<int32_t>(static_cast<float>(dx) * q);
    if (L) return at(y, x) || at(y, x + 1) || at(y - 1, x) || at(y + 1, x);
    if (R) return at(y, x) || at(y, x - 1) || at(y - 1, x) || at(y + 1, x);
    if (T) return at(y, x) || at(y, x - 1) || at(y, x + 1) || at(y + 1, x);
    if (B) return at(y, x) || at(y, x - 1) || at(y, x + 1) || at(y - 1, x);
    if (!block) return at(y, x) || at(y - 1, x) || at(y + 1, x) || at(y, x - 1) || at(y, x + 1);
    // The block starts half a page pixel before the scaled position and spans s + 1 rows and
    // columns. With s = 4 and dy = 3 it covers rows 10 to 14, cut to the image.
    const float half = static_cast<float>(s) / 2.0f;
    const int32_t y0 = static_cast<int32_t>(static_cast<float>(dy * s) - half);
    const int32_t x0 = static_cast<int32_t>(static_cast<float>(dx * s) - half);
    for (int32_t yy = std::max(0, y0); yy <= std::min(ih - 1, y0 + s); ++yy) {
        const uint8_t* row = img + static_cast<size_t>(yy) * iw;
        for (int32_t xx = std::max(0, x0); xx <= std::min(iw - 1, x0 + s); ++xx)
            if (row[xx] == 0) return true;
    }
    return false;
}

// Forward and backward agreement of a region image with the raw page;
// false when cleaning removed too much (the score is then 0).
bool Agreement(const uint8_t* const* raw, const uint8_t* const* clean, int32_t w, int32_t h, Region r,
               const uint8_t* img, int32_t iw, int32_t ih, float q, bool block, int32_t s, float inverse,
               float* forward, float* backward) {
    // Forward is the share of raw page ink found again in the region image; backward is the share
    // of the region image's ink that the raw page supports. Missing strokes lower the first and
    // invented ones the second.
    int64_t d = 0, found = 0;
    for (int32_t y = r.top; y <= r.bottom; ++y)
        for (int32_t x = r.left; x <= r.right; ++x) {
            if (!Ink(raw, y, x)) continue;
            ++d;
            found += FoundForward(img, iw, ih, r, y - r.top, x - r.left, q, block, s);
        }
    // Losing 60 percent or more of the raw ink to cleaning rejects the region. A region without
    // raw ink is rejected too, since 0 >= 0 holds.
    if (static_cast<double>(RemovedInk(raw, clean, r)) >= 0.6 * static_cast<double>(d)) return false;
    int64_t n = 0, back = 0;
    for (int32_t i = 0; i < ih; ++i) {
        const uint8_t* row = img + static_cast<size_t>(i) * iw;
        // Maps an image row back to a page row by truncation: with inverse = 2 / 3, image row 7
        // falls on page row top + 4.
        const int32_t py = r.top + static_cast<int32_t>(static_cast<float>(i) * inverse);
        for (int32_t j = 0; j < iw; ++j) {
            if (row[j] != 0) continue;
            ++n;
            const int32_t px = r.left + static_cast<int32_t>(static_cast<float>(j) * inverse);
            // Ink that maps outside the page stays counted in n, so it lowers the backward share.
            if (py < 0 || py >= h || px < 0 || px >= w) continue;
            back += Ink(raw, py, px) || (py >= 1 && Ink(raw, py - 1, px)) || (px >= 1 && Ink(raw, py, px - 1)) ||
                    (px < w - 1 && Ink(raw, py, px + 1)) || (py + 1 < h - 1 && Ink(raw, py + 1, px));
        }
    }
    *forward = d ? static_cast<float>(found) / static_cast<float>(d) : 0.0f;
    *backward = n ? static_cast<float>(back) / static_cast<float>(n) : 0.0f;
    return true;
}

}  // namespace

// True when fewer than half as many ink pixels remain after cleaning: of 100, 49 left gives true
// and 50 gives false. A region with no ink at all gives false.
bool line_ink_mostly_removed(const uint8_t* const* raw, const uint8_t* const* clean, Region r) {
    int64_t a = 0, b = 0;
    for (int32_t y = r.top; y <= r.bottom; ++y)
        for (int32_t x = r.left; x <= r.right; ++x) {
            a += raw[y][x] == 0;
            b += clean[y][x] == 0;
        }
    return a > 2 * b;
}

int32_t binary_simliarity_Vondra(const uint8_t* const* raw, const uint8_t* const* clean, int32_t w, int32_t h,
                                 Region r, int32_t s, const uint8_t* region, int32_t rw, int32_t rh, float* score) {
    *score = 0;
    // The block search is meant for a page reduced by more than 1; for other factors the score
    // stays 0 and the error code is returned.
    if (s <= 1) return kOverflow;
    // A region only one pixel wide or high also ends here. It is logged but scored 1, so this
    // check does not reject the line.
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0) {
        *score = 1.0f;
        OnxLog(1, "%s Invalid roi left=%d, top=%d, right=%d, bottom=%d", "binary_simliarity_Vondra", r.left, r.top,
               r.right, r.bottom);
        return 0;
    }
    float f = 0, b = 0;
    if (!Agreement(raw, clean, w, h, r, region, rw, rh, static_cast<float>(s), true, s, 1.0f / static_cast<float>(s),
                   &f, &b))
        return 0;
    // The score is only ever 0 or 1. The closer one share is to complete, the lower the other may
    // be: f = 0.75 passes with b = 0.995 but not with b = 0.95.
    if ((b > 0.9f && f > 0.8f) || (b >= 0.99f && f > 0.7f) || (f >= 0.99f && b > 0.7f)) *score = 1.0f;
    return 0;
}

int32_t binary_similarity_scaled(const uint8_t* region, const uint8_t* const* raw, const uint8_t* const* clean,
                                 int32_t w, int32_t h, Region r, int32_t s, int32_t rw, int32_t rh, int32_t k,
                                 float* score) {
    *score = 0;
    // The sub-sampling step must be smaller than the page factor, so that the region image is
    // finer than the reduced page. Measure keeps to this whenever s is above 1.
    if (k >= s) return kOverflow;
    // Region image pixels per reduced page pixel: s = 3 and k = 2 give 1.5.
    const float q = static_cast<float>(s) / static_cast<float>(k);
    float f = 0, b = 0;
    if (!Agreement(raw, clean, w, h, r, region, rw, rh, q, false, s, static_cast<float>(k) / static_cast<float>(s),
                   &f, &b))
        return 0;
    // Either both shares exceed 0.9, or one is complete and the other does not matter.
    if ((b > 0.9f && f > 0.9f) || b == 1.0f || f == 1.0f) *score = 1.0f;
    return 0;
}

// Compares pixel by pixel without tolerance for shifts, since the crop has the page's own scale.
// The crop must be packed, with rows exactly as wide as r.
int32_t binary_similarity_same_scale(const uint8_t* const* clean, const uint8_t* const* raw, Region r,
                                     const uint8_t* crop, float* score) {
    *score = 0;
    const int32_t cw = r.right - r.left + 1;
    int64_t P = 0, I = 0, C = 0, removed = 0;
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        const uint8_t* c = crop + static_cast<size_t>(y - r.top) * cw;
        for (int32_t x = r.left; x <= r.right; ++x) {
            const bool rawInk = raw[y][x] == 0, cropInk = c[x - r.left] == 0;
            P += rawInk;
            C += cropInk;
            I += rawInk && cropInk;
            removed += rawInk && clean[y][x] != 0;
        }
    }
    if (static_cast<double>(removed) >= 0.6 * static_cast<double>(P)) return 0;
    // The shared ink must cover 60 percent of both images, so neither a thin remnant nor a flooded
    // crop passes. With 100 raw, 150 crop and 80 shared pixels, 80 >= 60 holds but 80 >= 90 does
    // not, and the score stays 0.
    if (static_cast<double>(I) >= 0.6 * static_cast<double>(P) && static_cast<double>(I) >= 0.6 * static_cast<double>(C))
        *score = 1.0f;
    return 0;
}

namespace {

// Measurements of a candidate in reduced-page pixels with inclusive edges: T is the thickness, M
// the margin kept around the line, N the greatest length in thicknesses, and k the step for
// sub-sampling the full page.
struct Geometry {
    int32_t left, top, right, bottom, wr, hr, T, M, N, k;
    bool vertical;
};

Geometry Measure(const TextLineBox& c, int32_t s, int32_t listLength, bool inverted) {
    Geometry g{};
    g.left = c.field[0];
    g.top = c.field[1];
    g.right = c.field[2];
    g.bottom = c.field[3];
    g.wr = g.right - g.left + 1;
    g.hr = g.bottom - g.top + 1;
    // A square box counts as vertical.
    g.vertical = g.wr <= g.hr;
    g.T = std::min(g.wr, g.hr);
    // Integer division, so a line thinner than 3 pixels gets no margin.
    g.M = g.T / 3;
    g.N = inverted || listLength > 2 ? 10 : 20;
    g.k = 1;
    // Looks for the largest step below s that leaves the line more than 20 pixels thick. T = 12
    // and s = 4 give 48 full pixels: k = 3 fails as 60 < 48 is false, and k = 2 holds as 40 < 48,
    // leaving 24 pixels. If no step holds, k stays 1 and the full resolution is used.
    for (int32_t k = s - 1; k >= 1; --k)
        if (20 * k < g.T * s) {
            g.k = k;
            break;
        }
    return g;
}

Region RegionOf(const Geometry& g, int32_t Ws, int32_t Hs) {
    Region r{};
    r.left = std::max(0, g.left - g.M);
    r.top = std::max(0, g.top - g.M);
    if (!g.vertical) {
        r.bottom = std::min(g.bottom + g.M, Hs - 1);
        r.right = g.wr > g.N * g.hr ? std::min(g.left + g.N * g.T + g.M, Ws - 1) : std::min(g.right + g.M, Ws - 1);
    } else {
        r.right = std::min(g.right + g.M, Ws - 1);
        r.bottom = g.hr > g.N * g.wr ? std::min(g.top + g.N * g.T + g.M, Hs - 1) : std::min(g.bottom + g.M, Hs - 1);
    }
    return r;
}

// Takes over both buffers and frees those the crop held before, so a LineCrop can be filled again.
// Its pointers must be null or come from malloc.
void Attach(LineCrop* crop, Buf binary, Buf grey, int32_t w, int32_t h) {
    std::free(crop->binary);
    std::free(crop->grey);
    crop->binary = binary.release();
    crop->grey = grey.release();
    crop->width = w;
    crop->height = h;
}

// Tight crop of the binarised region bin (X x Y) between the profile
// minima; fromEdges searches the cuts across the line from its edges
// instead of from the middle. False when out of memory.
bool TightCrop(LineCrop* crop, const uint8_t* bin, const uint8_t* grey, int32_t X, int32_t Y, int32_t m, int32_t yb,
               int32_t xr, int32_t D, bool vertical, bool widen, bool fromEdges) {
    auto clampX = [&](int32_t v) { return std::clamp(v, 0, X - 1); };
    auto clampY = [&](int32_t v) { return std::clamp(v, 0, Y - 1); };
    std::vector<int32_t> col(static_cast<size_t>(X), 0), row(static_cast<size_t>(Y), 0);
    // Column counts use only the rows between m and yb, and row counts only the columns between m
    // and xr, so ink of neighbouring lines in the margin does not hide the gaps beside this line.
    const int32_t ry0 = clampY(m), ry1 = clampY(yb), cx0 = clampX(m), cx1 = clampX(xr);
    for (int32_t y = 0; y < Y; ++y) {
        const uint8_t* r = bin + static_cast<size_t>(y) * X;
        const bool inRows = y >= ry0 && y <= ry1;
        int32_t n = 0;
        for (int32_t x = 0; x < X; ++x) {
            if (r[x] != 0) continue;
            if (inRows) ++col[x];
            if (x >= cx0 && x <= cx1) ++n;
        }
        row[y] = n;
    }
    // The scans may go at most D pixels beyond the line's box: with m = 12 and D = 8 the lowest
    // position is 4.
    int32_t lo = std::max(0, m - D), hiX = std::min(xr + D, X - 1), hiY = std::min(yb + D, Y - 1);
    // Widening opens the scans up to the borders of the region.
    if (widen) {
        lo = 0;
        hiX = X - 1;
        hiY = Y - 1;
    }
    // A cut starts at start and moves to every position of the scan with a
    // strictly smaller profile value.
    auto cutDown = [](const std::vector<int32_t>& p, int32_t start, int32_t from, int32_t to) {
        const int32_t n = static_cast<int32_t>(p.size());
        // The start is clamped because the bounds passed in may lie outside the region image, and
        // the profile is read there first.
        start = std::clamp(start, 0, n - 1);
        int32_t best = p[start], at = start;
        for (int32_t i = std::min(from, n - 1); i >= to && i >= 0; --i)
            if (p[i] < best) {
                best = p[i];
                at = i;
            }
        return at;
    };
    auto cutUp = [](const std::vector<int32_t>& p, int32_t start, int32_t from, int32_t to) {
        const int32_t n = static_cast<int32_t>(p.size());
        start = std::clamp(start, 0, n - 1);
        int32_t best = p[start], at = start;
        for (int32_t i = std::max(from, 0); i <= to && i < n; ++i)
            if (p[i] < best) {
                best = p[i];
                at = i;
            }
        return at;
    };
    int32_t x1, x2, y1, y2;
    // Along the line the scans begin just outside the box and so only move outward. Across it they
    // begin at the middle unless fromEdges is set, so a row or column inside the box with less ink
    // than the edge can also become the cut.
    if (!vertical) {
        x1 = cutDown(col, m, m - 1, lo);
        x2 = cutUp(col, xr, xr + 1, hiX);
        y1 = cutDown(row, m, fromEdges ? m - 1 : Y / 2 - 1, lo);
        y2 = cutUp(row, yb, fromEdges ? yb + 1 : Y / 2 + 1, hiY);
    } else {
        // For a vertical line the roles swap: rows run along the line and columns across it.
        y1 = cutDown(row, m, m - 1, lo);
        y2 = cutUp(row, yb, yb + 1, hiY);
        x1 = cutDown(col, m, fromEdges ? m - 1 : X / 2 - 1, lo);
        x2 = cutUp(col, xr, fromEdges ? xr + 1 : X / 2 + 1, hiX);
    }
    // Crossed cuts give a size of 0, which the length test below rejects.
    const int32_t w = std::max(0, x2 - x1 + 1), h = std::max(0, y2 - y1 + 1);
    Buf b = Alloc(static_cast<size_t>(w) * h), g = Alloc(static_cast<size_t>(w) * h);
    // Leaving before Attach keeps the crop's earlier buffers in place when memory runs out.
    if (!b || !g) return false;
    for (int32_t y = 0; y < h; ++y) {
        std::memcpy(b.get() + static_cast<size_t>(y) * w, bin + static_cast<size_t>(y1 + y) * X + x1, static_cast<size_t>(w));
        std::memcpy(g.get() + static_cast<size_t>(y) * w, grey + static_cast<size_t>(y1 + y) * X + x1, static_cast<size_t>(w));
    }
    Attach(crop, std::move(b), std::move(g), w, h);
    crop->vertical = vertical;
    // The crop must be at least 3.5 times as long as it is thick: a horizontal one 24 high needs a
    // width of 84. A shorter crop is still stored, only its score is cleared; a score already at 0
    // is never raised here.
    const bool tooShort = vertical ? (w == 0 || 3.5 * w > h) : (h == 0 || 3.5 * h > w);
    if (tooShort) crop->score = 0;
    return true;
}

// Sub-sampled region of the full page by k, stretched: w2 x h2.
Buf Subsample(const PassPages& pages, Region R, int32_t s, int32_t k, int32_t* w2, int32_t* h2) {
    *w2 = (R.right * s) / k - (R.left * s) / k + s / k;
    *h2 = (R.bottom * s) / k - (R.top * s) / k + s / k;
    Buf out = Alloc(static_cast<size_t>(*w2) * static_cast<size_t>(*h2));
    if (!out) return out;
    // The origin is rounded down to a multiple of k: with s = 3, k = 2 and R.top = 5, full row 15
    // becomes 14, which matches the truncating divisions in the size.
    const int32_t y0 = ((R.top * s) / k) * k, x0 = ((R.left * s) / k) * k;
    for (int32_t y = 0; y < *h2; ++y)
        for (int32_t x = 0; x < *w2; ++x) {
            int32_t sum = 0, n = 0;
            // Blocks reaching over the page edge average only the pixels that exist; one wholly
            // outside becomes background.
            for (int32_t yy = y0 + y * k; yy < std::min(y0 + (y + 1) * k, pages.height); ++yy) {
                const uint8_t* r = pages.packed + static_cast<size_t>(yy) * pages.width;
                for (int32_t xx = x0 + x * k; xx < std::min(x0 + (x + 1) * k, pages.width); ++xx) {
                    sum += r[xx];
                    ++n;
                }
            }
            out.get()[static_cast<size_t>(y) * *w2 + x] = static_cast<uint8_t>(n ? sum / n : 255);
        }
    // Stretched in place, so the grey image stored in the crop on this path has stretched values,
    // whereas ReducedPath stores the page's own.
    Stretch(out.get(), static_cast<size_t>(*w2) * static_cast<size_t>(*h2));
    return out;
}

// The sub-sampled path: 3, or 0 when a buffer or the binarisation failed.
int32_t SubsampledPath(const PassPages& pages, const Geometry& g, Region R, LineCrop* crop, bool inverted) {
    const int32_t s = pages.factor, k = g.k;
    int32_t w2 = 0, h2 = 0;
    Buf grey = Subsample(pages, R, s, k, &w2, &h2);
    Buf bin = Alloc(static_cast<size_t>(w2) * static_cast<size_t>(h2));
    if (!grey || !bin) {
        crop->score = 0;
        return 0;
    }
    // A nonzero answer means the binarisation failed, so the output is not used.
    if (binarize_background_normalized(w2, h2, grey.get(), bin.get(), 5, 1.0f, 20) != 0) {
        crop->score = 0;
        return 0;
    }
    // The agreement is measured on the whole region, before the tight crop, because its
    // coordinates have to line up with R. The crop step after it can only clear the score.
    binary_similarity_scaled(bin.get(), pages.raw_rows.data(), pages.bw_rows.data(), pages.rw, pages.rh, R, s, w2,
                             h2, k, &crop->score);
    // Turns the line's box into region image pixels. With M = 4, s = 3 and k = 2, m is 6; a region
    // with right - left = 40 gives xr = 36 * 3 / 2 = 54, and D is 12 / 3 = 4.
    const int32_t m = (g.M * s) / k, yb = ((R.bottom - R.top - g.M) * s) / k, xr = ((R.right - R.left - g.M) * s) / k;
    const int32_t D = ((2 * g.M * s) / k) / 3;
    // Boxes at most 6 reduced pixels high are searched up to the region borders, but not for
    // inverted lines.
    const bool widen = !inverted && s >= 3 && g.hr <= 6;
    if (!TightCrop(crop, bin.get(), grey.get(), w2, h2, m, yb, xr, D, g.vertical, widen, inverted)) crop->score = 0;
    crop->scale = k;
    return 3;
}

// The thick-line path on the reduced pages over rect; engine: binarise
// the stretched copy again when it is contrasted enough.
int32_t ReducedPath(const PassPages& pages, Region rect, LineCrop* crop, bool engine) {
    const int32_t w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
    const size_t n = static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0));
    Buf bin = Alloc(n), grey = Alloc(n), work = Alloc(n), fisher = Alloc(n);
    if (!bin || !grey || !work || !fisher || w <= 0 || h <= 0) {
        crop->score = 0;
        return 0;
    }
    // The crop starts from the page's own black-and-white and grey pixels.
    for (int32_t y = 0; y < h; ++y) {
        std::memcpy(bin.get() + static_cast<size_t>(y) * w, pages.bw_rows[rect.top + y] + rect.left, static_cast<size_t>(w));
        std::memcpy(grey.get() + static_cast<size_t>(y) * w, pages.grey_rows[rect.top + y] + rect.left, static_cast<size_t>(w));
    }
    // Only the copy is stretched, so the grey image handed to the crop keeps the page's values.
    std::memcpy(work.get(), grey.get(), n);
    Stretch(work.get(), n);
    // This binarisation serves only for the score; it is never stored in the crop.
    binarize_fisher(fisher.get(), work.get(), w, h);
    binary_similarity_same_scale(pages.bw_rows.data(), pages.raw_rows.data(), rect, fisher.get(), &crop->score);
    crop->scale = pages.factor;
    // The engine's result replaces the page's black-and-white copy only for a crop that passed the
    // agreement and has a deviation of at least 16. The box stops one pixel short on the right and
    // bottom, matching the divisors w - 1 and h - 1.
    if (engine && crop->score != 0 &&
        Contrast(pages.grey_rows.data(), nullptr, 0, rect.left, rect.top, rect.right - 1, rect.bottom - 1, w - 1,
                 h - 1) >= 16.0f)
        EngineBinarize(work.get(), w, h, bin.get());
    Attach(crop, std::move(bin), std::move(grey), w, h);
    return 1;
}

// Last test for a finished crop: a stripe check answering -1 clears the score. It reads
// crop->binary, so it has to run after the crop was attached.
void StripeEnd(LineCrop* crop) {
    if (crop->score == 0 || !crop->binary || crop->width <= 0 || crop->height <= 0) return;
    std::vector<const uint8_t*> rows(static_cast<size_t>(crop->height));
    for (int32_t y = 0; y < crop->height; ++y) rows[static_cast<size_t>(y)] = crop->binary + static_cast<size_t>(y) * crop->width;
    if (check_stripe_pattern(rows.data(), 0, 0, crop->width - 1, crop->height - 1) == -1) crop->score = 0;
}

// Sets the box and a score of 0 before anything can fail, so every early return leaves the crop
// marked as unusable.
void Enter(LineCrop* crop, const Geometry& g) {
    crop->left = g.left;
    crop->top = g.top;
    crop->right = g.right;
    crop->bottom = g.bottom;
    crop->vertical = g.vertical;
    crop->score = 0;
}

}  // namespace

// The result names the path taken: 1 for the reduced page, 2 for full resolution, 3 for
// sub-sampling, 0 when none finished. A nonzero code does not mean the line is usable; that is
// told by the score.
int32_t crop_text_line(const PassPages& pages, const TextLineBox& candidate, LineCrop* crop, int32_t listLength) {
    const int32_t s = pages.factor;
    const Geometry g = Measure(candidate, s, listLength, false);
    Enter(crop, g);
    // Boxes outside the reduced page are refused before any row pointer is used.
    if (g.wr <= 0 || g.hr <= 0 || g.left < 0 || g.top < 0 || g.right >= pages.rw || g.bottom >= pages.rh) return 0;
    int32_t code = 0;
    try {
        if (g.T >= 20 || s == 1) {
            Region rect{std::max(0, g.left - 2), std::max(0, g.top - 2), 0, 0};
            if (!g.vertical) {
                // With T = 24 and N = 20, a line wider than 480 pixels is cut to end at rect.left
                // + 481.
                rect.right = g.wr > g.T * g.N ? std::min(rect.left + g.T * g.N + 1, pages.rw - 1)
                                              : std::min(g.right + 2, pages.rw - 1);
                rect.bottom = std::min(g.bottom + 2, pages.rh - 1);
            } else {
                rect.right = std::min(g.right + 2, pages.rw - 1);
                rect.bottom = g.hr > g.T * g.N ? std::min(g.top + g.T * g.N + 1, pages.rh - 1)
                                               : std::min(g.bottom + 2, pages.rh - 1);
            }
            code = ReducedPath(pages, rect, crop, true);
        } else {
            // Measured on the bare line without margin, at full resolution. The last full pixel of
            // reduced column 9 at s = 4 is 4 * 10 - 1 = 39.
            const float sigma = Contrast(nullptr, pages.packed, pages.width, s * g.left, s * g.top,
                                         s * (g.right + 1) - 1, s * (g.bottom + 1) - 1, s * g.wr, s * g.hr);
            // Rounding the page size down keeps s * (R.right + 1) within the page width, and
            // likewise for the height, so the full-resolution copy below stays inside the page.
            const Region R = RegionOf(g, pages.width / s, pages.height / s);
            if (line_ink_mostly_removed(pages.raw_rows.data(), pages.bw_rows.data(), R)) return 0;
            // Lines with enough contrast go to the engine at full resolution; fainter ones take
            // the sub-sampled path with background normalisation.
            if (sigma >= 16.0f) {
                const int32_t W2 = s * (R.right - R.left + 1), H2 = s * (R.bottom - R.top + 1);
                const size_t n = static_cast<size_t>(W2) * static_cast<size_t>(H2);
                Buf grey = Alloc(n), bin = Alloc(n);
                if (!grey || !bin) return 0;
                for (int32_t y = 0; y < H2; ++y)
                    std::memcpy(grey.get() + static_cast<size_t>(y) * W2,
                                pages.packed + static_cast<size_t>(s * R.top + y) * pages.width + s * R.left,
                                static_cast<size_t>(W2));
                EngineBinarize(grey.get(), W2, H2, bin.get());
                // Comes before the tight crop because it compares the whole region R with the
                // page.
                binary_simliarity_Vondra(pages.raw_rows.data(), pages.bw_rows.data(), pages.rw, pages.rh, R, s,
                                         bin.get(), W2, H2, &crop->score);
                code = 2;
                // The margin in full-resolution pixels; the cuts may use two thirds of it.
                const int32_t m = g.M * s;
                if (!TightCrop(crop, bin.get(), grey.get(), W2, H2, m, (R.bottom - R.top - g.M) * s,
                               (R.right - R.left - g.M) * s, (2 * m) / 3, g.vertical, s >= 3 && g.hr <= 6, false))
                    crop->score = 0;
                crop->scale = 1;
            } else {
                code = SubsampledPath(pages, g, R, crop, false);
                if (code == 0) return 0;
            }
        }
        StripeEnd(crop);
    } catch (const std::bad_alloc&) {
        // The code keeps its value on this way out, so only the cleared score shows the failure.
        crop->score = 0;
    }
    return code;
}

// Returns a status rather than a path code: a box outside the page gives 0 with a score of 0.
// Contrast and removed ink are not tested here, and lines are cut at 10 thicknesses.
int32_t crop_text_line_inverted(const PassPages& pages, const TextLineBox& candidate, LineCrop* crop) {
    const int32_t s = pages.factor;
    const Geometry g = Measure(candidate, s, 0, true);
    Enter(crop, g);
    if (g.wr <= 0 || g.hr <= 0 || g.left < 0 || g.top < 0 || g.right >= pages.rw || g.bottom >= pages.rh) return 0;
    try {
        int32_t code;
        if (g.T >= 20 || s == 1) {
            Region rect{g.left, g.top, g.right, g.bottom};
            if (!g.vertical && g.wr > 10 * g.T) rect.right = g.left + 10 * g.T - 1;
            if (g.vertical && g.hr > 10 * g.T) rect.bottom = g.top + 10 * g.T - 1;
            code = ReducedPath(pages, rect, crop, false);
        } else {
            code = SubsampledPath(pages, g, RegionOf(g, pages.width / s, pages.height / s), crop, true);
        }
        // Any path that did not finish is reported this way, including a failed binarisation.
        if (code == 0) return kNoMemory;
        StripeEnd(crop);
    } catch (const std::bad_alloc&) {
        crop->score = 0;
        return kNoMemory;
    }
    return 0;
}

}  // namespace orient::lines
