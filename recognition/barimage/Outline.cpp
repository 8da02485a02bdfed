// Outline tracing: crack records between neighbouring lines, linked into
// closed chains, turned into points and nested by containment.
#include "recognition/barimage/Outline.h"

#include "recognition/barimage/ImpException.h"
#include "recognition/barimage/ImpImage.h"
#include "recognition/barimage/MemBuffer.h"
#include "recognition/barimage/Runlen.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr const char* kOutlineUnit = "imp_outline";
constexpr LONG kLineNullImage = 391;
constexpr LONG kOutlineLineBitcnt = 396;
constexpr LONG kLineRect = 400;
constexpr LONG kLineChain = 221;
constexpr LONG kLineKind = 268;
constexpr LONG kLineParent = 340;

enum Kind : LONG { kTopCrack = 0, kUp = 1, kBottomCrack = 2, kDown = 3 };
constexpr LONG kInChain = 0x20;
constexpr LONG kChainStart = 0x40;
constexpr LONG kNone = INT_MAX;

LONG KindOf(const RUNLENGTH32& r) { return r.label & 7; }

// Crack records of one boundary from the runs of its upper and lower lines.
void Cracks(const RUNLENGTH32* upper, LONG nu, const RUNLENGTH32* lower, LONG nl, LONG y,
            MEM_BUFFER<RUNLENGTH32>& out) {
    auto put = [&](LONG x0, LONG x1, LONG kind) { out.append(RUNLENGTH32{x0, x1, y, kind}); };
    LONG iu = 0;
    LONG il = 0;
    int64_t pu = nu > 0 ? upper[0].xs : kNone;
    int64_t ue = nu > 0 ? upper[0].xe : kNone;
    int64_t pl = nl > 0 ? lower[0].xs : kNone;
    int64_t le = nl > 0 ? lower[0].xe : kNone;
    bool flag = false;
    auto nextUpper = [&] {
        ++iu;
        pu = iu < nu ? upper[iu].xs : kNone;
        ue = iu < nu ? upper[iu].xe : kNone;
        flag = false;
    };
    auto nextLower = [&] {
        ++il;
        pl = il < nl ? lower[il].xs : kNone;
        le = il < nl ? lower[il].xe : kNone;
    };
    while (iu < nu || il < nl) {
        if (ue < pl) {
            if (!flag) put(static_cast<LONG>(pu), static_cast<LONG>(pu), kUp);
            put(static_cast<LONG>(ue + 1), static_cast<LONG>(pu), kBottomCrack);
            nextUpper();
        } else if (le < pu) {
            put(static_cast<LONG>(pl), static_cast<LONG>(le + 1), kTopCrack);
            put(static_cast<LONG>(le + 1), static_cast<LONG>(le + 1), kDown);
            nextLower();
        } else {
            if (pl < pu) {
                put(static_cast<LONG>(pl), static_cast<LONG>(pu), kTopCrack);
                if (!flag) {
                    flag = true;
                    put(static_cast<LONG>(pu), static_cast<LONG>(pu), kUp);
                }
            } else {
                if (!flag) {
                    flag = true;
                    put(static_cast<LONG>(pu), static_cast<LONG>(pu), kUp);
                }
                if (pu < pl) put(static_cast<LONG>(pl), static_cast<LONG>(pu), kBottomCrack);
            }
            if (ue < le) {
                pu = pl = ue + 1;
                nextUpper();
            } else {
                put(static_cast<LONG>(le + 1), static_cast<LONG>(le + 1), kDown);
                const bool both = ue == le;
                pu = pl = le + 1;
                nextLower();
                if (both) nextUpper();
            }
        }
    }
}

// Point in contour by the crossing rule of the contour's own steps.
bool Inside(POINT p, const POINT* q, LONG m) {
    int events = 0;
    for (LONG k = 0; k < m; ++k) {
        const POINT& c = q[k];
        if (c.x == p.x && c.y == p.y) return true;
        const POINT& pred = q[k == 0 ? m - 1 : k - 1];
        if (c.y == p.y && c.x > p.x && pred.y > p.y) ++events;
        if (c.y > p.y && pred.y == p.y && pred.x > p.x) ++events;
    }
    return (events & 1) != 0;
}

}  // namespace

