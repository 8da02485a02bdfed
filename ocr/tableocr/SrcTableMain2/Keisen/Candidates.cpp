/*
 * Searches a page for horizontal and then vertical ruled-line candidates. extractKeisenCandidates
 * owns one CandWork block, whose planes makeDirCandidates fills: binarised ink goes to the class
 * map, edges to the edge map, and combineClassMap folds both into class bits per pixel.
 * labelCandidates turns those bits into list entries in two passes, ink and then edges, into the
 * same list. The free map, zero under characters and the area's rectangles, is built once and
 * shared by both directions. The order of steps matters, because the edge map becomes scratch
 * space once it has been combined.
 */
#include "ocr/tableocr/SrcTableMain2/Keisen/Candidates.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcTableMain2/ImageAnalysis.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kCandUnit = "SrcTableMain2/Keisen/ExtractCandidates";

// Rounds up to a multiple of 4, so a width of 10 gives a stride of 12. The byte maps are indexed
// with this stride, not with the width.
int GrayStride(int width) { return (width + 3) / 4 * 4; }

// Runs `fn(pos, cell&)` over every line of the rectangle in the direction's
// order: rows for direction 1, columns for direction 2. begin(line) starts a
// line, end(last) ends it.
template <class Begin, class Cell, class End>
void ForLines(const EkRect& r, int direction, int stride, uint8_t* map, Begin begin, Cell cell, End end) {
    // The callbacks get absolute page positions, not offsets into the rectangle, and the accessor
    // lets them reach back to earlier cells of the line. The rectangle is not clipped here, so it
    // must already lie within the map.
    if (direction == 1) {
        for (int y = r.y0; y <= r.y1; ++y) {
            uint8_t* row = map + static_cast<size_t>(stride) * y;
            begin();
            for (int x = r.x0; x <= r.x1; ++x) cell(x, [row](int i) -> uint8_t& { return row[i]; });
            end(r.x0, r.x1, [row](int i) -> uint8_t& { return row[i]; });
        }
    } else {
        for (int x = r.x0; x <= r.x1; ++x) {
            uint8_t* col = map + x;
            begin();
            for (int y = r.y0; y <= r.y1; ++y)
                cell(y, [col, stride](int i) -> uint8_t& { return col[static_cast<size_t>(stride) * i]; });
            end(r.y0, r.y1, [col, stride](int i) -> uint8_t& { return col[static_cast<size_t>(stride) * i]; });
        }
    }
}

}  // namespace

// Carves the planes out of one zeroed block: three byte planes of S, an int16 plane of 2 * S
// bytes, an int32 line buffer and a half-size plane. For 100 by 50, S is 5000, the line buffer
// takes 404 bytes and the half plane 25 * 52 = 1300, 26704 in total. S is a multiple of 4, which
// keeps the offsets of the wider planes aligned. Returns 1 with an empty record when memory runs
// out.
int allocCandWork(CandWork* w, int width, int height) {
    const size_t S = static_cast<size_t>(GrayStride(width)) * height;
    const size_t line = 4 * static_cast<size_t>(std::max(width, height) + 1);
    const size_t half = static_cast<size_t>((height + 1) / 2) * static_cast<size_t>(((width + 1) / 2 + 3) / 4 * 4);
    const size_t total = 5 * S + line + half;
    *w = CandWork{};
    w->block = static_cast<uint8_t*>(tracked_calloc(total, 1, kCandUnit, __LINE__));
    if (!w->block) return 1;
    w->width = width;
    w->height = height;
    w->blockSize = static_cast<int32_t>(std::min<size_t>(total, 0x7FFFFFFF));
    w->classMap = w->block;
    w->edgeMap = w->block + S;
    w->freeMap = w->block + 2 * S;
    w->smoothPlane = reinterpret_cast<int16_t*>(w->block + 3 * S);
    w->linePlane = reinterpret_cast<int32_t*>(w->block + 5 * S);
    w->halfPlane = w->block + 5 * S + line;
    return 0;
}

// classMap and edgeMap lie side by side, so one call of 2 * S covers both. freeMap is the third
// plane and is kept unless asked for; the remaining planes follow from 3 * S.
void clearCandWork(CandWork* w, int alsoFreeMap) {
    if (!w->block) return;
    const size_t S = static_cast<size_t>(GrayStride(w->width)) * w->height;
    std::memset(w->classMap, 0, 2 * S);
    if (alsoFreeMap) std::memset(w->freeMap, 0, S);
    std::memset(w->block + 3 * S, 0, static_cast<size_t>(w->blockSize) - 3 * S);
}

