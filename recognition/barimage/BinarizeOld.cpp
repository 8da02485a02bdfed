// Window Niblack binarisation with quadrant windows, flat-region cleanup and
// boundary peeling.
#include "recognition/barimage/BinarizeOld.h"

#include "recognition/barimage/BitKernels.h"
#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr const char* kBinarizeOldUnit = "others/cimp_binarize_old.cpp";

constexpr CImpBinarizeOld::tag_NIBLACK kDefault{208, 96, {0, 0, 0}, 10, 30, 1, 1, 1, 0, 11, 0, 0};

struct Stats {
    LONG count = 0;
    int64_t sum = 0;
    int min = 32767;
    int max = 0;

    void add(int g) {
        ++count;
        sum += g;
        min = std::min(min, g);
        max = std::max(max, g);
    }
    int range() const { return max - min; }
    int mean() const { return static_cast<int>((sum + count / 2) / count); }
};

inline bool bitAt(const CImpImage& img, LONG x, LONG y) { return barimage::testBit(img.lp(y), x); }

inline void setBitAt(CImpImage& img, LONG x, LONG y) { barimage::setBit(img.lp(y), x); }

// The weighted 3 x 3 mean: (the 8 neighbours + 4 x the pixel + 6) / 12.
int smoothMean(const CImpImage& g, LONG x, LONG y) {
    int sum = 0;
    for (LONG yy = y - 1; yy <= y + 1; ++yy) {
        const unsigned char* row = g.lp(yy);
        sum += row[x - 1] + row[x] + row[x + 1];
    }
    sum += 3 * g.lp(y)[x];
    return (sum + 6) / 12;
}

// Statistics of the window of half size a around (x, y) clipped to the
// rectangle; min and max are followed only while the rows read so far stay
// within min_contrast, since the decision no longer needs them after that.
Stats windowStats(const CImpImage& g, const RECT& r, LONG x, LONG y, LONG a, int minContrast) {
    const LONG x0 = std::max(x - a, r.left), x1 = std::min(x + a, r.right);
    const LONG y0 = std::max(y - a, r.top), y1 = std::min(y + a, r.bottom);
    Stats s;
    bool track = true;
    for (LONG yy = y0; yy <= y1; ++yy) {
        const unsigned char* row = g.lp(yy);
        if (track) {
            for (LONG xx = x0; xx <= x1; ++xx) s.add(row[xx]);
            track = s.range() <= minContrast;
        } else {
            for (LONG xx = x0; xx <= x1; ++xx) s.sum += row[xx];
            s.count += x1 - x0 + 1;
        }
    }
    return s;
}

// Region statistics over the whole image: the window, or its quadrant of the
// smallest range when the window has contrast and that quadrant has none.
Stats regionStats(const CImpImage& g, LONG x, LONG y, LONG a, int minContrast) {
    // A side that would cross the image's edge is cut back to the pixel.
    const LONG x0 = x - a < 0 ? x : x - a;
    const LONG x1 = x + a >= g.xsize ? x : x + a;
    const LONG y0 = y - a < 0 ? y : y - a;
    const LONG y1 = y + a >= g.ysize ? y : y + a;
    Stats whole, q[4];
    for (LONG yy = y0; yy <= y1; ++yy) {
        const unsigned char* row = g.lp(yy);
        for (LONG xx = x0; xx <= x1; ++xx) {
            const int v = row[xx];
            whole.add(v);
            if (yy <= y && xx <= x) q[0].add(v);
            if (yy <= y && xx >= x) q[1].add(v);
            if (yy >= y && xx <= x) q[2].add(v);
            if (yy >= y && xx >= x) q[3].add(v);
        }
    }
    if (whole.range() <= minContrast) return whole;
    const Stats* best = nullptr;
    for (const Stats& s : q)
        if (s.count >= 2 && (best == nullptr || s.range() < best->range())) best = &s;
    if (best == nullptr || best->range() > minContrast) return whole;
    return *best;
}

// Black when the window has contrast and the pixel lies below its mean less
// the offset, or when the window is flat and dark.
bool localBlack(const Stats& s, int grey, const CImpBinarizeOld::tag_NIBLACK& p) {
    if (s.range() > p.min_contrast) return grey < s.mean() - p.mean_offset;
    return s.mean() < p.flat_threshold;
}

