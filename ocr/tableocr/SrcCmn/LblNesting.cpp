/*
 * Works out what lies in the box of a labelled component besides the component itself: inside
 * components, frame pieces and references to other labels. lbl_label copies the page into a padded
 * buffer, sorts the labels by area, lets FindOverlaps separate isolated labels from containers,
 * and has BuildNests analyse the containers from small to large. The scan relabels ever smaller
 * windows and recognises the container's own pieces by tracing their outline in the whole page.
 * Its recursive steps share one Ctx, so the page copy must be restored after each labelling and
 * each level needs its own stretch of workBoxes.
 */
#include "ocr/tableocr/SrcCmn/LblNesting.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/LabelTools.h"
#include "ocr/tableocr/SrcCmn/Outline.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Label numbers in ascending area, at positions 1..count. Both arrays belong to the caller and
// need count + 1 entries; lbl_label fills them and returns 20 if either is null. Being globals,
// they allow one analysis at a time.
int32_t* g_lblSortIndex = nullptr;
int32_t* g_lblSortArea = nullptr;

namespace {

// Inclusive corners, so a box from x 3 to x 3 has width 1.
struct Box {
    int x1, y1, x2, y2;
    bool operator==(const Box&) const = default;
    int W() const { return x2 - x1 + 1; }
    int H() const { return y2 - y1 + 1; }
};

Box BoxOf(const LblRect& r) { return {r.x1, r.y1, r.x2, r.y2}; }
Box BoxOf(const LblInfo& r) { return {r.x1, r.y1, r.x2, r.y2}; }

// Packs each corner value into 16 bits, which needs coordinates of 0 to 65535; equal keys then
// mean equal boxes.
uint64_t Key(const Box& b) {
    return static_cast<uint64_t>(b.x1) | static_cast<uint64_t>(b.y1) << 16 | static_cast<uint64_t>(b.x2) << 32 |
           static_cast<uint64_t>(b.y2) << 48;
}

// A label map over a box; values outside the box read 0.
struct MapView {
    const int32_t* map = nullptr;
    // The default box is empty, so a view without a map reads 0 at each point.
    Box box{0, 0, -1, -1};
    int At(int x, int y) const {
        if (!map || x < box.x1 || x > box.x2 || y < box.y1 || y > box.y2) return 0;
        return map[static_cast<size_t>(box.W()) * (y - box.y1) + (x - box.x1)];
    }
};

struct InnerKey {
    uint64_t key;
    int32_t label;
};

// State handed through the recursive scan. It owns nothing: lbl_label allocates and frees copy,
// save and inner, and the other buffers come from its caller. mapBuf holds one map at a time, the
// one the MapView of the current scan points to.
struct Ctx {
    uint8_t* copy;  // the padded page: one white row above, one white byte at the right
    int width;      // of the copy in pixels (page width + 8)
    int height;     // of the copy in rows (page height + 2)
    uint8_t* save;
    int32_t* mapBuf;
    int32_t* rowBuf;
    void* work;
    // Shared by the recursion levels through an offset: a level with offset f and n labels uses
    // entries f + 1 to f + n, and the next level starts at f + n + 1.
    LblRect* workBoxes;
    LblInfo* info;
    LblOverlap* overlap;
    LblRegion* regions;
    int regionCount = 0;
    // The inside labels of the container being analysed, by box.
    InnerKey* inner = nullptr;
    int innerCount = 0;
};

constexpr int kFail = -1;

// Labels the box's window of the copy with its one-pixel frame cleared.
void LabelInBox(Ctx& c, const Box& b, LblRect* boxes, int* count) {
    *count = 0;
    // border_clear keeps the pixel at left but clears from right on, hence a window from x1 to x2
    // + 1. Rows y1 - 1 and y2 + 1 are blanked so that components are cut at the box edge; the
    // padding of the copy makes room for this.
    border_save_clear(c.copy, c.width, b.x1, b.y1 - 1, b.x2 + 1, b.y2 + 1, c.save);
    int n = 0;
    if (lbefs_xy_label(c.copy, c.rowBuf, c.work, c.width, b.x1, b.y1 - 1, b.x2 + 1, b.y2 + 1, &n, &boxes) >= 0)
        *count = n;
    // Put back whether or not the labelling worked, because later windows and outline traces read
    // the same copy.
    border_restore(c.copy, c.width, b.x1, b.y1 - 1, b.x2 + 1, b.y2 + 1, c.save);
}

// The same with a label map, compacted afterwards to the box itself.
void LabelInBoxMap(Ctx& c, const Box& b, LblRect* boxes, int* count) {
    *count = 0;
    border_save_clear(c.copy, c.width, b.x1, b.y1 - 1, b.x2 + 1, b.y2 + 1, c.save);
    int n = 0;
    const bool ok =
        newlb3_xy_label(c.copy, c.mapBuf, c.work, c.width, b.x1, b.y1 - 1, b.x2 + 1, b.y2 + 1, &n, &boxes) >= 0;
    border_restore(c.copy, c.width, b.x1, b.y1 - 1, b.x2 + 1, b.y2 + 1, c.save);
    if (!ok) return;
    *count = n;
    // The map rows are the window's (x1 .. x2 + 1, y1 - 1 .. y2 + 1); keep the box.
    const size_t from = static_cast<size_t>(b.W() + 1), to = static_cast<size_t>(b.W());
    // Drops the blanked top row and the extra right column. With W 3, row 0 moves from word 4 to 0
    // and row 1 from word 8 to 3; in ascending order no row lands on words still to be read.
    for (int r = 0; r < b.H(); ++r) std::memmove(c.mapBuf + to * r, c.mapBuf + from * (r + 1), to * sizeof(int32_t));
}

int AddRegion(Ctx& c, const Box& b, int kind, int flag, int level) {
    // One entry stays free, so the finished list with its kind-3 end fits the same capacity.
    if (c.regionCount + 1 >= kLblRegionCapacity) return kFail;
    c.regions[c.regionCount++] = LblRegion{static_cast<int16_t>(b.x1), static_cast<int16_t>(b.y1),
                                           static_cast<int16_t>(b.x2), static_cast<int16_t>(b.y2),
                                           static_cast<uint8_t>(kind), static_cast<uint8_t>(flag),
                                           static_cast<uint8_t>(level), 0};
    return 0;
}

int AddReference(Ctx& c, int label, int level) {
    if (c.regionCount + 1 >= kLblRegionCapacity) return kFail;
    // The flag repeats the referenced label's no_list. Callers refer to labels that are done, so
    // that value is final here.
    c.regions[c.regionCount++] = LblRegion{static_cast<int16_t>(label), 0, 0, 0, 2, c.info[label].no_list,
                                           static_cast<uint8_t>(level), 0};
    return 0;
}

// The inside label of the container with exactly this box, or 0.
int FindInner(const Ctx& c, const Box& b) {
    const uint64_t k = Key(b);
    const InnerKey* begin = c.inner;
    const InnerKey* end = begin + c.innerCount;
    // The array is sorted by key and then by label, so among labels with the same box the lowest
    // number is returned.
    const InnerKey* it = std::lower_bound(begin, end, k, [](const InnerKey& e, uint64_t v) { return e.key < v; });
    return it != end && it->key == k ? it->label : 0;
}

// Which edges of the box the component's box shares: 1 left, 2 right, 4 top, 8 bottom.
int EdgeCode(const Box& j, const Box& b) {
    // A box flush with left and top gives 1 + 4 = 5; 15 means all four edges and 0 none.
    return (j.x1 == b.x1) + 2 * (j.x2 == b.x2) + 4 * (j.y1 == b.y1) + 8 * (j.y2 == b.y2);
}

// The bounding box of the outline traced from (x, y): x1, y1, x2, y2.
struct Traced {
    uint16_t box[4];
};

Traced TraceBox(const Ctx& c, int x, int y, int dir, int sense) {
    Traced o;
    // The trace runs on the whole copy, so a piece cut off by a window still yields the box of the
    // full component it belongs to.
    trace_outline(c.copy, c.width, c.height, x, y, dir, sense, o.box);
    return o;
}

bool Same(const Traced& o, const Box& b) {
    return o.box[0] == b.x1 && o.box[1] == b.y1 && o.box[2] == b.x2 && o.box[3] == b.y2;
}

bool Black(const Ctx& c, int x, int y) {
    return tbl_bit(c.copy + static_cast<size_t>(c.width / 8) * y, x);
}

// Marks the components of box b (map compacted to b) whose outline in the
// whole page is the container box g as frame pieces (numbers after the
// components'). The components' count when any was marked, else 0.
int MarkFramePieces(Ctx& c, const Box& b, const LblRect* comps, int size, const Box& g) {
    const MapView map{c.mapBuf, b};
    // Pieces get numbers from size + 1 up, so one comparison with size later separates them from
    // the other components.
    int next = size, marked = 0;
    for (int j = 1; j <= size; ++j) {
        const Box jb = BoxOf(comps[j]);
        const int code = EdgeCode(jb, b);
        // A piece cut out of the container must reach an edge of b. Code 0 does not, and 15 is a
        // component that spans b itself.
        if (code < 1 || code > 14) continue;
        // The line searched, its direction of search, the start direction and the sense.
        int sx = -1, sy = -1, dir = 2, sense = 1;
        const auto searchRow = [&](int row, bool rightward) {
            if (rightward) {
                for (int x = jb.x1; x <= jb.x2; ++x)
                    if (map.At(x, row) == j) return sx = x, sy = row, true;
            } else {
                for (int x = jb.x2; x >= jb.x1; --x)
                    if (map.At(x, row) == j) return sx = x, sy = row, true;
            }
            return false;
        };
        const auto searchColumn = [&](int col) {
            for (int y = jb.y1; y <= jb.y2; ++y)
                if (map.At(col, y) == j) return sx = col, sy = y, true;
            return false;
        };
        // Start pixel, direction and sense belong together for each edge pattern. Code 5 (left and
        // top) starts at the component's rightmost pixel in the top row, code 9 (left and bottom)
        // at its rightmost one in the bottom row, and code 6 (right and top) at the leftmost one
        // in the top row.
        switch (code) {
            case 1: searchColumn(jb.x1), dir = 4, sense = -1; break;
            case 2: searchColumn(jb.x2), dir = 4, sense = 1; break;
            case 4:
            case 6: searchRow(b.y1, true), dir = 2, sense = 1; break;
            case 5: searchRow(b.y1, false), dir = 6, sense = -1; break;
            case 9: searchRow(b.y2, false), dir = 6, sense = 1; break;
            // Left and right (and top) edges only: the component's own top row.
            case 3:
            case 7: searchRow(jb.y1, true), dir = 2, sense = 1; break;
            default: searchRow(b.y2, true), dir = 2, sense = -1; break;
        }
        // A trace needs a black start pixel; without one the component stays unmarked.
        if (sx < 0 || !Black(c, sx, sy)) continue;
        if (!Same(TraceBox(c, sx, sy, dir, sense), g)) continue;
        ++next;
        marked = 1;
        for (int y = jb.y1; y <= jb.y2; ++y)
            for (int x = jb.x1; x <= jb.x2; ++x) {
                // Boxes of components can overlap, so just the pixels holding j change. With size
                // 3 the first piece found becomes 4 and the second 5.
                int32_t& v = c.mapBuf[static_cast<size_t>(b.W()) * (y - b.y1) + (x - b.x1)];
                if (v == j) v = next;
            }
    }
    // The count doubles as the threshold for MapBorderHas and ScanPieces.
    return marked ? size : 0;
}

// Looks for a frame piece, a value above t, on the edge of x. The two rows cover the corners, so
// the columns leave them out.
bool MapBorderHas(const MapView& map, const Box& x, int t) {
    for (int col = x.x1; col <= x.x2; ++col)
        if (map.At(col, x.y1) > t || map.At(col, x.y2) > t) return true;
    for (int row = x.y1 + 1; row <= x.y2 - 1; ++row)
        if (map.At(x.x1, row) > t || map.At(x.x2, row) > t) return true;
    return false;
}

int ScanRegion(Ctx& c, const Box& g, int t, int e, int f, const MapView& map);

// Labels the window x again and records the components that are frame pieces. A component counts
// when one piece number of the map occurs on all four edges of its box, which ties the new
// labelling to the older map's numbers. The inside of each piece is then scanned one level deeper.
int ScanPieces(Ctx& c, const Box& x, int t, int u, int f, const MapView& map) {
    if (f > kLblWorkBoxLimit) return kFail;
    LblRect* boxes = c.workBoxes + f;
    int n = 0;
    LabelInBox(c, x, boxes, &n);
    for (int k = 1; k <= n; ++k) {
        const Box r = BoxOf(boxes[k]);
        int last = -1;
        for (int y = r.y1; y <= r.y2; ++y) {
            const int v = map.At(r.x1, y);
            // Consecutive pixels with the same number are tested once.
            if (v <= t || v == last) continue;
            last = v;
            bool right = false, top = false, bottom = false;
            for (int yy = r.y1; yy <= r.y2 && !right; ++yy) right = map.At(r.x2, yy) == v;
            for (int xx = r.x1; xx <= r.x2 && !(top && bottom); ++xx) {
                top = top || map.At(xx, r.y1) == v;
                bottom = bottom || map.At(xx, r.y2) == v;
            }
            if (!(right && top && bottom)) continue;
            if (AddRegion(c, r, 1, 0, u) < 0) return kFail;
            if (ScanRegion(c, r, t, u + 1, f + n + 1, map) < 0) return kFail;
            // One match settles this component, so it is entered once even if another piece number
            // also reaches all its edges.
            break;
        }
    }
    return 0;
}

// The map-free path for large components: their frame pieces by outline tracing.
int TraceDescend(Ctx& c, const Box& x, const Box& g, int b, int off) {
    if (off > kLblWorkBoxLimit) return kFail;
    if (AddRegion(c, x, 0, 0, b) < 0) return kFail;
    LblRect* boxes = c.workBoxes + off;
    int n = 0;
    LabelInBox(c, x, boxes, &n);
    for (int k = 1; k <= n; ++k) {
        const Box r = BoxOf(boxes[k]);
        const int code = EdgeCode(r, x);
        if (code < 1 || code > 14) continue;
        const int sx = find_outline_start(c.copy, c.width, r.x1, r.y1, r.x2, r.y2);
        // A start left of the box cannot belong to r and is treated as not found.
        if (sx < r.x1 || !Black(c, sx, r.y1)) continue;
        if (!Same(TraceBox(c, sx, r.y1, 6, 1), g)) continue;
        if (AddRegion(c, r, 1, 0, b + 1) < 0) return kFail;
        if (n + off + 1 > kLblWorkBoxLimit) return kFail;
        // The labels of r go behind the n labels of x, which the outer loop still reads.
        LblRect* sub = boxes + n + 1;
        int m = 0;
        LabelInBox(c, r, sub, &m);
        for (int q = 1; q <= m; ++q) {
            const Box tb = BoxOf(sub[q]);
            if (tb == r) continue;
            const int tx = find_outline_start(c.copy, c.width, tb.x1, tb.y1, tb.x2, tb.y2);
            if (tx < tb.x1 || !Black(c, tx, tb.y1)) continue;
            // Another piece of the container is not an inside component, so it is left out.
            if (Same(TraceBox(c, tx, tb.y1, 6, 1), g)) continue;
            // The entries of sub end at off + n + 1 + m, so the next level starts one further: off
            // 5, n 3 and m 2 give 12.
            if (TraceDescend(c, tb, g, b + 2, m + n + off + 2) < 0) return kFail;
        }
    }
    return 0;
}

// Lists the components in box g at level e, each followed at once by what lies below it. t is 0
// while no label map applies; otherwise it is the highest number of an ordinary component, and
// larger map values are frame pieces. The first call passes level 1 and each descent adds one, so
// components and references sit on odd levels and frame pieces on even ones.
int ScanRegion(Ctx& c, const Box& g, int t, int e, int f, const MapView& map) {
    if (f > kLblWorkBoxLimit) return kFail;
    LblRect* boxes = c.workBoxes + f;
    int n = 0;
    LabelInBox(c, g, boxes, &n);
    for (int k = 1; k <= n; ++k) {
        const Box x = BoxOf(boxes[k]);
        // A component with the box of g is taken for the container or frame piece itself.
        if (x == g) continue;
        const int known = FindInner(c, x);
        // A finished label has its own table entry, so a reference is enough and its box is not
        // opened again.
        if (known && c.info[known].done) {
            if (AddReference(c, known, e) < 0) return kFail;
            continue;
        }
        int size = 0, threshold = t;
        MapView current = map;
        bool marked = false;
        // A map is built just when none is in use, because a new one would overwrite mapBuf while
        // the levels above still read it.
        if (t == 0) {
            if (f + n + 1 > kLblWorkBoxLimit) return kFail;
            LblRect* sub = boxes + n + 1;
            LabelInBox(c, x, sub, &size);
            if (size > 1) {
                int differ = 0;
                bool allKnown = true;
                for (int q = 1; q <= size; ++q) {
                    const Box qb = BoxOf(sub[q]);
                    if (qb == x) continue;
                    ++differ;
                    const int l = FindInner(c, qb);
                    if (!l || !c.info[l].done) allKnown = false;
                }
                // When the other components in the box are all finished labels, none of them has
                // to be tested as a piece of the container, so no map is built.
                if (!(differ > 0 && allKnown)) {
                    // A box too big for the map buffer takes the tracing path. TraceDescend enters
                    // x itself, hence the continue before AddRegion.
                    if (static_cast<long>(x.H() + 2) * (x.W() + 14) * 4 > static_cast<long>(kLblMapWords)) {
                        if (TraceDescend(c, x, g, e, f + n + 1) < 0) return kFail;
                        continue;
                    }
                    int mapped = 0;
                    // A failed labelling leaves mapped at 0; nothing is marked then, and x is
                    // entered without frame pieces.
                    LabelInBoxMap(c, x, sub, &mapped);
                    const int kk = MarkFramePieces(c, x, sub, mapped, g);
                    if (kk) {
                        current = MapView{c.mapBuf, x};
                        threshold = kk;
                        marked = true;
                    }
                }
            }
        }
        // The flag marks a first-level component whose window holds no second one. size stays 0
        // when t is above 0.
        if (AddRegion(c, x, 0, e == 1 && t == 0 && size == 1 ? 1 : 0, e) < 0) return kFail;
        if (t == 0 && !marked) continue;
        // With a map from above, x is searched even though nothing was marked here. Pieces of the
        // frame reach into x across its edge, so an edge without one ends the descent.
        if (!MapBorderHas(current, x, threshold)) continue;
        if (ScanPieces(c, x, threshold, e + 1, f + n + 1, current) < 0) return kFail;
    }
    return 0;
}

// Labels grouped by the cells of a coarse grid, for finding the boxes that
// meet a box without comparing every pair.
class BoxGrid {
public:
    // The first pass counts labels per cell, the running sum turns counts into start positions,
    // and the second pass writes the label numbers. Counts 2, 0, 3 become starts 0, 2, 2, with the
    // total 5 in the extra last entry, so cell i spans start_[i] up to start_[i + 1].
    bool Build(const LblRect* labels, int count, int width, int height) {
        cols_ = std::max(1, (width + kCell - 1) / kCell);
        rows_ = std::max(1, (height + kCell - 1) / kCell);
        const size_t cells = static_cast<size_t>(cols_) * rows_;
        start_ = static_cast<int32_t*>(OCR_CALLOC(cells + 1, sizeof(int32_t)));
        if (!start_) return false;
        size_t total = 0;
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                for (size_t i = 0, run = 0; i <= cells; ++i) {
                    const int32_t here = start_[i];
                    start_[i] = static_cast<int32_t>(run);
                    run += static_cast<size_t>(here);
                }
                total = static_cast<size_t>(start_[cells]);
                items_ = static_cast<int32_t*>(OCR_MALLOC((total ? total : 1) * sizeof(int32_t)));
                fill_ = static_cast<int32_t*>(OCR_CALLOC(cells + 1, sizeof(int32_t)));
                if (!items_ || !fill_) return false;
            }
            for (int i = 1; i <= count; ++i) {
                const LblRect& r = labels[i];
                // A label goes into each cell its box touches: x 60 to 130 covers columns 0, 1 and
                // 2.
                for (int gy = Row(r.y1); gy <= Row(r.y2); ++gy)
                    for (int gx = Col(r.x1); gx <= Col(r.x2); ++gx) {
                        const size_t cell = static_cast<size_t>(gy) * cols_ + gx;
                        if (pass == 0) ++start_[cell];
                        else items_[start_[cell] + fill_[cell]++] = i;
                    }
            }
        }
        return true;
    }
    ~BoxGrid() {
        OCR_FREE(start_);
        OCR_FREE(items_);
        OCR_FREE(fill_);
    }
    // Calls fn(label) for the labels sharing a grid cell with the box (a
    // label may come more than once).
    template <class Fn>
    void ForEachNear(const LblRect& r, Fn&& fn) const {
        for (int gy = Row(r.y1); gy <= Row(r.y2); ++gy)
            for (int gx = Col(r.x1); gx <= Col(r.x2); ++gx) {
                const size_t cell = static_cast<size_t>(gy) * cols_ + gx;
                for (int32_t k = start_[cell]; k < start_[cell + 1]; ++k) fn(items_[k]);
            }
    }