// The record is reset after the release, so it keeps no plane pointer into the freed block.
void freeCandWork(CandWork* w) {
    tracked_free(w->block, kCandUnit, __LINE__);
    *w = CandWork{};
}

// Bounds are inclusive and not clipped, so callers must keep them on the map. The early return
// matters because a negative width would turn into a huge size_t count; an empty y range just
// skips the loop.
void clearBox(uint8_t* map, int stride, int x0, int y0, int x1, int y1) {
    if (x0 > x1) return;
    for (int y = y0; y <= y1; ++y) std::memset(map + static_cast<size_t>(stride) * y + x0, 0, static_cast<size_t>(x1 - x0 + 1));
}

// Zeroes the free map under the boxes of live labels and in a ring one pixel wide around them. The
// box is cleared unconditionally, but a ring pixel whose lineFlags carry a bit of 0x11 stays free,
// so flagged pixels right beside a character remain available. Unless allKinds is set, entries of
// other values than 2 and 3 are skipped.
void clearCharArea(uint8_t* freeMap, int width, int height, const EkLabelMap* labels, const uint8_t* lineFlags,
                   int allKinds) {
    const int gs = GrayStride(width);
    for (int32_t i = 0; i < labels->count; ++i) {
        const EkLabelRec& e = labels->table[i];
        if (e.link < 0) continue;
        if (!allKinds && e.value != 2 && e.value != 3) continue;
        clearBox(freeMap, gs, e.x0, e.y0, e.x1, e.y1);
        // The ring is clamped to the page. A box of x 10..20, y 5..8 gets rows 4 and 9 over x
        // 9..21, plus columns 9 and 21 on rows 5..8.
        const int top = std::max(0, e.y0 - 1), bottom = std::min(height - 1, e.y1 + 1);
        const int left = std::max(0, e.x0 - 1), right = std::min(width - 1, e.x1 + 1);
        for (int y = top; y <= bottom; ++y) {
            const bool ringRow = y < e.y0 || y > e.y1;
            for (int x = left; x <= right; ++x) {
                if (!ringRow && x >= e.x0 && x <= e.x1) continue;
                const size_t k = static_cast<size_t>(gs) * y + x;
                if (!(lineFlags[k] & 0x11)) freeMap[k] = 0;
            }
        }
    }
}

// A rectangle is four consecutive values x0, y0, x1, y1, with both ends included.
void clearRects(int width, int count, uint8_t* freeMap, const int32_t* rects) {
    const int gs = GrayStride(width);
    for (int i = 0; i < count; ++i) {
        const int32_t* r = rects + 4 * i;
        clearBox(freeMap, gs, r[0], r[1], r[2], r[3]);
    }
}

// Starts with the whole map free, then takes away the character boxes and the area's rectangles.
// Either source may be null, but lineFlags must come along with the labels.
void initFreeMap(CandWork* w, const KeisenArea* area, const EkLabelMap* charLabels, const uint8_t* lineFlags) {
    const size_t S = static_cast<size_t>(GrayStride(w->width)) * w->height;
    std::memset(w->freeMap, 7, S);
    if (charLabels && charLabels->table) clearCharArea(w->freeMap, w->width, w->height, charLabels, lineFlags, 0);
    if (area && area->rects) clearRects(w->width, area->rectCount, w->freeMap, area->rects);
}

