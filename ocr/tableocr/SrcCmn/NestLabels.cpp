/*
 * Sorts the labels of a bilevel page into those whose boxes meet no other box and those that
 * contain or cross others, and describes the second kind as nested regions. lbl_label works on a
 * padded copy of the page, shifted down one row, and shifts its results back at the end. Labels
 * are handled by ascending box area, so that smaller ones are finished first and a container can
 * refer to them instead of scanning them again. The scan alternates between components inside a
 * region and pieces of the region's frame, passing along a label map or, where the map would be
 * too large, tracing outlines. Sort arrays, label map, nested boxes and region list are shared
 * work storage, so one analysis must end before the next begins.
 */
#include "ocr/tableocr/SrcCmn/NestLabels.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/BlockLabel.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"
#include "ocr/tableocr/SrcCmn/Outline.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Both arrays are used from index 1, so they need count + 1 entries. lbl_label fills them and
// returns 20 when either is null. After the sort, g_lblSortIndex lists labels by ascending area,
// while g_lblArea stays indexed by label.
int32_t* g_lblSortIndex = nullptr;
int32_t* g_lblArea = nullptr;

namespace {

constexpr const char* kLblUnit = "SrcCmn/LBL";
// Highest index in the shared box array at which a nested labelling may start. Going beyond it
// ends the whole analysis with -1 rather than dropping one branch.
constexpr int kMaxOffset = 0x80000;

// A common int form of the rectangle types, so that boxes of different origin can be compared for
// exact equality.
struct Box {
    int x1, y1, x2, y2;
    bool operator==(const Box&) const = default;
};
Box BoxOf(const LblRect& r) { return {r.x1, r.y1, r.x2, r.y2}; }
Box BoxOf(const LblInfo& r) { return {r.x1, r.y1, r.x2, r.y2}; }

// A label map over a box: origin and stride.
struct MapView {
    const int32_t* map = nullptr;
    int x0 = 0, y0 = 0, stride = 0;
    // Takes page-copy coordinates and checks no bounds, so callers must stay within the box the
    // map was made for. Origin (100, 40) and stride 30 put (105, 42) at entry 2 * 30 + 5 = 65.
    int32_t At(int x, int y) const { return map[static_cast<size_t>(y - y0) * stride + (x - x0)]; }
};

// Everything one analysis shares.
struct Lbl {
    uint8_t* copy;
    // Holds the frame pixels between border_save_clear and border_restore. There is one buffer, so
    // these pairs must not nest.
    uint8_t* save;
    int width;  // of the copy, pixels
    int height;
    int32_t* mapBuf;
    int32_t* rowBuf;
    void* work;
    // Used as a stack of slices. A labelling at offset f fills entries f + 1 to f + n, and the
    // next level starts at f + n + 1, so the boxes its caller is still looping over survive the
    // recursion.
    LblRect* boxes;  // the caller's work array of nested labellings
    LblInfo* info;
    LblOverlap* overlap;
    LblRegion* regions;
    int regionCount;
    int label;  // the container being analysed
};

// Stops one entry short of the limit, which leaves room for the closing entry when BuildNests
// copies the list. A false result is passed up as -1 and fails the whole analysis.
bool AddRegion(Lbl& c, const Box& b, int kind, int flag, int level) {
    if (c.regionCount + 1 >= kLblRegionEntries) return false;
    LblRegion& r = c.regions[c.regionCount++];
    r = LblRegion{static_cast<int16_t>(b.x1), static_cast<int16_t>(b.y1), static_cast<int16_t>(b.x2),
                  static_cast<int16_t>(b.y2), static_cast<uint8_t>(kind), static_cast<uint8_t>(flag),
                  static_cast<uint8_t>(level), 0};
    return true;
}

// Records a finished label instead of a box: x1 carries the label number and kind is 2. The number
// is cut to 16 bits and stored signed, so label 40000 reads back as -25536 and has to be masked
// with 0xFFFF. no_list is copied now, so the label must already be finished.
bool AddReference(Lbl& c, int label, int level) {
    if (c.regionCount + 1 >= kLblRegionEntries) return false;
    LblRegion& r = c.regions[c.regionCount++];
    r = LblRegion{static_cast<int16_t>(label & 0xFFFF), 0, 0, 0, 2, c.info[label].no_list, static_cast<uint8_t>(level), 0};
    return true;
}

// Labels the box with its one-pixel frame cleared (and restored after); the
// count, 0 when the labelling fails.
int LabelInBox(Lbl& c, const Box& b, LblRect* out) {
    const int left = b.x1, top = b.y1 - 1, right = b.x2 + 1, bottom = b.y2 + 1;
    // The rows above and below the box must exist in the copy. A box without them counts as having
    // no components, the same result as a failed labelling.
    if (top < 0 || bottom >= c.height || right >= c.width) return 0;
    border_save_clear(c.copy, c.width, left, top, right, bottom, c.save);
    int count = 0;
    LblRect* boxes = out;
    if (lbefs_xy_label(c.copy, c.rowBuf, c.work, c.width, left, top, right, bottom, &count, &boxes) < 0) count = 0;
    // The pixels must be back before an outline is traced, because tracing follows components
    // beyond this box.
    border_restore(c.copy, c.width, left, top, right, bottom, c.save);
    return count;
}

// The same with the label map, compacted to the box itself.
int LabelInBoxMap(Lbl& c, const Box& b, LblRect* out, MapView* view) {
    const int left = b.x1, top = b.y1 - 1, right = b.x2 + 1, bottom = b.y2 + 1;
    if (top < 0 || bottom >= c.height || right >= c.width) return 0;
    border_save_clear(c.copy, c.width, left, top, right, bottom, c.save);
    int count = 0;
    LblRect* boxes = out;
    if (newlb3_xy_label(c.copy, c.mapBuf, c.work, c.width, left, top, right, bottom, &count, &boxes) < 0) count = 0;
    border_restore(c.copy, c.width, left, top, right, bottom, c.save);
    // The scan map holds rows top..bottom of right - left + 1 entries.
    const int from = right - left + 1, to = b.x2 - b.x1 + 1;
    // Closes up the rows in place. Each row moves to a lower position, so going top to bottom
    // never overwrites a row still to be read. For a box 10 wide, row 0 moves from entry 11 to 0
    // and row 1 from 22 to 10.
    for (int y = b.y1; y <= b.y2; ++y)
        std::memmove(c.mapBuf + static_cast<size_t>(y - b.y1) * to, c.mapBuf + static_cast<size_t>(y - top) * from,
                     sizeof(int32_t) * static_cast<size_t>(to));
    *view = MapView{c.mapBuf, b.x1, b.y1, to};
    return count;
}

// The done label among the first inner_count entries of the container's list
// whose box equals b, or 0; *found says whether any (done or not) matched.
int InnerLabel(const Lbl& c, const Box& b, bool* found) {
    const LblOverlap& o = c.overlap[c.label];
    *found = false;
    for (int i = 0; o.list && i < o.inner_count; ++i) {
        const int l = o.list[i];
        if (BoxOf(c.info[l]) == b) {
            *found = true;
            // The first equal box decides. If that label is not done the result is 0, and later
            // entries with the same box are not tried.
            return c.info[l].done ? l : 0;
        }
    }
    return 0;
}

// One bit for each side that j shares with b: 1 left, 2 right, 4 top, 8 bottom. Box
// (10,10)-(20,15) in (10,10)-(40,30) gives 1 + 4 = 5. 0 means no side is shared, 15 that the boxes
// are equal.
int EdgeCode(const Box& j, const Box& b) {
    return (j.x1 == b.x1) + 2 * (j.x2 == b.x2) + 4 * (j.y1 == b.y1) + 8 * (j.y2 == b.y2);
}

// Marks the components of B whose outline in the page has the box G as frame
// pieces (numbers above size in the map); size when one was marked, else 0.
int MarkFramePieces(Lbl& c, int32_t* map, const MapView& v, const LblRect* comps, int size, const Box& B, const Box& G) {
    int next = size;
    for (int j = 1; j <= size; ++j) {
        const Box jb = BoxOf(comps[j]);
        const int code = EdgeCode(jb, B);
        // A component touching no side of B cannot continue outside it, and one touching all four
        // has the box of B itself. Neither is taken as a piece of the surrounding frame.
        if (code < 1 || code > 14) continue;
        int line, from, to, step, dir, sense;
        bool column = false;
        // The shared sides choose the line to search for a starting pixel, the search direction,
        // and the direction and sense handed to the tracer. These values belong together and must
        // be changed together.
        switch (code) {
            case 1: column = true, line = jb.x1, from = jb.y1, to = jb.y2, step = 1, dir = 4, sense = -1; break;
            case 2: column = true, line = jb.x2, from = jb.y1, to = jb.y2, step = 1, dir = 4, sense = 1; break;
            case 4:
            case 6: line = B.y1, from = jb.x1, to = jb.x2, step = 1, dir = 2, sense = 1; break;
            case 5: line = B.y1, from = jb.x2, to = jb.x1, step = -1, dir = 6, sense = -1; break;
            case 9: line = B.y2, from = jb.x2, to = jb.x1, step = -1, dir = 6, sense = 1; break;
            case 3:
            case 7: line = jb.y1, from = jb.x1, to = jb.x2, step = 1, dir = 2, sense = 1; break;  // a row it reaches
            default: line = B.y2, from = jb.x1, to = jb.x2, step = 1, dir = 2, sense = -1; break;
        }
        int sx = -1, sy = -1;
        for (int p = from;; p += step) {
            const int x = column ? line : p, y = column ? p : line;
            if (v.At(x, y) == j) {
                sx = x, sy = y;
                break;
            }
            // Tested after the pixel, so that the last position of the line is searched too,
            // whichever way step runs.
            if (p == to) break;
        }
        if (sx < 0) continue;
        uint16_t ob[4];
        // Traces in the restored page copy, not in the cut-out B, so pieces that look separate
        // inside B can turn out to be parts of one outline as large as G.
        trace_outline(c.copy, c.width, c.height, sx, sy, dir, sense, ob);
        if (!(Box{ob[0], ob[1], ob[2], ob[3]} == G)) continue;
        // Each piece gets its own number above size, which lets later tests tell frame from
        // content with one comparison. With size 5 and components 2 and 4 as pieces, their pixels
        // become 6 and 7, and the returned threshold is 5.
        ++next;
        for (int y = jb.y1; y <= jb.y2; ++y)
            for (int x = jb.x1; x <= jb.x2; ++x) {
                int32_t& m = map[static_cast<size_t>(y - v.y0) * v.stride + (x - v.x0)];
                if (m == j) m = next;
            }
    }
    return next > size ? size : 0;
}

int ScanRegion(Lbl& c, const Box& G, int t, int e, int f, MapView view);

bool BorderHasPiece(const MapView& v, const Box& X, int threshold) {
    // The two rows include the corners, so the column loop below starts and ends one pixel further
    // in.
    for (int x = X.x1; x <= X.x2; ++x)
        if (v.At(x, X.y1) > threshold || v.At(x, X.y2) > threshold) return true;
    for (int y = X.y1 + 1; y <= X.y2 - 1; ++y)
        if (v.At(X.x1, y) > threshold || v.At(X.x2, y) > threshold) return true;
    return false;
}

// Looks among the components of X for ones spanned by a single frame piece. A piece counts when
// its number occurs on all four sides of the component's box; that box becomes a kind 1 region at
// level u, and ScanRegion goes on inside it at u + 1. t is the threshold above which map numbers
// are pieces.
int ScanPieces(Lbl& c, const Box& X, int t, int u, int f, const MapView& view) {
    if (f > kMaxOffset) return -1;
    LblRect* comps = c.boxes + f;
    const int n = LabelInBox(c, X, comps);
    for (int i = 1; i <= n; ++i) {
        const Box R = BoxOf(comps[i]);
        int last = 0;
        for (int y = R.y1; y <= R.y2; ++y) {
            const int32_t g = view.At(R.x1, y);
            // A run of the same number down the left column is tested once, since the answer
            // cannot change within it.
            if (g <= t || g == last) continue;
            last = g;
            bool right = false, top = false, bottom = false;
            for (int yy = R.y1; yy <= R.y2 && !right; ++yy) right = view.At(R.x2, yy) == g;
            for (int x = R.x1; x <= R.x2 && !(top && bottom); ++x) {
                top = top || view.At(x, R.y1) == g;
                bottom = bottom || view.At(x, R.y2) == g;
            }
            if (!(right && top && bottom)) continue;
            if (!AddRegion(c, R, 1, 0, u)) return -1;
            if (ScanRegion(c, R, t, u + 1, f + n + 1, view) < 0) return -1;
            // One spanning piece is enough. Going on could add the same box again for another
            // number.
            break;
        }
    }
    return 0;
}

// Does the work of MarkFramePieces and ScanPieces without a label map, for boxes too large for
// one. It records X at level b, then each component whose page outline has the box G at b + 1, and
// descends into that component's contents at b + 2.
int TraceDescend(Lbl& c, const Box& X, const Box& G, int b, int off) {
    if (off > kMaxOffset) return -1;
    if (!AddRegion(c, X, 0, 0, b)) return -1;
    LblRect* comps = c.boxes + off;
    const int n = LabelInBox(c, X, comps);
    for (int i = 1; i <= n; ++i) {
        const Box R = BoxOf(comps[i]);
        const int code = EdgeCode(R, X);
        if (code < 1 || code > 14) continue;
        const int sx = find_outline_start(c.copy, c.width, R.x1, R.y1, R.x2, R.y2);
        if (sx < R.x1) continue;
        uint16_t ob[4];
        trace_outline(c.copy, c.width, c.height, sx, R.y1, 6, 1, ob);
        if (!(Box{ob[0], ob[1], ob[2], ob[3]} == G)) continue;
        if (!AddRegion(c, R, 1, 0, b + 1)) return -1;
        // Three slices are in use here: the components of X, those of R, and the next level's.
        // With off 0, n 3 and m 2 they start at 0, 4 and 7.
        if (n + off + 1 > kMaxOffset) return -1;
        LblRect* inner = c.boxes + off + n + 1;
        const int m = LabelInBox(c, R, inner);
        for (int k = 1; k <= m; ++k) {
            const Box T = BoxOf(inner[k]);
            if (T == R) continue;
            const int tx = find_outline_start(c.copy, c.width, T.x1, T.y1, T.x2, T.y2);
            if (tx < T.x1) continue;
            uint16_t tb[4];
            trace_outline(c.copy, c.width, c.height, tx, T.y1, 6, 1, tb);
            // Still part of the frame around G, so it is not content to descend into.
            if (Box{tb[0], tb[1], tb[2], tb[3]} == G) continue;
            if (TraceDescend(c, T, G, b + 2, m + n + off + 2) < 0) return -1;
        }
    }
    return 0;
}

// Records the components of G at level e, or a reference where a finished label has the same box.
// t is 0 while no frame pieces are known; otherwise view holds a marked map and t is its
// threshold. Components that a frame piece reaches are handed to ScanPieces, which calls back here
// for the next level.
int ScanRegion(Lbl& c, const Box& G, int t, int e, int f, MapView view) {
    if (f > kMaxOffset) return -1;
    LblRect* comps = c.boxes + f;
    const int n = LabelInBox(c, G, comps);
    for (int i = 1; i <= n; ++i) {
        const Box X = BoxOf(comps[i]);
        // A component as large as G is G's own frame, not something inside it. Descending into it
        // would scan the same box again.
        if (X == G) continue;
        bool found = false;
        if (const int done = InnerLabel(c, X, &found)) {
            if (!AddReference(c, done, e)) return -1;
            continue;
        }
        int size = 0, threshold = t;
        MapView cur = view;
        bool marked = false;
        // A new map is built only while t is 0. Once pieces are marked, deeper calls get a
        // threshold above 0 and keep using the same map, so the shared map buffer is not
        // overwritten while view points into it.
        if (t == 0) {
            if (f + n + 1 > kMaxOffset) return -1;
            LblRect* inner = c.boxes + f + n + 1;
            size = LabelInBox(c, X, inner);
            bool skip = false;
            if (size > 1) {
                // Skipped when every component with another box is a done label already described.
                bool other = false, allDone = true;
                for (int k = 1; k <= size; ++k) {
                    const Box kb = BoxOf(inner[k]);
                    if (kb == X) continue;
                    other = true;
                    bool f2 = false;
                    if (!InnerLabel(c, kb, &f2)) allDone = false;
                }
                skip = other && allDone;
            }
            if (size > 1 && !skip) {
                // Estimates the map size before building it, in 64 bits so that large boxes do not
                // overflow. A box 100 wide and 50 high counts as 52 * 114 * 4 = 23712 entries.
                // Above the limit, TraceDescend records X itself, hence the continue.
                if (static_cast<int64_t>(X.y2 - X.y1 + 3) * (X.x2 - X.x1 + 15) * 4 > kLblMapEntries) {
                    if (TraceDescend(c, X, G, e, f + n + 1) < 0) return -1;
                    continue;
                }
                MapView mv;
                // Refills inner with the same box's components, this time with a map whose numbers
                // match their indices. MarkFramePieces relies on that match.
                const int count = LabelInBoxMap(c, X, inner, &mv);
                const int k = MarkFramePieces(c, c.mapBuf, mv, inner, count, X, G);
                if (k) {
                    cur = mv;
                    threshold = k;
                    marked = true;
                }
            }
        }
        // The flag is set only at level 1, for a component that itself labels into exactly one
        // component.
        if (!AddRegion(c, X, 0, e == 1 && (t == 0 ? size : 0) == 1 ? 1 : 0, e)) return -1;
        if (t == 0 && !marked) continue;
        if (!cur.map || !BorderHasPiece(cur, X, threshold)) continue;
        if (ScanPieces(c, X, threshold, e + 1, f + n + 1, cur) < 0) return -1;
    }
    return 0;
}

// Compares each label with all others and stores the contained ones first, then the crossing ones,
// closed by a 0, which is never a label number. Edges count: for (0,0)-(50,50), a box starting at
// x 50 overlaps and one starting at 51 does not. Two equal boxes list each other as contained.
// cross and inside must each have room for count - 1 entries.
int FindOverlaps(Lbl& c, int count, LblSolo* solo, int32_t* cross, int32_t* inside) {
    int soloCount = 0;
    for (int s = 1; s <= count; ++s) {
        const int L = g_lblSortIndex[s];
        const LblInfo& li = c.info[L];
        const Box lb = BoxOf(li);
        int nc = 0, ni = 0;
        for (int k = 1; k <= count; ++k) {
            const int S = g_lblSortIndex[k];
            if (S == L) continue;
            const Box sb = BoxOf(c.info[S]);
            if (sb.x1 > lb.x2 || sb.y1 > lb.y2 || sb.x2 < lb.x1 || sb.y2 < lb.y1) continue;
            if (sb.x1 >= lb.x1 && sb.y1 >= lb.y1 && sb.x2 <= lb.x2 && sb.y2 <= lb.y2) inside[ni++] = S;
            else cross[nc++] = S;
        }
        LblOverlap& o = c.overlap[L];
        o = LblOverlap{static_cast<uint32_t>(L), 0, 0, 0, nullptr};
        LblInfo& info = c.info[L];
        if (ni + nc > 0) {
            o.has_overlap = 1;
            // The list stays attached to the overlap entry after lbl_label returns; nothing here
            // frees it.
            o.list = static_cast<int32_t*>(tracked_malloc(sizeof(int32_t) * static_cast<size_t>(ni + nc + 1), kLblUnit, __LINE__));
            if (!o.list) return -1;
            std::memcpy(o.list, inside, sizeof(int32_t) * static_cast<size_t>(ni));
            std::memcpy(o.list + ni, cross, sizeof(int32_t) * static_cast<size_t>(nc));
            o.list[ni + nc] = 0;
            o.inner_count = static_cast<uint16_t>(ni);
            info.done = info.no_list = 0;
        } else {
            solo[soloCount++] = LblSolo{static_cast<uint32_t>(L), li.x1, li.y1, li.x2, li.y2};
            // A label with no overlaps is finished at once, so containers may refer to it.
            info.done = info.no_list = 1;
        }
    }
    return soloCount;
}

// Relies on the area order: contained smaller labels come up earlier and are done by the time
// their container is reached. A larger crossing label, or an equal box not yet handled, is still
// open and forces a scan.
int BuildNests(Lbl& c, int count, LblNest* nest) {
    int nestCount = 0;
    for (int s = 1; s <= count; ++s) {
        const int L = g_lblSortIndex[s];
        LblOverlap& o = c.overlap[L];
        if (!o.has_overlap) continue;
        LblInfo& li = c.info[L];
        LblNest& entry = nest[nestCount++];
        entry = LblNest{static_cast<uint32_t>(L), li.x1, li.y1, li.x2, li.y2, nullptr};
        c.label = L;
        // The region work list is reused for each container, so its content has to be copied out
        // before the next one starts.
        c.regionCount = 0;
        bool allDone = true;
        for (int i = 0; o.list[i]; ++i) allDone = allDone && c.info[o.list[i]].done;
        if (allDone) {
            for (int i = 0; o.list[i]; ++i)
                if (!AddReference(c, o.list[i], 1)) return -1;
        } else if (ScanRegion(c, BoxOf(li), 0, 1, 0, MapView{}) < 0) {
            return -1;
        }
        if (c.regionCount > 0) {
            entry.regions = static_cast<LblRegion*>(
                tracked_malloc(sizeof(LblRegion) * static_cast<size_t>(c.regionCount + 1), kLblUnit, __LINE__));
            if (!entry.regions) return -1;
            std::memcpy(entry.regions, c.regions, sizeof(LblRegion) * static_cast<size_t>(c.regionCount));
            // Kind 3 closes the list; lbl_shift_results_y walks until it meets it.
            entry.regions[c.regionCount] = LblRegion{0, 0, 0, 0, 3, 0, 0, 0};
        }
        li.no_list = entry.regions ? 0 : 1;
        // Set last, so that later and larger containers see this label as done together with its
        // final no_list.
        li.done = 1;
    }
    return nestCount;
}

}  // namespace

