// Drawing runs back into images, the transposition of a table and the
// label under a point (included by RunlenTable.cpp).
#include <memory>
#include <new>

#include "recognition/barimage/BitKernels.h"

#define RT_TEMPLATE template <class Self, class R>
#define RT RunlenTable<Self, R>

namespace barimage::runlen {

// Draws pixels xs..xe (clipped to the line) of one line of any depth.
inline void DrawSpan(unsigned char* line, LONG width, LONG bitcnt, LONG xs, LONG xe, LONG value) {
    xs = std::max<LONG>(xs, 0);
    xe = std::min<LONG>(xe, width - 1);
    if (xs > xe) return;
    if (bitcnt == 1) {
        FillBits(line, xs, xe, value != 0);
    } else if (bitcnt == 8) {
        std::memset(line + xs, value & 0xFF, static_cast<size_t>(xe - xs + 1));
    } else {
        const unsigned char rgb[3] = {static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
                                      static_cast<unsigned char>(value)};
        for (unsigned char* p = line + 3 * xs; xs <= xe; ++xs, p += 3) std::memcpy(p, rgb, 3);
    }
}

}  // namespace barimage::runlen

RT_TEMPLATE
void RT::Draw(unsigned char* line, LONG width, const Run& r, int set) {
    barimage::runlen::DrawSpan(line, width, 1, r.xs, r.xe, set != 0);
}

RT_TEMPLATE
void RT::Draw(unsigned char* line, LONG width, LONG bitcnt, const Run& r, LONG value) {
    barimage::runlen::DrawSpan(line, width, bitcnt == 1 || bitcnt == 8 ? bitcnt : 24, r.xs, r.xe, bitcnt == 1 ? value != 0 : value);
}

RT_TEMPLATE
void RT::Draw(IMP_IMAGE* image, const Label* component, const POINT* origin, int set) const {
    if (!image || !image->data || !component) barimage::runlen::Raise<R>(IMP_E_PARAM, __LINE__, "draw");
    const POINT o = origin ? *origin : POINT{0, 0};
    for (const Link* k = component->list; k; k = k->next) {
        const LONG y = k->run->y - o.y;
        if (y < 0 || y >= image->ysize) continue;
        barimage::runlen::DrawSpan(image->data + static_cast<ptrdiff_t>(y) * image->xbyte, image->xsize, 1,
                                   k->run->xs - o.x, k->run->xe - o.x, set != 0);
    }
}

RT_TEMPLATE
void RT::Draw(CImpImage& image, const Label* component, LONG value, const POINT* origin) const {
    if (!image.data || !component) barimage::runlen::Raise<R>(IMP_E_PARAM, __LINE__, "draw");
    CImpImage::StandAlone(&image);
    const POINT o = origin ? *origin : POINT{0, 0};
    for (const Link* k = component->list; k; k = k->next) {
        const LONG y = k->run->y - o.y;
        if (y < 0 || y >= image.ysize) continue;
        barimage::runlen::DrawSpan(image.lp(y), image.xsize, image.bitcnt, k->run->xs - o.x, k->run->xe - o.x, value);
    }
}

// Calls put(line in the image, run) for the runs that fall on the image's
// lines, walking the index (or, without one, the run array).
RT_TEMPLATE
template <class Put>
void RT::walk_lines(LONG height, const POINT* origin, Put put) const {
    const POINT o = origin ? *origin : POINT{0, 0};
    if (!rnp) {
        for (LONG i = 0; i < nrun; ++i) {
            const LONG y = run[i].y - o.y;
            if (y >= 0 && y < height) put(y, run[i].xs - o.x, run[i].xe - o.x);
        }
        return;
    }
    for (LONG i = 0; i <= rect.bottom - rect.top; ++i) {
        const LONG y = rect.top + i - o.y;
        if (y < 0) continue;
        if (y >= height) break;
        for (LONG j = 0; j < rnp[i].n; ++j) put(y, rnp[i].run[j].xs - o.x, rnp[i].run[j].xe - o.x);
    }
}

RT_TEMPLATE
void RT::Draw(IMP_IMAGE* image, const POINT* origin, int set) const {
    if (!image || !image->data) barimage::runlen::Raise<R>(IMP_E_PARAM, __LINE__, "draw");
    walk_lines(image->ysize, origin, [&](LONG y, LONG xs, LONG xe) {
        barimage::runlen::DrawSpan(image->data + static_cast<ptrdiff_t>(y) * image->xbyte, image->xsize, 1, xs, xe,
                                   set != 0);
    });
}

RT_TEMPLATE
void RT::Draw(CImpImage& image, LONG value, const POINT* origin) const {
    if (!image.data) barimage::runlen::Raise<R>(IMP_E_PARAM, __LINE__, "draw");
    CImpImage::StandAlone(&image);
    walk_lines(image.ysize, origin, [&](LONG y, LONG xs, LONG xe) {
        barimage::runlen::DrawSpan(image.lp(y), image.xsize, image.bitcnt, xs, xe, value);
    });
}

RT_TEMPLATE
Self& RT::Rotate() {
    if (!rnp && nrun > 0) make_rnp(1);
    RunlenTable made;
    if (rnp && nrun > 0) {
        const LONG left = rect.left, columns = rect.right - rect.left + 1;
        std::unique_ptr<LONG[]> open(new (std::nothrow) LONG[static_cast<size_t>(columns > 0 ? columns : 1)]);
        if (!open) barimage::runlen::Raise<R>(IMP_E_NOMEMORY, __LINE__, "rotate");
        std::fill(open.get(), open.get() + columns, -1);
        LONG lastWithRuns = 0;
        auto close = [&](LONG from, LONG to) {  // columns from..to, relative to left
            for (LONG c = from; c <= to; ++c)
                if (open[c] >= 0) {
                    made.add_runlen(open[c], lastWithRuns, left + c);
                    open[c] = -1;
                }
        };
        bool previousEmpty = false, lastVisitedHadRuns = false;
        for (LONG i = 0; i <= rect.bottom - rect.top; ++i) {
            const Ptr& e = rnp[i];
            if (e.n == 0 && previousEmpty) continue;
            const LONG y = rect.top + i;
            LONG cursor = 0;
            for (LONG j = 0; j < e.n; ++j) {
                const LONG cs = std::max<LONG>(e.run[j].xs, rect.left) - left;
                const LONG ce = std::min<LONG>(e.run[j].xe, rect.right) - left;
                if (cs > ce) continue;
                close(cursor, cs - 1);
                for (LONG c = std::max(cs, cursor); c <= ce; ++c)
                    if (open[c] < 0) open[c] = y;
                cursor = std::max(cursor, ce + 1);
            }
            close(cursor, columns - 1);
            previousEmpty = e.n == 0;
            lastVisitedHadRuns = e.n > 0;
            if (e.n > 0) lastWithRuns = y;
        }
        if (lastVisitedHadRuns) close(0, columns - 1);
        made.make_rnp(1);
    }
    swap(made);
    return static_cast<Self&>(*this);
}

#undef RT
#undef RT_TEMPLATE