// Works in place: runs of at most minLen cells are erased and small gaps in longer ones filled.
// len counts the run with its gaps, run the cells since the last gap, gap the width of that gap.
// With minLen 4 and bridge 1, the cells 1 1 0 0 1 0 reach len 5 at the fifth cell, and the next
// zero fills the two gap cells, giving 1 1 1 1 1 0. Once len exceeds minLen it is not reset until
// the next line.
void filterRuns(int width, const EkRect* rect, uint8_t* map, int minLen, int bridge, int classSensitive,
                int direction) {
    const int stride = GrayStride(width);
    int len = 0, run = 0, gap = 0, prev = 0;
    bool inGap = false;
    ForLines(
        *rect, direction, stride, map,
        [&] {
            len = run = gap = prev = 0;
            inGap = false;
        },
        [&](int x, auto at) {
            const int v = at(x);
            // In class-sensitive mode a nonzero cell of another value does not extend the run; it
            // takes the same path below as a zero.
            if (v != 0 && !(classSensitive && run > 0 && v != prev)) {
                ++len;
                ++run;
                inGap = false;
                prev = v;
                return;
            }
            if (len == 0) return;
            // The run is long enough to keep. Its gap is filled once cells have followed it, with
            // the value of the first of them.
            if (len > minLen) {
                if (gap == 0) {
                    gap = 1;
                    inGap = true;
                    ++len;
                } else {
                    if (run > 0) {
                        const uint8_t fill = at(x - run);
                        for (int i = x - run - gap; i <= x - run - 1; ++i) at(i) = fill;
                    }
                    if (inGap && gap <= bridge) {
                        ++gap;
                        inGap = true;
                        ++len;
                    } else {
                        gap = 0;
                        inGap = false;
                    }
                }
                run = prev = 0;
                return;
            }
            // A run that is still short tolerates one gap of up to bridge + 1 cells. In
            // class-sensitive mode a change of value, zero included, puts the gap beyond the
            // limit, so short runs get no bridging there.
            if (classSensitive && v != prev) gap = bridge + 1;
            if (gap == 0 || (inGap && gap <= bridge)) {
                ++gap;
                inGap = true;
                ++len;
                run = prev = 0;
            } else {
                // Wipes the short run together with the gap cells counted in len, then restarts. A
                // nonzero cell of another class becomes the first cell of the next run.
                for (int i = x - len; i < x; ++i) at(i) = 0;
                gap = 0;
                inGap = false;
                prev = v;
                len = run = v == 0 ? 0 : 1;
            }
        },
        [&](int first, int last, auto at) {
            // A line can end with a run still open: a short one is erased here, and a long one
            // gets the gap filled that would otherwise wait for the next break.
            if (len >= 1 && len <= minLen) {
                for (int i = last - len + 1; i <= last; ++i)
                    if (i >= first) at(i) = 0;
            } else if (gap && run) {
                const uint8_t fill = at(last - run + 1);
                for (int i = last - run - gap + 1; i <= last - run; ++i)
                    if (i >= first) at(i) = fill;
            }
        });
}

// Ink gives 4; an edge adds 8, or 0x18 when its low four bits are nonzero, so ink over an edge
// value of 3 becomes 0x1C. Pixels outside the rectangle are cleared.
void combineClassMap(CandWork* w, const EkRect* r) {
    const int gs = GrayStride(w->width);
    for (int y = 0; y < w->height; ++y) {
        uint8_t* c = w->classMap + static_cast<size_t>(gs) * y;
        const uint8_t* e = w->edgeMap + static_cast<size_t>(gs) * y;
        for (int x = 0; x < w->width; ++x) {
            if (y < r->y0 || y > r->y1 || x < r->x0 || x > r->x1) {
                c[x] = 0;
                continue;
            }
            int v = c[x] ? 4 : 0;
            if (e[x]) v += (e[x] & 0x0F) ? 0x18 : 8;
            c[x] = static_cast<uint8_t>(v);
        }
    }
}

// Replaces the class map by plain ink over the whole rectangle. No edge bits are set, so the later
// edge pass finds nothing to label.
void fillRegionClass(CandWork* w, const EkRect* r) {
    const int gs = GrayStride(w->width);
    for (int y = 0; y < w->height; ++y) {
        uint8_t* c = w->classMap + static_cast<size_t>(gs) * y;
        for (int x = 0; x < w->width; ++x) c[x] = (y < r->y0 || y > r->y1 || x < r->x0 || x > r->x1) ? 0 : 4;
    }
}