// Sorts the index entries lo to hi, both included, by area and leaves the areas in place. Areas
// 50, 10, 30 for labels 1 to 3 give the order 2, 3, 1. Labels of equal area may end up in either
// order, and an empty range is left alone.
void lbl_sort_by_area(int lo, int hi) {
    int32_t* index = g_lblSortIndex;
    const int32_t* area = g_lblArea;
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
        // The smaller part by recursion, the larger by iteration.
        if (j - lo < hi - i) {
            // Recursing into the smaller part keeps the depth logarithmic even when the pivots
            // split badly.
            lbl_sort_by_area(lo, j);
            lo = i;
        } else {
            lbl_sort_by_area(i, hi);
            hi = j;
        }
    }
}

// Entry 0 is not used, so the shift covers 1 to count. Results wrap to 16 bits, which requires y +
// delta to stay within 0 to 65535.
void lbl_shift_labels_y(LblRect* boxes, int count, int delta) {
    for (int i = 1; i <= count; ++i) {
        boxes[i].y1 = static_cast<uint16_t>(boxes[i].y1 + delta);
        boxes[i].y2 = static_cast<uint16_t>(boxes[i].y2 + delta);
    }
}

// info counts from 1, whereas solo and nest count from 0.
void lbl_shift_results_y(LblInfo* info, int count, LblSolo* solo, int soloCount, LblNest* nest, int nestCount,
                         int delta) {
    for (int i = 1; i <= count; ++i) {
        info[i].y1 = static_cast<uint16_t>(info[i].y1 + delta);
        info[i].y2 = static_cast<uint16_t>(info[i].y2 + delta);
    }
    for (int i = 0; i < soloCount; ++i) {
        solo[i].y1 = static_cast<uint16_t>(solo[i].y1 + delta);
        solo[i].y2 = static_cast<uint16_t>(solo[i].y2 + delta);
    }
    for (int i = 0; i < nestCount; ++i) {
        nest[i].y1 = static_cast<uint16_t>(nest[i].y1 + delta);
        nest[i].y2 = static_cast<uint16_t>(nest[i].y2 + delta);
        for (LblRegion* r = nest[i].regions; r && r->kind != 3; ++r) {
            // References carry a label number and no coordinates, so there is nothing to shift.
            if (r->kind == 2) continue;
            r->y1 = static_cast<int16_t>(r->y1 + delta);
            r->y2 = static_cast<int16_t>(r->y2 + delta);
        }
    }
}