COutline::~COutline() { Delete(); }

void COutline::Delete() {
    std::free(outline);
    std::free(point);
    outline = nullptr;
    point = nullptr;
    noutline = 0;
    npoint = 0;
}

COutline& COutline::swap(COutline& other) {
    std::swap(outline, other.outline);
    std::swap(point, other.point);
    std::swap(noutline, other.noutline);
    std::swap(npoint, other.npoint);
    return *this;
}

COutline& COutline::Build(const IMP_IMAGE* image, const RECT* rect) {
    if (image == nullptr) ImpRaise(IMP_E_PARAM, kLineNullImage, kOutlineUnit);
    CImpImage wrapped(*image, 1);
    return Build(wrapped, rect);
}

COutline& COutline::Build(CImpImage& image, const RECT* rect) {
    if (image.bitcnt != 1 || image.data == nullptr) ImpRaise(IMP_E_PARAM, kOutlineLineBitcnt, kOutlineUnit);
    RECT r;
    if (CImpImage::checkRect(&image, rect, &r) != 0) ImpRaise(IMP_E_PARAM, kLineRect, kOutlineUnit);
    const LONG lines = r.bottom - r.top + 1;

    // Crack records, boundary by boundary, with an index per boundary.
    MEM_BUFFER<RUNLENGTH32> cracks;
    MEM_BUFFER<RUNLENPTR32> index;  // run holds an offset into cracks until the end
    CRunlen32 table[2];
    std::vector<LONG> starts(static_cast<size_t>(lines) + 2, 0);
    for (LONG i = 0; i <= lines; ++i) {
        const LONG y = r.top + i;
        if (i < lines) table[i % 2].OneLine(image.lp(y), r.left, r.right, y, 0);
        const CRunlen32* up = i > 0 ? &table[(i - 1) % 2] : nullptr;
        const CRunlen32* low = i < lines ? &table[i % 2] : nullptr;
        starts[static_cast<size_t>(i)] = cracks.size;
        Cracks(up ? up->run : nullptr, up ? up->nrun : 0, low ? low->run : nullptr, low ? low->nrun : 0, y, cracks);
        std::sort(cracks.data + starts[static_cast<size_t>(i)], cracks.data + cracks.size,
                  [](const RUNLENGTH32& a, const RUNLENGTH32& b) { return a.xs < b.xs; });
    }
    starts[static_cast<size_t>(lines) + 1] = cracks.size;
    auto boundary = [&](LONG y) -> std::pair<RUNLENGTH32*, LONG> {
        const LONG i = y - r.top;
        if (i < 0 || i > lines) return {nullptr, 0};
        const LONG s = starts[static_cast<size_t>(i)];
        return {cracks.data + s, starts[static_cast<size_t>(i) + 1] - s};
    };

    // Chains, then points and records.
    MEM_BUFFER<RUNLENGTH32*> chain;
    MEM_BUFFER<Outline> outs;
    MEM_BUFFER<POINT> pts;
    MEM_BUFFER<POINT> cur;
    for (LONG k = 0; k < cracks.size; ++k) {
        RUNLENGTH32* s = cracks.data + k;
        if (KindOf(*s) != kTopCrack || (s->label & (kInChain | kChainStart)) != 0) continue;
        s->label |= kChainStart;
        chain.size = 0;
        RUNLENGTH32* c = s;
        while (true) {
            c->label |= kInChain;
            chain.append(c);
            const LONG kind = KindOf(*c);
            const LONG y = c->y + (kind == kUp ? -1 : (kind == kDown ? 1 : 0));
            auto [recs, n] = boundary(y);
            LONG from = 0;
            if (n >= 32) {
                from = static_cast<LONG>(std::lower_bound(recs, recs + n, c->xe,
                                                          [](const RUNLENGTH32& a, LONG x) { return a.xs < x; }) -
                                         recs);
            }
            RUNLENGTH32* best = nullptr;
            LONG bestTurn = 5;
            for (LONG j = from; j < n && (n < 32 || recs[j].xs == c->xe); ++j) {
                if (recs[j].xs != c->xe) continue;
                const LONG turn = (KindOf(recs[j]) - kind + 4) % 4;
                if (turn < bestTurn) {
                    bestTurn = turn;
                    best = recs + j;
                }
            }
            if (best == nullptr) ImpRaise(IMP_E_SELECTOR, kLineChain, kOutlineUnit);
            if (best == s) break;
            c = best;
        }
        // Points of the chain.
        cur.size = 0;
        auto add = [&](LONG x, LONG y) {
            if (cur.size > 0 && cur.data[cur.size - 1].x == x && cur.data[cur.size - 1].y == y) return;
            cur.append(POINT{x, y});
        };
        const RUNLENGTH32* leftmost = nullptr;
        for (LONG i = 0; i < chain.size; ++i) {
            const RUNLENGTH32& e = *chain.data[i];
            switch (KindOf(e)) {
            case kTopCrack:
                for (LONG x = e.xs; x < e.xe; ++x) add(x, e.y);
                break;
            case kUp:
                add(e.xs, e.y - 1);
                break;
            case kBottomCrack:
                for (LONG x = e.xs - 1; x >= e.xe; --x) add(x, e.y - 1);
                break;
            default:
                add(e.xs - 1, e.y);
                break;
            }
            if ((KindOf(e) == kUp || KindOf(e) == kDown) && (leftmost == nullptr || e.xs < leftmost->xs)) leftmost = &e;
        }
        if (cur.size > 1 && cur.data[cur.size - 1].x == cur.data[0].x && cur.data[cur.size - 1].y == cur.data[0].y)
            --cur.size;
        if (leftmost == nullptr) ImpRaise(IMP_E_SELECTOR, kLineKind, kOutlineUnit);
        if (cur.size < 2) continue;
        Outline o{pts.size, cur.size, RECT{cur.data[0].x, cur.data[0].y, cur.data[0].x, cur.data[0].y},
                  KindOf(*leftmost) == kDown ? 1 : 0, -1, 0};
        for (LONG i = 0; i < cur.size; ++i) {
            const POINT& p = cur.data[i];
            o.rect.left = std::min(o.rect.left, p.x);
            o.rect.right = std::max(o.rect.right, p.x);
            o.rect.top = std::min(o.rect.top, p.y);
            o.rect.bottom = std::max(o.rect.bottom, p.y);
            pts.append(p);
        }
        outs.append(o);
    }

    // Order by top, outer contours first; then the nearest enclosing contour.
    std::sort(outs.data, outs.data + outs.size, [](const Outline& a, const Outline& b) {
        return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.hole < b.hole;
    });
    for (LONG i = 0; i < outs.size; ++i) {
        Outline& o = outs.data[i];
        for (LONG j = i - 1; j >= 0; --j) {
            const Outline& p = outs.data[j];
            if (p.hole == o.hole) continue;
            if (p.rect.left > o.rect.left || p.rect.top > o.rect.top || p.rect.right < o.rect.right ||
                p.rect.bottom < o.rect.bottom)
                continue;
            if (!Inside(pts.data[o.start], pts.data + p.start, p.length)) continue;
            o.parent = j;
            break;
        }
        if (o.hole && o.parent < 0) ImpRaise(IMP_E_SELECTOR, kLineParent, kOutlineUnit);
    }

    // The arrays leave their buffers without copying.
    COutline result;
    result.outline = outs.size > 0 ? outs.data : nullptr;
    result.noutline = outs.size;
    result.point = pts.size > 0 ? pts.data : nullptr;
    result.npoint = pts.size;
    if (outs.size > 0) outs.attached = 1;
    if (pts.size > 0) pts.attached = 1;
    return swap(result);
}