// Clears edge responses around ink runs of at least minRunLen, since a line already found as ink
// would otherwise come back as edge candidates. The class map must still hold plain ink, so this
// has to run before combineClassMap adds edge bits.
void eraseSolidLineEdges(CandWork* w, const EkRect* rect, int minRunLen, int edgeBand, int direction) {
    const int gs = GrayStride(w->width), W = w->width, H = w->height;
    const EkRect r{std::max(0, rect->x0), std::max(0, rect->y0), std::min(W - 1, rect->x1), std::min(H - 1, rect->y1)};
    const auto clear = [&](int line, int from, int to) {
        // The band reaches edgeBand + 1 lines to either side: with edgeBand 2, an ink run in row
        // 50 clears edge rows 47..53.
        if (direction == 1) clearBox(w->edgeMap, gs, from, std::max(0, line - edgeBand - 1), to, std::min(H - 1, line + edgeBand + 1));
        else clearBox(w->edgeMap, gs, std::max(0, line - edgeBand - 1), from, std::min(W - 1, line + edgeBand + 1), to);
    };
    if (direction == 1) {
        for (int y = r.y0; y <= r.y1; ++y) {
            const uint8_t* c = w->classMap + static_cast<size_t>(gs) * y;
            for (int x = r.x0; x <= r.x1;) {
                if (!c[x]) {
                    ++x;
                    continue;
                }
                int e = x;
                while (e <= r.x1 && c[e]) ++e;
                // e is one past the run, so the cleared box extends one cell beyond it unless the
                // rectangle ends there.
                if (e - x >= minRunLen) clear(y, x, std::min(e, r.x1));
                x = e;
            }
        }
    } else {
        for (int x = r.x0; x <= r.x1; ++x) {
            for (int y = r.y0; y <= r.y1;) {
                if (!w->classMap[static_cast<size_t>(gs) * y + x]) {
                    ++y;
                    continue;
                }
                int e = y;
                while (e <= r.y1 && w->classMap[static_cast<size_t>(gs) * e + x]) ++e;
                if (e - y >= minRunLen) clear(x, y, std::min(e, r.y1));
                y = e;
            }
        }
    }
}

bool hasDoubleLine(int percent, const uint8_t* map, int stride, int first, int last, int from, int to, int direction) {
    // first..last: the lines of the band; from..to: their extent along.
    const int n = to - from + 1;
    // Looks for two dense lines with a sparse one between them. With percent 75 over 100 cells,
    // dense means more than 75 set and sparse fewer than 25; a line in between leaves the state as
    // it was.
    if (n <= 0) return false;
    int state = 0;  // 0 nothing, 1 dense seen, 2 sparse after dense
    for (int l = first; l <= last; ++l) {
        int on = 0;
        for (int i = from; i <= to; ++i)
            on += (direction == 1 ? map[static_cast<size_t>(stride) * l + i] : map[static_cast<size_t>(stride) * i + l]) != 0;
        const bool dense = 100 * on > percent * n, sparse = 100 * (n - on) > percent * n;
        if (dense) {
            if (state == 2) return true;
            state = 1;
        } else if (sparse && state == 1) {
            state = 2;
        }
    }
    return false;
}

// Clears the edges of the given dotted lines if their confidence is at least 60 and they are long
// or show a double line in the edge map. The others keep their edges and can still become edge
// candidates.
void eraseDottedLineEdges(CandWork* w, const KeisenLine* dotted, int count, int edgeBand, int longLineLen,
                          int direction) {
    const int gs = GrayStride(w->width), W = w->width, H = w->height, e = edgeBand / 2;
    for (int i = 0; i < count; ++i) {
        const KeisenLine& l = dotted[i];
        if (l.confidence < 60) continue;
        if (direction == 1) {
            const int b0 = std::max(0, l.y0 - e), b1 = std::min(H - 1, l.y1 + e);
            if (l.x1 - l.x0 > longLineLen || hasDoubleLine(75, w->edgeMap, gs, b0, b1, l.x0, l.x1, 1)) {
                // Two boxes, one around either side of the line, leave the middle of a thick one
                // alone: with e = 2 and y from 50 to 60, rows 48..52 and 58..62 are cleared and
                // 53..57 stay.
                clearBox(w->edgeMap, gs, l.x0, std::max(0, l.y0 - e), l.x1, std::min(H - 1, l.y0 + e));
                clearBox(w->edgeMap, gs, l.x0, std::max(0, l.y1 - e), l.x1, std::min(H - 1, l.y1 + e));
            }
        } else {
            const int b0 = std::max(0, l.x0 - e), b1 = std::min(W - 1, l.x1 + e);
            if (l.y1 - l.y0 > longLineLen || hasDoubleLine(75, w->edgeMap, gs, b0, b1, l.y0, l.y1, 2)) {
                clearBox(w->edgeMap, gs, std::max(0, l.x0 - e), l.y0, std::min(W - 1, l.x0 + e), l.y1);
                clearBox(w->edgeMap, gs, std::max(0, l.x1 - e), l.y0, std::min(W - 1, l.x1 + e), l.y1);
            }
        }
    }
}

