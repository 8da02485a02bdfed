// The polygon region of a run-length table, pixel counts, centroids and
// label sizes (included by RunlenTable.cpp after RunlenBuild.ipp).
#include <cstddef>

#include "recognition/barimage/MemBuffer.h"

#define RT_TEMPLATE template <class Self, class R>
#define RT RunlenTable<Self, R>

namespace barimage::runlen {

// Area and coordinate sums of runs for a rounded centroid.
struct CentroidSums {
    double area = 0, x = 0, y = 0;

    void Add(LONG xs, LONG xe, LONG y0) {
        const int32_t n = xe - xs + 1;
        area += n;
        x += static_cast<int32_t>(static_cast<uint32_t>(n) * static_cast<uint32_t>(xs)) +
             static_cast<int32_t>(static_cast<uint32_t>(n - 1) * static_cast<uint32_t>(n) / 2);
        y += static_cast<int32_t>(static_cast<uint32_t>(n) * static_cast<uint32_t>(y0));
    }
    POINT Result() const {
        if (area == 0) return POINT{0, 0};
        return POINT{static_cast<LONG>(x / area + 0.5), static_cast<LONG>(y / area + 0.5)};
    }
};

template <class Region>
auto* Spans(Region* region) {
    return &region->span[0];
}

}  // namespace barimage::runlen

RT_TEMPLATE
Self& RT::MaxLabel(LONG& width, LONG& height, int flagged) {
    width = height = 0;
    for (LONG i = 0; i < nlabel; ++i) {
        const Label& l = label[i];
        if (flagged && !(l.flag & 1)) continue;
        width = std::max<LONG>(width, l.rect.right - l.rect.left + 1);
        height = std::max<LONG>(height, l.rect.bottom - l.rect.top + 1);
    }
    return static_cast<Self&>(*this);
}

RT_TEMPLATE
POINT RT::Centroid(LONG number) const {
    if (!run || !label || number < 0 || number >= nlabel)
        barimage::runlen::Raise<R>(IMP_E_PARAM, __LINE__, "region");
    barimage::runlen::CentroidSums sums;
    for (const Link* l = label[number].list; l; l = l->next) sums.Add(l->run->xs, l->run->xe, l->run->y);
    return sums.Result();
}

RT_TEMPLATE
Self& RT::CreateRegion(const POINT* points, LONG count) {
    using barimage::runlen::Raise;
    using C = typename R::Coord;
    delete_region();
    if (!points || count < 3 || count > 32) Raise<R>(IMP_E_PARAM, __LINE__, "region");
    LONG xmin = points[0].x, xmax = points[0].x, ymin = points[0].y, ymax = points[0].y;
    bool same = true;
    for (LONG i = 1; i < count; ++i) {
        xmin = std::min(xmin, points[i].x);
        xmax = std::max(xmax, points[i].x);
        ymin = std::min(ymin, points[i].y);
        ymax = std::max(ymax, points[i].y);
        same = same && points[i].x == points[0].x && points[i].y == points[0].y;
    }
    struct Edge {
        double slope, intercept;
        LONG y0, y1;
    };
    Edge edges[32];
    int nedge = 0;
    for (LONG i = 0; i < count; ++i) {
        const POINT& a = points[i];
        const POINT& b = points[(i + 1) % count];
        if (a.y == b.y) continue;
        const double dy = static_cast<double>(a.y) - b.y;
        edges[nedge++] = Edge{(static_cast<double>(a.x) - b.x) / dy,
                              (static_cast<double>(b.x) * a.y - static_cast<double>(b.y) * a.x) / dy, std::min(a.y, b.y),
                              std::max(a.y, b.y)};
    }
    if (!same && nedge < 2) Raise<R>(IMP_E_PARAM, __LINE__, "region");
    const LONG lines = ymax - ymin + 1;
    region = static_cast<Region*>(
        std::calloc(1, offsetof(Region, span) + sizeof(typename R::Span) * static_cast<size_t>(lines)));
    if (!region) Raise<R>(IMP_E_NOMEMORY, __LINE__, "region");
    region->ymin = static_cast<C>(ymin);
    region->ymax = static_cast<C>(ymax);
    region->xmin = static_cast<C>(xmin);
    region->xmax = static_cast<C>(xmax);
    auto* spans = barimage::runlen::Spans(region);
    if (same) {
        spans[0].xl = spans[0].xr = static_cast<C>(xmin);
        return static_cast<Self&>(*this);
    }
    for (LONG y = ymin; y <= ymax; ++y) {
        LONG xl = INT_MAX, xr = INT_MIN;
        for (int e = 0; e < nedge; ++e) {
            if (y < edges[e].y0 || y > edges[e].y1) continue;
            const LONG x = static_cast<LONG>(y * edges[e].slope + edges[e].intercept + 0.5);
            xl = std::min(xl, x);
            xr = std::max(xr, x);
        }
        spans[y - ymin].xl = static_cast<C>(xl);
        spans[y - ymin].xr = static_cast<C>(xr);
    }
    return static_cast<Self&>(*this);
}