private:
    static constexpr int kCell = 64;
    // Coordinates past the grid fall into the last column, for storing and for searching alike.
    int Col(int x) const { return std::min(x / kCell, cols_ - 1); }
    int Row(int y) const { return std::min(y / kCell, rows_ - 1); }
    int cols_ = 1, rows_ = 1;
    int32_t* start_ = nullptr;
    int32_t* items_ = nullptr;
    // Labels written so far to each cell during the second pass.
    int32_t* fill_ = nullptr;
};

// Fills info, overlap and solo; the isolated count, or -1.
int FindOverlaps(const LblRect* labels, int count, int width, int height, LblInfo* info, LblOverlap* overlap,
                 LblSolo* solo, int32_t* cross, int32_t* inside) {
    const int32_t* index = g_lblSortIndex;
    BoxGrid grid;
    auto* rank = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(count) + 1, sizeof(int32_t)));
    auto* stamp = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(count) + 1, sizeof(int32_t)));
    const auto done = [&](int rc) {
        OCR_FREE(rank);
        OCR_FREE(stamp);
        return rc;
    };
    if (!rank || !stamp || !grid.Build(labels, count, width, height)) return done(kFail);
    // The inverse of the sort index: a label's position in area order, used to order the overlap
    // lists.
    for (int i = 1; i <= count; ++i) rank[index[i]] = i;
    int solos = 0;
    for (int i = 1; i <= count; ++i) {
        const int l = index[i];
        const LblRect& L = labels[l];
        info[l] = LblInfo{l, 0, 0, {0, 0}, L.x1, L.y1, L.x2, L.y2};
        overlap[l] = LblOverlap{static_cast<uint32_t>(l), 0, 0, 0, nullptr};
        int nc = 0, ni = 0;
        grid.ForEachNear(L, [&](int s) {
            // The stamp holds the last position i that met s. As i starts at 1 and differs for
            // each label, this drops repeats from several cells without clearing the array in
            // between.
            if (s == l || stamp[s] == i) return;
            stamp[s] = i;
            const LblRect& S = labels[s];
            // Edges are inclusive, so a box ending at x 20 meets one starting at x 20. Two equal
            // boxes pass the inside test in both directions, and each lists the other.
            if (S.x1 > L.x2 || S.y1 > L.y2 || S.x2 < L.x1 || S.y2 < L.y1) return;
            if (S.x1 >= L.x1 && S.y1 >= L.y1 && S.x2 <= L.x2 && S.y2 <= L.y2) inside[ni++] = s;
            else cross[nc++] = s;
        });
        if (ni + nc == 0) {
            solo[solos++] = LblSolo{static_cast<uint32_t>(l), L.x1, L.y1, L.x2, L.y2};
            info[l].done = info[l].no_list = 1;
            continue;
        }
        // Both lists in the sorted order of the labels.
        const auto byRank = [&](int32_t a, int32_t b) { return rank[a] < rank[b]; };
        std::sort(inside, inside + ni, byRank);
        std::sort(cross, cross + nc, byRank);
        auto* list = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * static_cast<size_t>(ni + nc + 1)));
        if (!list) return done(kFail);
        std::copy(inside, inside + ni, list);
        std::copy(cross, cross + nc, list + ni);
        // Label numbers start at 1, so 0 can end the list.
        list[ni + nc] = 0;
        overlap[l].has_overlap = 1;
        overlap[l].inner_count = static_cast<uint16_t>(std::min(ni, 0xFFFF));
        overlap[l].list = list;
    }
    return done(solos);
}