// Fills one-pixel holes across the line direction between two ink pixels, at least one of them
// without an edge bit. The edge map serves as the mark plane and loses its content, so the edges
// must have been combined before.
void bridgeAcrossGaps(CandWork* w, const EkRect* r, int direction) {
    const int gs = GrayStride(w->width), W = w->width, H = w->height;
    const size_t S = static_cast<size_t>(gs) * H;
    std::memset(w->edgeMap, 0, S);
    const uint8_t* c = w->classMap;
    uint8_t* mark = w->edgeMap;
    const ptrdiff_t step = direction == 1 ? gs : 1;
    // The margins keep k - 2 * step and k + 2 * step on the page: horizontal lines need two spare
    // rows above and below, vertical ones two spare columns.
    const int x0 = std::max(r->x0, direction == 1 ? 1 : 2), x1 = std::min(r->x1, W - (direction == 1 ? 2 : 3));
    const int y0 = std::max(r->y0, direction == 1 ? 2 : 1), y1 = std::min(r->y1, H - (direction == 1 ? 3 : 2));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const size_t k = static_cast<size_t>(gs) * y + x;
            if (!(c[k] & 4) || (c[k] & 8)) continue;
            if (c[k - 2 * step] & 4) mark[k - step] = 1;
            if (c[k + 2 * step] & 4) mark[k + step] = 1;
        }
    // Marks are applied in a second pass, so a filled pixel does not itself seed further filling.
    // Its edge bits stay.
    for (int y = std::max(0, r->y0); y <= std::min(H - 1, r->y1); ++y)
        for (int x = std::max(0, r->x0); x <= std::min(W - 1, r->x1); ++x) {
            const size_t k = static_cast<size_t>(gs) * y + x;
            if (mark[k]) w->classMap[k] |= 4;
        }
}

// Sorts top to bottom, then left to right, with the larger pixel count first among equal boxes.
// The link breaks the remaining ties.
int cmpCandH(const void* pa, const void* pb) {
    const auto* a = static_cast<const EkLabelRec*>(pa);
    const auto* b = static_cast<const EkLabelRec*>(pb);
    const int ka[4] = {a->y0, a->y1, a->x0, a->x1}, kb[4] = {b->y0, b->y1, b->x0, b->x1};
    for (int i = 0; i < 4; ++i)
        if (ka[i] != kb[i]) return ka[i] < kb[i] ? -1 : 1;
    if (a->pixels != b->pixels) return a->pixels > b->pixels ? -1 : 1;
    return (a->link > b->link) - (a->link < b->link);
}

// The order of cmpCandH with the axes swapped, so vertical candidates come left to right.
int cmpCandV(const void* pa, const void* pb) {
    const auto* a = static_cast<const EkLabelRec*>(pa);
    const auto* b = static_cast<const EkLabelRec*>(pb);
    const int ka[4] = {a->x0, a->x1, a->y0, a->y1}, kb[4] = {b->x0, b->x1, b->y0, b->y1};
    for (int i = 0; i < 4; ++i)
        if (ka[i] != kb[i]) return ka[i] < kb[i] ? -1 : 1;
    if (a->pixels != b->pixels) return a->pixels > b->pixels ? -1 : 1;
    return (a->link > b->link) - (a->link < b->link);
}

// Extents are differences of inclusive bounds, hence the + 1. A candidate must reach minLineLen
// and be at least five times as long as thick: 50 by 10 can pass, 50 by 11 cannot.
bool isLongCandidate(const EkLabelRec* e, const KeisenParam* p, int direction) {
    const int along = candAlong(*e, direction), across = candAcross(*e, direction);
    return !(along + 1 < p->minLineLen || along + 1 < 5 * (across + 1));
}

// Rejection just sets the link to -1; the entry stays in the table. Entries whose link is already
// 0 or below are not touched.
void dropShortCandidates(const KeisenParam* p, EkLabelMap* list, int direction) {
    for (int32_t i = 0; i < list->count; ++i) {
        EkLabelRec& e = list->table[i];
        if (e.link > 0 && !isLongCandidate(&e, p, direction)) e.link = -1;
    }
}