int lbl_label(const uint8_t* image, void*, int32_t* mapBuf, int32_t* rowBuf, void* work, int width, int height,
              int count, LblRect** labelsInOut, LblRect** workBoxes, LblInfo* info, LblOverlap* overlap, LblSolo* solo,
              LblNest* nest, LblRegion* regionWork, int32_t* crossBuf, int32_t* insideBuf, int* soloCount,
              int* nestCount) {
    if (!image || !labelsInOut || !*labelsInOut || !workBoxes || !*workBoxes || !g_lblSortIndex || !g_lblArea) return 20;
    // The extra byte per row and the two extra rows give boxes at the right, top and bottom page
    // edges a neighbouring column or row to clear. Row sizes assume that width is a multiple of 8:
    // 800 pixels make page rows of 100 bytes and copy rows of 101.
    const int copyWidth = width + 8, stride = copyWidth / 8;
    const size_t size = static_cast<size_t>(height + 2) * stride;
    auto* copy = static_cast<uint8_t*>(tracked_calloc(size, 1, kLblUnit, __LINE__));
    auto* save = static_cast<uint8_t*>(tracked_calloc(size, 1, kLblUnit, __LINE__));
    if (!copy || !save) {
        tracked_free(copy, kLblUnit, __LINE__);
        tracked_free(save, kLblUnit, __LINE__);
        return 20;
    }
    LblRect* labels = *labelsInOut;
    // Must come before info is filled, so that labels, info and the shifted copy share one
    // coordinate system.
    lbl_shift_labels_y(labels, count, 1);
    const size_t pageStride = static_cast<size_t>(width / 8);
    for (int r = 0; r < height; ++r) std::memcpy(copy + static_cast<size_t>(r + 1) * stride, image + pageStride * r, pageStride);
    border_clear(copy, copyWidth, 0, 0, width, height + 1);
    for (int i = 1; i <= count; ++i) {
        g_lblSortIndex[i] = i;
        g_lblArea[i] = (labels[i].y2 - labels[i].y1 + 1) * (labels[i].x2 - labels[i].x1 + 1);
        info[i] = LblInfo{i, 0, 0, {0, 0}, labels[i].x1, labels[i].y1, labels[i].x2, labels[i].y2};
    }
    lbl_sort_by_area(1, count);
    Lbl c{copy, save, copyWidth, height + 2, mapBuf, rowBuf, work, *workBoxes, info, overlap, regionWork, 0, 0};
    int rc = 20;
    const int solos = FindOverlaps(c, count, solo, crossBuf, insideBuf);
    if (solos >= 0) {
        *soloCount = solos;
        const int nests = BuildNests(c, count, nest);
        if (nests >= 0) {
            *nestCount = nests;
            lbl_shift_labels_y(labels, count, -1);
            lbl_shift_results_y(info, count, solo, solos, nest, nests, -1);
            rc = 0;
        }
    }
    tracked_free(copy, kLblUnit, __LINE__);
    tracked_free(save, kLblUnit, __LINE__);
    return rc;
}