// Ascending area matters: a smaller label inside a container is finished before the container is
// reached and can be entered as a reference. A larger crossing label, or an equal box later in the
// order, is still open and forces a scan.
int BuildNests(Ctx& c, int count, LblNest* nest) {
    const int32_t* index = g_lblSortIndex;
    int nests = 0;
    for (int i = 1; i <= count; ++i) {
        const int l = index[i];
        const LblOverlap& o = c.overlap[l];
        if (!o.has_overlap) continue;
        LblNest& entry = nest[nests++];
        const LblInfo& li = c.info[l];
        entry = LblNest{static_cast<uint32_t>(l), li.x1, li.y1, li.x2, li.y2, nullptr};
        c.regionCount = 0;
        bool allDone = true;
        for (const int32_t* p = o.list; *p; ++p) allDone = allDone && c.info[*p].done;
        if (allDone) {
            for (const int32_t* p = o.list; *p; ++p)
                if (AddReference(c, *p, 1) < 0) return kFail;
        } else {
            // The inside labels by box, for the lookups of the scan.
            c.innerCount = o.inner_count;
            // Crossing labels are left out of the lookup, since a component found within the
            // window cannot have a box that reaches out of it.
            for (int k = 0; k < c.innerCount; ++k) c.inner[k] = InnerKey{Key(BoxOf(c.info[o.list[k]])), o.list[k]};
            std::sort(c.inner, c.inner + c.innerCount, [](const InnerKey& a, const InnerKey& b) {
                return a.key != b.key ? a.key < b.key : a.label < b.label;
            });
            if (ScanRegion(c, BoxOf(li), 0, 1, 0, MapView{}) < 0) return kFail;
        }
        if (c.regionCount > 0) {
            // c.regions is reused for the next container, so the result gets its own heap copy
            // with room for the end entry.
            auto* list = static_cast<LblRegion*>(OCR_MALLOC(sizeof(LblRegion) * static_cast<size_t>(c.regionCount + 1)));
            if (!list) return kFail;
            std::copy(c.regions, c.regions + c.regionCount, list);
            list[c.regionCount] = LblRegion{0, 0, 0, 0, 3, 0, 0, 0};
            entry.regions = list;
        }
        c.info[l].no_list = entry.regions ? 0 : 1;
        c.info[l].done = 1;
    }
    return nests;
}