void pixelPass(const CImpImage& g, const RECT& r, const CImpBinarizeOld::tag_NIBLACK& p, CImpImage& sure,
               CImpImage& local) {
    const LONG a = (p.window_size - 1) / 2;
    const bool quadrant = (p.options & 1) != 0;
    const LONG xa = std::max(r.left, LONG{1}), xb = std::min(r.right, g.xsize - 2);
    const LONG ya = std::max(r.top, LONG{1}), yb = std::min(r.bottom, g.ysize - 2);
    for (LONG y = ya; y <= yb; ++y) {
        const unsigned char* row = g.lp(y);
        for (LONG x = xa; x <= xb; ++x) {
            const int grey = row[x];
            if (grey >= p.candidate_max) continue;
            const LONG ox = x - r.left, oy = y - r.top;
            if (quadrant) {
                if (p.smooth_test && smoothMean(g, x, y) >= p.candidate_max) continue;
                if (grey <= p.sure_black_max) {
                    setBitAt(sure, ox, oy);
                    continue;
                }
                if (localBlack(regionStats(g, x, y, a, p.min_contrast), grey, p)) setBitAt(local, ox, oy);
            } else {
                if (grey <= p.sure_black_max) {
                    setBitAt(sure, ox, oy);
                    continue;
                }
                if (p.smooth_test && smoothMean(g, x, y) >= p.candidate_max) continue;
                if (localBlack(windowStats(g, r, x, y, a, p.min_contrast), grey, p)) setBitAt(local, ox, oy);
            }
        }
    }
}

// Clears local pixels that do not touch a sure pixel and lie in a flat,
// light region.
void flatCleanup(const CImpImage& g, const RECT& r, const CImpBinarizeOld::tag_NIBLACK& p, const CImpImage& sure,
                 CImpImage& local) {
    CImpImage grown(sure);
    grown.Expand(1, nullptr);
    CImpImage candidates(sure);
    candidates.Or(local).Andnot(grown);
    const LONG a = (p.window_size - 1) / 2;
    for (LONG y = 0; y < candidates.ysize; ++y)
        for (LONG x = 0; x < candidates.xsize; ++x) {
            if (!bitAt(candidates, x, y)) continue;
            const Stats s = regionStats(g, r.left + x, r.top + y, a, p.min_contrast);
            if (s.range() <= p.min_contrast && s.mean() >= p.flat_threshold) local.Plot(x, y, 1, -1);
        }
}

// Clears boundary pixels of the local result that have a white 8-neighbour
// of no greater source grey.
void peelBoundary(const CImpImage& g, const RECT& r, const CImpImage& sure, CImpImage& local) {
    CImpImage both(sure);
    both.Or(local);
    CImpImage grown(sure);
    grown.Expand(1, nullptr);
    CImpImage boundary(both);
    boundary.Edge(0, "a").Andnot(grown);
    const LONG w = both.xsize, h = both.ysize;
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            if (!bitAt(boundary, x, y)) continue;
            const int v = g.lp(r.top + y)[r.left + x];
            bool peel = false;
            for (LONG dy = -1; dy <= 1 && !peel; ++dy)
                for (LONG dx = -1; dx <= 1 && !peel; ++dx) {
                    const LONG qx = x + dx, qy = y + dy;
                    if ((dx == 0 && dy == 0) || qx < 0 || qy < 0 || qx >= w || qy >= h) continue;
                    peel = !bitAt(both, qx, qy) && g.lp(r.top + qy)[r.left + qx] <= v;
                }
            if (peel) local.Plot(x, y, 1, -1);
        }
}

}  // namespace

const CImpBinarizeOld::tag_NIBLACK* CImpBinarizeOld::getDefNiblackParam() { return &kDefault; }

void CImpBinarizeOld::Niblack(CImpImage& image, const tag_NIBLACK* param, const RECT* rect) {
    if (image.bitcnt == 1) return;
    if (image.data == nullptr || image.bitcnt != 8) ImpRaiseText(IMP_E_PARAM, 81, kBinarizeOldUnit);
    RECT r;
    if (const LONG status = CImpImage::checkRect(&image, rect, &r); status != 0)
        ImpRaiseText(static_cast<DWORD>(status), 86, kBinarizeOldUnit);
    tag_NIBLACK p = param ? *param : kDefault;
    if (p.window_size < 3 || p.window_size % 2 == 0) ImpRaiseText(IMP_E_PARAM, 96, kBinarizeOldUnit);
    if (p.flat_threshold <= 0) p.flat_threshold = (p.sure_black_max + p.candidate_max + 1) / 2;

    const LONG w = r.right - r.left + 1, h = r.bottom - r.top + 1;
    CImpImage sure(w, h, image.xdpi, image.ydpi, 1);
    CImpImage local(w, h, image.xdpi, image.ydpi, 1);
    pixelPass(image, r, p, sure, local);
    if (p.options & 4) flatCleanup(image, r, p, sure, local);
    if (p.options & 2) peelBoundary(image, r, sure, local);

    CImpImage result(sure);
    result.Or(local);
    if (p.black_noise_size > 0) result.Noisecut(p.black_noise_size, p.black_noise_size, nullptr);
    if (p.white_noise_size > 0) result.Not().Noisecut(p.white_noise_size, p.white_noise_size, nullptr).Not();
    image.Set(result);
}