// Gives 0 outside, 2 on a corner, 8 elsewhere on the edge and 32 inside. For (0,0)-(10,10), point
// (0,10) gives 2, (0,5) gives 8 and (5,5) gives 32. A box one pixel wide or high has no inside.
int lbl_point_in_box(int x1, int y1, int x2, int y2, int x, int y) {
    if (x < x1 || x > x2 || y < y1 || y > y2) return 0;
    const bool ex = x == x1 || x == x2, ey = y == y1 || y == y2;
    if (ex && ey) return 2;
    if (ex || ey) return 8;
    return 32;
}

// The map is addressed from the page origin, the output from the box's corner. Rows are padded to
// whole bytes with the leftmost pixel in the top bit: a box 9 wide takes 2 bytes per row, and its
// last pixel is 0x80 of the second.
void lbl_pack_label_bits(const int32_t* map, int stride, const LblRect& box, int value, uint8_t* out) {
    const size_t rowBytes = static_cast<size_t>((box.x2 - box.x1 + 8) / 8);
    for (int y = box.y1; y <= box.y2; ++y) {
        uint8_t* row = out + rowBytes * static_cast<size_t>(y - box.y1);
        std::memset(row, 0, rowBytes);
        for (int x = box.x1; x <= box.x2; ++x)
            if (map[static_cast<size_t>(stride) * y + x] == value) row[(x - box.x1) >> 3] |= static_cast<uint8_t>(0x80 >> ((x - box.x1) & 7));
    }
}