// Moves boxes between page rows and rows of the padded copy, where page row 0 is row 1.
void ShiftLabels(LblRect* labels, int count, int dy) {
    for (int i = 1; i <= count; ++i) {
        labels[i].y1 = static_cast<uint16_t>(labels[i].y1 + dy);
        labels[i].y2 = static_cast<uint16_t>(labels[i].y2 + dy);
    }
}

void ShiftResults(LblInfo* info, int count, LblSolo* solo, int solos, LblNest* nest, int nests, int dy) {
    for (int i = 1; i <= count; ++i) {
        info[i].y1 = static_cast<uint16_t>(info[i].y1 + dy);
        info[i].y2 = static_cast<uint16_t>(info[i].y2 + dy);
    }
    for (int i = 0; i < solos; ++i) {
        solo[i].y1 = static_cast<uint16_t>(solo[i].y1 + dy);
        solo[i].y2 = static_cast<uint16_t>(solo[i].y2 + dy);
    }
    for (int i = 0; i < nests; ++i) {
        nest[i].y1 = static_cast<uint16_t>(nest[i].y1 + dy);
        nest[i].y2 = static_cast<uint16_t>(nest[i].y2 + dy);
        for (LblRegion* g = nest[i].regions; g && g->kind != 3; ++g)
            if (g->kind != 2) {
                g->y1 = static_cast<int16_t>(g->y1 + dy);
                g->y2 = static_cast<int16_t>(g->y2 + dy);
            }
    }
}

}  // namespace