RT_TEMPLATE
Self& RT::LblInRegion() {
    if (!label || !region || !run) barimage::runlen::Raise<R>(IMP_E_PARAM, __LINE__, "region");
    const auto* spans = barimage::runlen::Spans(region);
    for (LONG i = 0; i < nlabel; ++i) {
        Label& l = label[i];
        l.flag &= ~1;
        if (!(region->xmax >= l.rect.left && l.rect.right >= region->xmin && region->ymax >= l.rect.top &&
              l.rect.bottom >= region->ymin))
            continue;
        for (const Link* k = l.list; k; k = k->next) {
            const Run& r = *k->run;
            if (r.y < region->ymin || r.y > region->ymax) continue;
            const auto& s = spans[r.y - region->ymin];
            if (r.xe >= s.xl && s.xr >= r.xs) {
                l.flag |= 1;
                break;
            }
        }
    }
    return static_cast<Self&>(*this);
}

RT_TEMPLATE
template <class Visit>
void RT::clip_to_region(Visit visit) {
    MEM_BUFFER<RUNXPOS> pieces;
    const auto* spans = barimage::runlen::Spans(region);
    const LONG lines = rect.bottom - rect.top + 1;
    for (LONG i = 0; i < lines; ++i) {
        const LONG y = rect.top + i;
        if (y < region->ymin) continue;
        if (y > region->ymax) break;
        const auto& s = spans[y - region->ymin];
        for (LONG j = 0; j < rnp[i].n; ++j) {
            Run& r = rnp[i].run[j];
            r.label = -1;
            if (r.xe < s.xl || s.xr < r.xs) continue;
            const RUNXPOS piece{std::max<LONG>(r.xs, s.xl), std::min<LONG>(r.xe, s.xr)};
            pieces.append(piece);
            r.label = pieces.size - 1;
            visit(piece, y);
        }
    }
}

RT_TEMPLATE
LONG RT::CountInRegion() {
    if (!region || !run || !rnp) barimage::runlen::Raise<R>(IMP_E_PARAM, __LINE__, "region");
    LONG total = 0;
    clip_to_region([&](const RUNXPOS& p, LONG) { total += p.x1 - p.x0 + 1; });
    return total;
}

RT_TEMPLATE
LONG RT::CountInRegion(LONG number, RECT* inside) {
    if (!run || !region || !label || number < 0 || number >= nlabel)
        barimage::runlen::Raise<R>(IMP_E_PARAM, __LINE__, "region");
    const auto* spans = barimage::runlen::Spans(region);
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    LONG total = 0;
    for (const Link* k = label[number].list; k; k = k->next) {
        const Run& r = *k->run;
        if (r.y < region->ymin || r.y > region->ymax) continue;
        const auto& s = spans[r.y - region->ymin];
        if (r.xe < s.xl || s.xr < r.xs) continue;
        const LONG x0 = std::max<LONG>(r.xs, s.xl), x1 = std::min<LONG>(r.xe, s.xr);
        total += x1 - x0 + 1;
        box.left = std::min(box.left, x0);
        box.right = std::max(box.right, x1);
        box.top = std::min<LONG>(box.top, r.y);
        box.bottom = std::max<LONG>(box.bottom, r.y);
    }
    if (inside) *inside = box;
    return total;
}

RT_TEMPLATE
POINT RT::CentroidRegion(LONG* count, int useRegion) {
    using barimage::runlen::Raise;
    barimage::runlen::CentroidSums sums;
    if (useRegion) {
        if (!run || !region || !rnp) Raise<R>(IMP_E_PARAM, __LINE__, "region");
        clip_to_region([&](const RUNXPOS& p, LONG y) { sums.Add(p.x0, p.x1, y); });
    } else {
        if (!run) Raise<R>(IMP_E_PARAM, __LINE__, "region");
        for (LONG i = 0; i < nrun; ++i) sums.Add(run[i].xs, run[i].xe, run[i].y);
    }
    if (count) *count = static_cast<LONG>(sums.area);
    return sums.Result();
}

RT_TEMPLATE
LONG RT::Count() const {
    if (!run) barimage::runlen::Raise<R>(IMP_E_PARAM, __LINE__, "region");
    LONG total = 0;
    for (LONG i = 0; i < nrun; ++i) total += run[i].xe - run[i].xs + 1;
    return total;
}

RT_TEMPLATE
RECT RT::RectRegion(const Run* runs, LONG count) {
    if (!runs || count <= 0) return RECT{0, 0, 0, 0};
    RECT r{runs[0].xs, runs[0].y, runs[0].xe, runs[0].y};
    for (LONG i = 1; i < count; ++i) {
        r.left = std::min<LONG>(r.left, runs[i].xs);
        r.top = std::min<LONG>(r.top, runs[i].y);
        r.right = std::max<LONG>(r.right, runs[i].xe);
        r.bottom = std::max<LONG>(r.bottom, runs[i].y);
    }
    return r;
}

RT_TEMPLATE
RECT RT::RectRegion(const RunlenTable& t) {
    if (!t.run || t.nrun <= 0) return RECT{0, 0, 0, 0};
    if (!t.rnp) return RectRegion(t.run, t.nrun);
    RECT r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (LONG i = 0; i <= t.rect.bottom - t.rect.top; ++i) {
        const Ptr& e = t.rnp[i];
        if (e.n <= 0) continue;
        if (r.top == INT_MAX) r.top = t.rect.top + i;
        r.bottom = t.rect.top + i;
        r.left = std::min<LONG>(r.left, e.run[0].xs);
        r.right = std::max<LONG>(r.right, e.run[e.n - 1].xe);
    }
    return r;
}

#undef RT
#undef RT_TEMPLATE