int labelCandidates(const EkRect* rect, const uint8_t* classMap, int width, int height, EkLabelMap* list,
                    const KeisenParam* param, int c, int d) {
    // This runs twice on the same list, so the edge pass meets the ink labels in the map and adds
    // to them. When a later stage fails, the list is released before the code is returned.
    if (!list || !list->map) return 2;
    const int gs = GrayStride(width);
    const int y0 = std::max(rect->y0, 1), y1 = std::min(rect->y1, height - 2);
    const int x0 = std::max(rect->x0, 1), x1 = std::min(rect->x1, width - 2);
    // Cells outside the search rectangle, and at least the outermost pixel of the page, become -1,
    // which the loop below skips. Inner cells keep the labels of an earlier pass.
    for (int y = 0; y < height; ++y) {
        int32_t* row = EkCell(list, 0, y);
        if (y < y0 || y > y1) {
            std::fill(row, row + width, -1);
            continue;
        }
        std::fill(row, row + std::max(0, x0), -1);
        if (x1 + 1 < width) std::fill(row + x1 + 1, row + width, -1);
    }
    const int n0 = list->count;
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* cls = classMap + static_cast<size_t>(gs) * y;
        int32_t* row = EkCell(list, 0, y);
        for (int x = x0; x <= x1; ++x) {
            const int px = cls[x];
            if (!(px & c)) continue;
            const int32_t l = row[x];
            // A pixel owned by a label of this class is left alone, while one owned by a label of
            // another class can still be relabelled.
            if (l < 0 || (l > 0 && l <= list->count && (list->table[l - 1].value & c))) continue;
            // Direction and class make up the label's value: a horizontal ink pixel gives 4 | 1 =
            // 5, a horizontal rising edge 8 | 0x10 | 1 = 0x19.
            const int32_t kind = c == kCandInk ? (d | kCandInk) : (kCandEdge | (px & kCandRising) | d);
            const int32_t second = ((px & kCandEdge) ? (d | (px & kCandRising)) : d) | kCandClass;
            int flags = 0;
            const int32_t t = EkLabelMergeNeighbours(row + x, list, kind, second, &flags, 0, n0 == 0);
            int32_t label = l;
            // A result of 0 starts a new label, numbered count + 1. Otherwise the found label is
            // taken if the pixel has none or a higher one.
            if (t == 0) {
                label = list->count + 1;
            } else if (l == 0 || t < l) {
                if (flags & 2) EkLabelAbsorbNeighbours(list, row + x, kind, second);
                label = t;
            }
            if (label == l) continue;
            if (const int rc = EkLabelSetPixel(row + x, label, list, x, y, kind, 0)) {
                EkLabelFree(list);
                return rc;
            }
        }
    }
    if (list->count == 0) return 0;
    EkLabelRecalcAll(list);
    // The callback receives an untyped context, so the parameters and the direction travel in this
    // struct, which outlives the call.
    struct Drop {
        const KeisenParam* param;
        int d;
    } const drop{param, d};
    const auto dropShort = [](EkLabelMap* l, const void* c) {
        const auto* k = static_cast<const Drop*>(c);
        dropShortCandidates(k->param, l, k->d);
    };
    if (const int rc = EkLabelResolveCompactSort(list, dropShort, &drop, d == 1 ? cmpCandH : cmpCandV)) {
        EkLabelFree(list);
        return rc;
    }
    return 0;
}