// Quicksort of positions lo..hi of the index, not stable. The pivot value occurs in the range and
// both scans stop at equal areas, so they stay inside it. For areas 5, 3, 9 the pivot is 3: the
// first two are swapped, i ends at 2 and j at 1, and positions 2..3 remain to be sorted.
void lbl_sort_by_area(int lo, int hi) {
    int32_t* index = g_lblSortIndex;
    const int32_t* area = g_lblSortArea;
    while (hi - lo >= 1) {
        const int32_t pivot = area[index[(lo + hi) / 2]];
        int i = lo, j = hi;
        for (;;) {
            while (area[index[i]] < pivot) ++i;
            while (pivot < area[index[j]]) --j;
            if (j < i) break;
            std::swap(index[i], index[j]);
            ++i;
            --j;
            if (j < i) break;
        }
        // The smaller side by recursion, the larger by iteration.
        if (j - lo < hi - i) {
            lbl_sort_by_area(lo, j);
            lo = i;
        } else {
            lbl_sort_by_area(i, hi);
            hi = j;
        }
    }
}

// Returns 0, or 20 when an allocation fails, a work limit is reached or a sort array is null. The
// overlap lists and region lists it creates are handed over in overlap and nest.
int lbl_label(const uint8_t* image, const void*, int32_t* mapBuf, int32_t* rowBuf, void* work, int width, int height,
              int count, LblRect* labels, LblRect* workBoxes, LblInfo* info, LblOverlap* overlap, LblSolo* solo,
              LblNest* nest, LblRegion* regionWork, int32_t* cross, int32_t* inside, int* soloCount, int* nestCount) {
    *soloCount = *nestCount = 0;
    // One spare byte per row and two spare rows: width 16 and height 10 give 3 bytes and 12 rows.
    const size_t stride = static_cast<size_t>((width + 8) / 8), rows = static_cast<size_t>(height) + 2;
    Ctx c{};
    c.copy = static_cast<uint8_t*>(OCR_CALLOC(rows, stride));
    c.save = static_cast<uint8_t*>(OCR_CALLOC(rows, stride));
    c.inner = static_cast<InnerKey*>(OCR_MALLOC(sizeof(InnerKey) * (static_cast<size_t>(count) + 1)));
    const auto done = [&](int rc) {
        OCR_FREE(c.copy);
        OCR_FREE(c.save);
        OCR_FREE(c.inner);
        return rc;
    };
    if (!c.copy || !c.save || !c.inner || !g_lblSortIndex || !g_lblSortArea) return done(20);
    c.width = width + 8;
    c.height = height + 2;
    c.mapBuf = mapBuf;
    c.rowBuf = rowBuf;
    c.work = work;
    c.workBoxes = workBoxes;
    c.info = info;
    c.overlap = overlap;
    c.regions = regionWork;
    // Must come before the boxes are used as windows, since these address rows of the copy.
    ShiftLabels(labels, count, 1);
    const size_t pageStride = static_cast<size_t>(width / 8);
    // Each page row lands one lower; the last byte and the first and last rows stay white from the
    // zeroed allocation.
    for (int y = 0; y < height; ++y) std::memcpy(c.copy + stride * (y + 1), image + pageStride * y, pageStride);
    border_clear(c.copy, c.width, 0, 0, width, height + 1);
    for (int i = 1; i <= count; ++i) {
        g_lblSortIndex[i] = i;
        g_lblSortArea[i] = (labels[i].y2 - labels[i].y1 + 1) * (labels[i].x2 - labels[i].x1 + 1);
    }
    lbl_sort_by_area(1, count);
    const int solos = FindOverlaps(labels, count, c.width, c.height, info, overlap, solo, cross, inside);
    if (solos < 0) return done(20);
    *soloCount = solos;
    const int nests = BuildNests(c, count, nest);
    if (nests < 0) return done(20);
    *nestCount = nests;
    // Follows BuildNests, which still works in copy rows; from here labels and results are in page
    // rows again.
    ShiftLabels(labels, count, -1);
    ShiftResults(info, count, solo, solos, nest, nests, -1);
    return done(0);
}