int lbl_nest_bytes(const LblNest* nest, int count) {
    int entries = 0;
    for (int i = 0; i < count; ++i)
        for (const LblRegion* r = nest[i].regions; r; ++r) {
            ++entries;
            if (r->x1 == 0) break;
        }
    // The entry that ends a walk is included in the count, and a nest without regions adds just
    // its 16 bytes. Two nests with 5 entries between them give 32 + 60 = 92.
    return count * 16 + 12 * entries;
}

// Labels one box of the page and returns its map at exactly w by h entries, with the component
// boxes in page coordinates. buf needs stride * (h + 2) bytes. The result is the number of
// components, or negative on failure, in which case map is not written.
int lbl_label_box_shifted(const uint8_t* page, int width, uint8_t* buf, int32_t* map, void* work, int* count,
                          LblRect** boxes, const LblRect& box) {
    const int w = box.x2 - box.x1 + 1, h = box.y2 - box.y1 + 1;
    // Leaves a blank byte on the left and at least 8 blank pixels on the right, so components do
    // not touch the buffer's sides. A box 10 wide gets 32 pixels, with its content at 8 to 17.
    const int bufWidth = ((w + 8 + 7) / 8 + 1) * 8, stride = bufWidth / 8;
    std::memset(buf, 0, static_cast<size_t>(stride) * (h + 2));
    const size_t pageStride = static_cast<size_t>(width / 8);
    for (int y = 0; y < h; ++y)
        tbl_bits_copy(buf + static_cast<size_t>(stride) * (y + 1), 8, page + pageStride * (box.y1 + y), box.x1, w);
    auto* scan = static_cast<int32_t*>(tracked_malloc(sizeof(int32_t) * static_cast<size_t>(bufWidth) * (h + 2), kLblUnit, __LINE__));
    if (!scan) return -1;
    const int n = newlb3_xy_label(buf, scan, work, bufWidth, 0, 0, bufWidth - 1, h + 1, count, boxes);
    if (n >= 0) {
        const int rowLen = bufWidth;
        for (int y = 0; y < h; ++y)
            std::memcpy(map + static_cast<size_t>(y) * w, scan + static_cast<size_t>(y + 1) * rowLen + 8, sizeof(int32_t) * static_cast<size_t>(w));
        // Takes out the margin of 8 columns and 1 row and adds the box's origin. With box.x1 at
        // 100, a component starting at buffer column 12 starts at page column 104.
        for (int i = 1; i <= n; ++i) {
            (*boxes)[i].x1 = static_cast<uint16_t>((*boxes)[i].x1 + box.x1 - 8);
            (*boxes)[i].x2 = static_cast<uint16_t>((*boxes)[i].x2 + box.x1 - 8);
            (*boxes)[i].y1 = static_cast<uint16_t>((*boxes)[i].y1 + box.y1 - 1);
            (*boxes)[i].y2 = static_cast<uint16_t>((*boxes)[i].y2 + box.y1 - 1);
        }
    }
    tracked_free(scan, kLblUnit, __LINE__);
    return n;
}