int makeDirCandidates(CandWork* w, HrImageInfo* info, const EkLabelMap* charLabels, EkLabelMap* list,
                      const KeisenLine* dotted, int dottedCount, const KeisenParam* p, int d) {
    // The steps before labelling shape the class map; those after it work on list entries. Ink
    // candidates are split, merged and checked for flatness before edge candidates join them.
    const int m = p->window, W = info->width, H = info->height;
    // The table grown by m on all sides but kept m / 2 from the page border. With W = 1000 and m =
    // 20, a left of 5 gives 10 and a right of 990 gives 989.
    const EkRect r{std::max(info->left - m, m / 2), std::max(info->top - m, m / 2), std::min(info->right + m, W - m / 2 - 1),
                   std::min(info->bottom + m, H - m / 2 - 1)};
    const int32_t rect[4] = {r.x0, r.y0, r.x1, r.y1};
    uint8_t* classMap = w->classMap;
    if (const int rc = binarizeNiblackForRuledLine(info, rect, p->binWindowA, p->binWindowB, p->binConstant, w->freeMap,
                                                   d, &classMap))
        return rc;
    filterRuns(W, &r, w->classMap, p->minLineLen, 1, 0, d);
    if (!isLargeArea(info, p)) {
        std::memset(w->edgeMap, 0, static_cast<size_t>(GrayStride(W)) * H);
        fillRegionClass(w, &r);
    } else {
        makeEdgeDirectionMap(info, rect, p->edgeTrim, w->freeMap, w->smoothPlane, w->linePlane, w->halfPlane, d,
                             w->edgeMap);
        // Comes before the run filter, so that short fragments left by the clearing can be removed
        // with the other short runs.
        eraseDottedLineEdges(w, dotted, dottedCount, p->edgeBand, p->longLineLen, d);
        filterRuns(W, &r, w->edgeMap, p->minRunLen, 1, 1, d);
        eraseSolidLineEdges(w, &r, p->minRunLen, p->edgeBand, d);
        combineClassMap(w, &r);
    }
    bridgeAcrossGaps(w, &r, d);
    if (const int rc = labelCandidates(&r, w->classMap, W, H, list, p, kCandInk, d)) return rc;
    if (const int rc = splitCandidates(info, list, d)) return rc;
    mergeSameRoot(list, p, d);
    checkFlatCandidates(0, info, list, list->count, p, d, kCandInk);
    if (const int rc = labelCandidates(&r, w->classMap, W, H, list, p, kCandEdge, d)) return rc;
    // An empty list is not an error here; the caller stops on fewer than two entries.
    if (list->count == 0) return 0;
    dropCharEdges(p, list, info, charLabels, d);
    trimEdgeCandidates(list, (p->edgeTrim + 1) / 2, kCandEdge, d);
    if (list->count > 0) checkFlatCandidates(0, info, list, list->count, p, d, kCandEdge);
    mergeCollinear(list, p, kCandInk, d);
    mergeCollinear(list, p, 0, d);
    dropThickEdges(list, info, p, d);
    if (const int rc = splitCandidates(info, list, d)) return rc;
    mergeOverlapping(info, list, p, d);
    return 0;
}

// The work planes are released on success and failure alike. The lists stay with the caller when
// both directions gave at least two candidates.
int extractKeisenCandidates(HrImageInfo* info, const EkLabelMap* charLabels, EkLabelMap* hList, EkLabelMap* vList,
                            const KeisenLine* hDotted, int hDottedCount, const KeisenLine* vDotted, int vDottedCount,
                            const KeisenParam* param, const KeisenArea* tableArea, const uint8_t* lineFlags) {
    CandWork work{};
    const EkRect table{info->left, info->top, info->right, info->bottom};
    const auto fail = [&](int rc) {
        EkLabelFree(hList);
        EkLabelFree(vList);
        freeCandWork(&work);
        return rc;
    };
    if (const int rc = EkLabelInit(&table, hList, info->width, info->height)) return fail(rc);
    if (const int rc = EkLabelInit(&table, vList, info->width, info->height)) return fail(rc);
    if (allocCandWork(&work, info->width, info->height)) return fail(1);
    initFreeMap(&work, tableArea, charLabels, lineFlags);
    if (const int rc = makeDirCandidates(&work, info, charLabels, hList, hDotted, hDottedCount, param, 1)) return fail(rc);
    // fail also serves this exit without an error: both lists are freed and 0 is returned, so
    // callers must look at the counts as well as the code.
    if (hList->count < 2) return fail(0);
    // Clears what the horizontal pass left behind but keeps the free map, which holds for both
    // directions.
    clearCandWork(&work, 0);
    if (const int rc = makeDirCandidates(&work, info, charLabels, vList, vDotted, vDottedCount, param, 2)) return fail(rc);
    if (vList->count < 2) return fail(0);
    // Needs the finished horizontal list, which is why the vertical direction comes second.
    if (const int rc = dropVerticalInGaps(vList, info, hList, hDotted, hDottedCount, param)) return fail(rc);
    freeCandWork(&work);
    return 0;
}
