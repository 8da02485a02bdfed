/*
 * Labels the connected black and white regions of a one-bit image and keeps a table entry with
 * box, pixel count and value for each label. A raster scan gives a pixel the label of a scanned
 * neighbour of equal value; where two labels meet, their entries are linked under the smaller
 * root. Cells keep these provisional labels until the links are resolved, so resolving comes
 * first, then compacting to consecutive numbers, then recounting or sorting. Label n lives in
 * entry n - 1; a link to itself marks a root, a link of 0 or less a dead entry. Cells hold 0 while
 * unlabelled and -1 where excluded. Return codes are 0, 1 for no memory, 2 for bad arguments and 8
 * for the label limit.
 */
#include "ocr/tableocr/SrcTableMain2/Keisen/EkLabeling.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/LibrarySettings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kEkLabelUnit = "SrcTableMain2/Keisen/EkLabeling";

inline bool InRect(const EkLabelMap* m, int x, int y) {
    return x >= m->rectMin[0] && x <= m->rectMax[0] && y >= m->rectMin[1] && y <= m->rectMax[1];
}

// The root of a label: the label that links to itself, or the link of 0 or
// less that ends a dead chain.
inline int32_t Root(const EkLabelRec* table, int32_t label) {
    int32_t cur = label;
    for (;;) {
        const int32_t l = table[cur - 1].link;
        if (l == cur || l <= 0) return l == cur ? cur : l;
        cur = l;
    }
}

// Finds the root, then walks the chain a second time and points each entry straight at it. With
// links 7 to 4 to 2, both 7 and 4 end up linked to 2. A chain that ends dead passes its 0 or
// negative link on to its members.
inline int32_t RootCompress(EkLabelRec* table, int32_t label) {
    const int32_t root = Root(table, label);
    int32_t cur = label;
    while (cur > 0) {
        EkLabelRec& e = table[cur - 1];
        const int32_t next = e.link;
        if (next == cur || next <= 0) break;
        e.link = root;
        cur = next;
    }
    return root;
}

// Joins the sets of two labels, the smaller root becoming the root of both;
// the common root, or the first label's root when either set is dead.
inline int32_t Join(EkLabelRec* table, int32_t a, int32_t b) {
    const int32_t ra = Root(table, a), rb = Root(table, b);
    if (ra <= 0 || rb <= 0 || ra == rb) return ra > 0 ? ra : a;
    // The smaller root has to win: links then run from higher to lower labels, which rules out
    // cycles and lets FinishLabels number a root before it meets the other labels of its set.
    const int32_t lo = std::min(ra, rb), hi = std::max(ra, rb);
    table[hi - 1].link = lo;
    return lo;
}

// Makes room for the label by doubling the table, starting at 500 entries. The limit is tested
// against the new capacity, not the label: with a limit of 900, label 501 asks for 1000 entries
// and gets 8. On failure the old table stays in place. On success it may have moved, so references
// to entries must be taken afterwards.
int Grow(EkLabelMap* m, int32_t label) {
    int64_t cap = m->capacity ? 2 * static_cast<int64_t>(m->capacity) : 500;
    cap = std::max<int64_t>(cap, label);
    const int32_t limit = tableocr::Settings().labelLimit;
    if (limit > 0 && limit < cap) return 8;
    auto* t = static_cast<EkLabelRec*>(tracked_realloc(m->table, static_cast<size_t>(cap) * sizeof(EkLabelRec), kEkLabelUnit,
                                                       __LINE__));
    if (!t) return 1;
    // The added entries must be zero because SetPixel takes a pixel count of 0 as the sign of a
    // new label and only then sets its box, value and link.
    std::memset(t + m->capacity, 0, static_cast<size_t>(cap - m->capacity) * sizeof(EkLabelRec));
    m->table = t;
    m->capacity = static_cast<int32_t>(cap);
    return 0;
}

inline void ClearEntry(EkLabelRec& e) { e = EkLabelRec{}; }

// Folds a joined label's box and pixels into its root's and clears it.
inline void MergeIntoRoot(EkLabelRec& r, EkLabelRec& e) {
    // An entry without pixels has no meaningful box, so its coordinates must not take part in the
    // minimum and maximum.
    if (e.pixels > 0) {
        if (r.pixels > 0) {
            r.x0 = std::min(r.x0, e.x0);
            r.y0 = std::min(r.y0, e.y0);
            r.x1 = std::max(r.x1, e.x1);
            r.y1 = std::max(r.y1, e.y1);
        } else {
            r.x0 = e.x0;
            r.y0 = e.y0;
            r.x1 = e.x1;
            r.y1 = e.y1;
        }
        r.pixels += e.pixels;
    }
    ClearEntry(e);
}

// Moves one cell to a new label and keeps both entries in step: the new one gains the pixel and
// widens its box, the old one loses it and is cleared at zero. The value is stored with the first
// pixel of a label and not compared later, so the caller must pass pixels of one value per label.
inline int SetPixel(int32_t* cell, int32_t label, EkLabelMap* m, int x, int y, int32_t value, int shrinkBox) {
    const int32_t old = *cell;
    if (old == label) return 0;
    *cell = label;
    if (label > m->capacity)
        if (const int rc = Grow(m, label)) return rc;
    if (m->count < label) m->count = label;
    if (label > 0) {
        EkLabelRec& e = m->table[label - 1];
        if (e.pixels == 0) {
            e.x0 = e.x1 = x;
            e.y0 = e.y1 = y;
            e.value = value;
            e.link = label;
        } else {
            e.x0 = std::min(e.x0, x);
            e.x1 = std::max(e.x1, x);
            e.y0 = std::min(e.y0, y);
            e.y1 = std::max(e.y1, y);
        }
        ++e.pixels;
    }
    if (old > 0 && old <= m->count) {
        EkLabelRec& o = m->table[old - 1];
        if (--o.pixels <= 0) {
            ClearEntry(o);
        } else if (shrinkBox) {
            // Removing a pixel can shrink the box, and only a scan of the old box can tell, so
            // this costs its whole area for each pixel moved. Callers that pass 0 for shrinkBox
            // accept a box that may be too large.
            EkLabelRecalcBox(m, old);
            if (o.pixels == 0) ClearEntry(o);
        }
    }
    return 0;
}

// The first joined or dead label (count + 1 when every entry is a root).
int32_t FirstNonRoot(const EkLabelMap* m) {
    // Cells with labels below the result need no rewriting, since those entries are all roots that
    // keep their number.
    for (int32_t i = 0; i < m->count; ++i)
        if (m->table[i].link != i + 1) return i + 1;
    return m->count + 1;
}

// Rewrites the cells of the rectangle whose label is at least `from` through
// newLabel (indexed by label - 1).
void RewriteCells(EkLabelMap* m, int32_t from, const int32_t* newLabel) {
    for (int y = m->rectMin[1]; y <= m->rectMax[1]; ++y) {
        int32_t* row = EkCell(m, 0, y);
        for (int x = m->rectMin[0]; x <= m->rectMax[0]; ++x) {
            const int32_t v = row[x];
            // The start label must be at least 1, or a cell of 0 or -1 would index before the
            // array. Labels are tested against the current count, so the count may be lowered only
            // after this pass. Each cell is mapped once, so a new label that equals another old
            // one is not mapped again.
            if (v >= from && v <= m->count) row[x] = newLabel[v - 1];
        }
    }
}

// Pixels are packed with the leftmost one in the highest bit: x = 10 is read from byte 1 with a
// shift of 5.
inline int32_t BitOf(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// The end of a four-connected labelling: EkLabelResolve, EkLabelCompact and
// EkLabelRecount in one pass over the map. After the scan every chain is
// live, so every label resolves to a root, the roots are renumbered in their
// order and each cell's count is that of its component. false without
// memory for the mapping (nothing changed).
bool FinishLabels(EkLabelMap* m) {
    const int32_t n = m->count;
    auto* final = static_cast<int32_t*>(tracked_malloc(sizeof(int32_t) * static_cast<size_t>(std::max(n, 1)), kEkLabelUnit, __LINE__));
    if (!final) return false;
    EkLabelRec* t = m->table;
    int32_t roots = 0;
    for (int32_t i = 0; i < n; ++i) {
        // A root precedes every label of its set, so its number is known.
        const int32_t root = Root(t, i + 1);
        // Lower labels have already been pointed at their roots, so the chain walked here is
        // short.
        t[i].link = root;
        if (root == i + 1) {
            final[i] = ++roots;
            continue;
        }
        // Example: with four labels and 3 linked to 1, the new numbers become 1, 2, 1, 3, and
        // entry 3 widens the box of entry 1.
        final[i] = final[root - 1];
        EkLabelRec& r = t[root - 1];
        const EkLabelRec& e = t[i];
        r.x0 = std::min(r.x0, e.x0);
        r.y0 = std::min(r.y0, e.y0);
        r.x1 = std::max(r.x1, e.x1);
        r.y1 = std::max(r.y1, e.y1);
    }
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (t[i].link != i + 1) continue;
        // The target index is never above the source index, so the move within the table
        // overwrites only entries already dealt with.
        t[k] = t[i];
        t[k].link = k + 1;
        t[k].pixels = 0;
        ++k;
    }
    for (int32_t i = k; i < n; ++i) ClearEntry(t[i]);
    m->count = k;
    // Counted a run of one label at a time (most cells continue their left one).
    for (int y = m->rectMin[1]; y <= m->rectMax[1]; ++y) {
        int32_t* row = EkCell(m, 0, y);
        int32_t last = 0, run = 0;
        for (int x = m->rectMin[0]; x <= m->rectMax[0]; ++x) {
            const int32_t v = row[x];
            // Excluded cells are skipped without closing the run, as a run only gathers additions
            // to one count: the cells 1 1 -1 1 2 add 3 to label 1 and 1 to label 2.
            if (v <= 0) continue;
            const int32_t f = final[v - 1];
            row[x] = f;
            if (f == last) {
                ++run;
                continue;
            }
            if (last) t[last - 1].pixels += run;
            last = f;
            run = 1;
        }
        if (last) t[last - 1].pixels += run;
    }
    tracked_free(final, kEkLabelUnit, __LINE__);
    return true;
}

// The scan of EkLabelImage for four-connected labels. A labelled cell holds
// a pixel of its entry's value, so the neighbours' values are read from the
// image instead of the table; new pixels never replace a label, so the box
// only grows. The labels, their links and the table come out as the general
// scan gives them.
int LabelFourConnected(EkLabelMap* m, const uint8_t* bits, int bitStride, const EkRect& r, int dropIsolated) {
    const int32_t w = m->width;
    int32_t given = 0;
    for (int y = r.y0; y <= r.y1; ++y) {
        int32_t* row = EkCell(m, 0, y);
        // The row above the rectangle was filled with -1 by EkLabelInit, so the first row finds no
        // label there and needs no special case.
        const int32_t* up = row - w;
        const uint8_t* b = bits + static_cast<size_t>(bitStride) * y;
        const uint8_t* bu = b - bitStride;
        const uint8_t* bd = b + bitStride;
        // The pixel and its left and right neighbours carried along the row.
        int32_t vl = BitOf(b, r.x0 - 1), v = BitOf(b, r.x0);
        // The neighbour values advance in the loop header so that they stay right when a cell is
        // skipped by continue. The last step reads the bit at r.x1 + 1, which the one-pixel margin
        // kept by EkLabelImage makes valid.
        for (int x = r.x0; x <= r.x1; ++x, vl = v, v = BitOf(b, x)) {
            if (row[x] != 0) continue;
            const int32_t vu = BitOf(bu, x);
            // A pixel that differs from its left, right, upper and lower neighbours is isolated,
            // whichever value it has. It becomes -1 rather than 0, so later neighbours do not take
            // a label from it.
            if (dropIsolated && vl != v && BitOf(b, x + 1) != v && vu != v && BitOf(bd, x) != v) {
                row[x] = -1;
                continue;
            }
            // A neighbour of equal value may still be excluded and hold -1, hence the tests for
            // labels above 0 that follow.
            const int32_t l = vl == v ? row[x - 1] : 0, u = vu == v ? up[x] : 0;
            int32_t label = l > 0 ? l : 0;
            if (u > 0) {
                if (label == 0) label = u;
                else if (u != label) label = Join(m->table, label, u);
            }
            if (label == 0) {
                label = ++given;
                row[x] = label;
                if (label > m->capacity)
                    if (const int rc = Grow(m, label)) {
                        EkLabelFree(m);
                        return rc;
                    }
                m->count = label;
                EkLabelRec& e = m->table[label - 1];
                e.x0 = e.x1 = x;
                e.y0 = e.y1 = y;
                e.value = v;
                e.link = label;
                e.pixels = 1;
                continue;
            }
            row[x] = label;
            // This entry need not be the root of its set; its box covers just the pixels given to
            // this label, and FinishLabels folds it into the root. The top edge is left alone
            // because rows are scanned downwards.
            EkLabelRec& e = m->table[label - 1];
            e.x0 = std::min(e.x0, x);
            e.x1 = std::max(e.x1, x);
            e.y1 = std::max(e.y1, y);
            ++e.pixels;
        }
    }
    // FinishLabels fails before it changes anything, so the separate steps can start from the same
    // state; they manage without memory for a mapping.
    if (!FinishLabels(m)) {
        EkLabelResolve(m);
        EkLabelCompact(m);
        EkLabelRecount(m);
    }
    return 0;
}

}  // namespace

// Prepares an empty map with a cell for each pixel; the table is allocated later, when the first
// label needs it. Whatever the map holds is freed first, so a new map must be value-initialised
// before its first call. The rectangle is inclusive and is clipped to the image.
int EkLabelInit(const EkRect* rect, EkLabelMap* m, int width, int height) {
    if (!m) return 2;
    EkLabelFree(m);
    m->width = width;
    m->height = height;
    const EkRect r = rect ? *rect : EkRect{0, 0, width - 1, height - 1};
    m->rectMin[0] = static_cast<uint16_t>(std::max(0, r.x0));
    m->rectMin[1] = static_cast<uint16_t>(std::max(0, r.y0));
    m->rectMax[0] = static_cast<uint16_t>(std::max(0, std::min(r.x1, width - 1)));
    m->rectMax[1] = static_cast<uint16_t>(std::max(0, std::min(r.y1, height - 1)));
    if (width <= 0 || height <= 0) return 2;
    m->map = static_cast<int32_t*>(
        tracked_calloc(static_cast<size_t>(width) * static_cast<size_t>(height), sizeof(int32_t), kEkLabelUnit, __LINE__));
    if (!m->map) return 1;
    const int x0 = m->rectMin[0], x1 = m->rectMax[0], y0 = m->rectMin[1], y1 = m->rectMax[1];
    for (int y = 0; y < height; ++y) {
        int32_t* row = EkCell(m, 0, y);
        // Cells outside the rectangle get -1, so neighbour tests there see no label. In a row of
        // width 10 with a rectangle from x = 2 to 6, cells 0, 1 and 7 to 9 are set and the others
        // stay 0.
        if (y < y0 || y > y1) {
            std::fill(row, row + width, -1);
        } else {
            std::fill(row, row + x0, -1);
            std::fill(row + x1 + 1, row + width, -1);
        }
    }
    return 0;
}

void EkLabelFree(EkLabelMap* m) {
    if (!m) return;
    tracked_free(m->map, kEkLabelUnit, __LINE__);
    tracked_free(m->table, kEkLabelUnit, __LINE__);
    *m = EkLabelMap{};
}

int EkLabelSetPixel(int32_t* cell, int32_t label, EkLabelMap* m, int x, int y, int32_t value, int shrinkBox) {
    if (!m || !cell) return 2;
    return SetPixel(cell, label, m, x, y, value, shrinkBox);
}

// Returns the label for a pixel from the neighbours a raster scan has passed: left, above and,
// unless four-connected, the two upper diagonals. A result of 0 tells the caller to give a new
// label. With a single match the label comes back as found, not as its root. The cell needs a row
// above it and a column on either side.
int32_t EkLabelJoinNeighbours(EkLabelMap* m, const int32_t* cell, int32_t value, int* joined, int fourConnected) {
    if (m->count == 0) return 0;
    const int32_t w = m->width;
    const int32_t cand[4] = {cell[-1], cell[-w], fourConnected ? 0 : cell[-w - 1], fourConnected ? 0 : cell[-w + 1]};
    int32_t label = 0;
    for (int32_t n : cand) {
        if (n <= 0 || m->table[n - 1].value != value) continue;
        if (label == 0) {
            label = n;
        } else if (n != label) {
            label = Join(m->table, label, n);
            // The flag is set but not cleared here, so the caller must zero it before the call.
            if (joined) *joined = 1;
        }
    }
    return label;
}

int32_t EkLabelMergeNeighbours(const int32_t* cell, EkLabelMap* m, int32_t value, int32_t secondValue, int* flags,
                               int fourConnected, int causalOnly) {
    if (m->count == 0) return 0;
    const int32_t w = m->width;
    // The first four offsets are the neighbours that precede the cell in scan order, which is why
    // causalOnly just shortens the loop.
    const int32_t offsets[8] = {-w - 1, -w, -w + 1, -1, 1, w - 1, w, w + 1};
    const bool diagonal[8] = {true, false, true, false, false, true, false, true};
    const int n = causalOnly ? 4 : 8;
    int32_t result = 0;
    int f = 0;
    for (int k = 0; k < n; ++k) {
        if (fourConnected && diagonal[k]) continue;
        const int32_t nb = cell[offsets[k]];
        if (nb <= 0) continue;
        EkLabelRec& e = m->table[nb - 1];
        bool revalued = false;
        if (e.value != value) {
            if (secondValue == 0 || e.value != secondValue) continue;
            e.value = value;
            // Bit 2 reports that an entry went from secondValue to value, bit 1 that a label other
            // than the current result was met.
            f |= 2;
            revalued = true;
        }
        if (result == 0) {
            result = nb;
            continue;
        }
        if (nb == result) continue;
        f |= 1;
        if (revalued && nb >= result) {
            const int32_t r = Root(m->table, result);
            result = r > 0 ? r : result;
            continue;
        }
        result = Join(m->table, result, nb);
    }
    // Joining can return a root that was not itself among the neighbours and so still has its old
    // value. If neighbour 5 was changed and its root is 3, entry 3 is updated here.
    if ((f & 2) && result > 0) m->table[result - 1].value = value;
    if (flags) *flags = f;
    return result;
}

// Changes only the values of the neighbouring entries from secondValue to value; their links stay
// as they are, so the labels are not joined. All eight neighbours are read, so the cell must not
// lie on the edge of the map.
void EkLabelAbsorbNeighbours(EkLabelMap* m, const int32_t* cell, int32_t value, int32_t secondValue) {
    const int32_t w = m->width;
    const int32_t offsets[8] = {-w - 1, -w, -w + 1, -1, 1, w - 1, w, w + 1};
    for (int32_t off : offsets) {
        const int32_t nb = cell[off];
        if (nb <= 0 || nb > m->count) continue;
        EkLabelRec& e = m->table[nb - 1];
        if (e.value == value || (secondValue != 0 && e.value == secondValue)) e.value = value;
    }
}

int32_t EkLabelFindRoot(int32_t label, const EkLabelMap* m) {
    // Cells of 0 or -1 and labels beyond the count come back unchanged, so a cell's content can be
    // passed without a test.
    if (label <= 0 || label > m->count) return label;
    return Root(m->table, label);
}

// Takes the bare table and so cannot check an upper bound; the index must not exceed the number of
// entries.
int32_t EkLabelFindRootCompress(EkLabelRec* table, int32_t index) {
    if (index <= 0) return index;
    return RootCompress(table, index);
}

void EkLabelResolve(EkLabelMap* m) {
    if (!m || !m->table) return;
    bool any = false;
    for (int32_t i = 0; i < m->count; ++i) {
        EkLabelRec& e = m->table[i];
        if (e.link != i + 1) any = true;
        // After this loop a live link leads to its root in one step, which both ways of rewriting
        // the cells rely on.
        if (e.link > 0 && e.link != i + 1) e.link = Root(m->table, i + 1);
    }
    if (!any) return;
    const int32_t first = FirstNonRoot(m);
    auto* newLabel = static_cast<int32_t*>(tracked_malloc(sizeof(int32_t) * static_cast<size_t>(m->count), kEkLabelUnit, __LINE__));
    if (newLabel) {
        // Dead labels keep their own number here; EkLabelCompact later turns their cells into 0.
        for (int32_t i = 0; i < m->count; ++i) newLabel[i] = m->table[i].link > 0 ? m->table[i].link : i + 1;
        RewriteCells(m, first, newLabel);
        tracked_free(newLabel, kEkLabelUnit, __LINE__);
    } else {
        for (int y = m->rectMin[1]; y <= m->rectMax[1]; ++y)
            for (int x = m->rectMin[0]; x <= m->rectMax[0]; ++x) {
                int32_t& v = *EkCell(m, x, y);
                if (v >= first && v <= m->count && m->table[v - 1].link > 0) v = m->table[v - 1].link;
            }
    }
    for (int32_t i = 0; i < m->count; ++i) {
        EkLabelRec& e = m->table[i];
        if (e.link <= 0 || e.link == i + 1) continue;
        // Folding clears the joined entry and its link, so it has to come after the cells have
        // been rewritten from those links. The cleared entries remain as gaps until
        // EkLabelCompact.
        MergeIntoRoot(m->table[e.link - 1], e);
    }
}

// Gives the result of resolving, an optional step, compacting and sorting with a single pass over
// the map, by applying each renumbering to one array first. Example: of three labels 3 is joined
// to 1, so the array is 1, 2, 1; if sorting puts 2 before 1, it becomes 2, 1, 2.
int EkLabelResolveCompactSort(EkLabelMap* m, EkLabelTableStep step, const void* context, EkLabelCompare comparator) {
    const int32_t n0 = m && m->table ? m->count : 0;
    auto* to = n0 ? static_cast<int32_t*>(tracked_malloc(sizeof(int32_t) * static_cast<size_t>(n0), kEkLabelUnit, __LINE__)) : nullptr;
    auto* step2 = n0 ? static_cast<int32_t*>(tracked_malloc(sizeof(int32_t) * static_cast<size_t>(n0), kEkLabelUnit, __LINE__)) : nullptr;
    // An empty table takes this route too, not just a lack of memory.
    if (!to || !step2) {
        tracked_free(to, kEkLabelUnit, __LINE__);
        tracked_free(step2, kEkLabelUnit, __LINE__);
        EkLabelResolve(m);
        if (step) step(m, context);
        EkLabelCompact(m);
        return EkLabelSort(comparator, m);
    }
    EkLabelRec* t = m->table;
    // to[v - 1]: the label that a cell of label v ends with.
    for (int32_t i = 0; i < n0; ++i) to[i] = i + 1;
    // The table side of EkLabelResolve; its rewrite of the labels from the
    // first joined one on is kept in `to`.
    bool any = false;
    for (int32_t i = 0; i < n0; ++i) {
        EkLabelRec& e = t[i];
        if (e.link != i + 1) any = true;
        if (e.link > 0 && e.link != i + 1) e.link = Root(t, i + 1);
    }
    if (any) {
        for (int32_t i = FirstNonRoot(m) - 1; i < n0; ++i) to[i] = t[i].link > 0 ? t[i].link : i + 1;
        for (int32_t i = 0; i < n0; ++i) {
            EkLabelRec& e = t[i];
            if (e.link <= 0 || e.link == i + 1) continue;
            MergeIntoRoot(t[e.link - 1], e);
        }
    }
    // The step sees merged boxes and counts, but here the cells still hold the labels of the scan,
    // so it must work on the table alone. It can drop an entry by setting its link to 0 or less.
    // It must not replace the table or change the count, as both were read before the call.
    if (step) step(m, context);
    // The table side of EkLabelCompact: live entries renumbered in order,
    // labels from the first dead one on rewritten (a dead one to 0).
    int32_t next = 0, firstDead = 0;
    for (int32_t i = 0; i < n0; ++i) {
        const bool live = t[i].link > 0;
        if (live) ++next;
        else if (!firstDead) firstDead = i + 1;
        step2[i] = live ? next : 0;
    }
    if (!firstDead) {
        for (int32_t i = 0; i < n0; ++i) t[i].link = i + 1;
    } else {
        for (int32_t v = 0; v < n0; ++v)
            if (to[v] >= firstDead && to[v] <= n0) to[v] = step2[to[v] - 1];
        int32_t k = 0;
        for (int32_t i = 0; i < n0; ++i) {
            if (t[i].link <= 0) continue;
            t[k] = t[i];
            t[k].link = k + 1;
            ++k;
        }
        for (int32_t i = k; i < n0; ++i) ClearEntry(t[i]);
        m->count = k;
    }
    // EkLabelSort: entries in the comparator's order, labels renumbered.
    const int32_t n = m->count;
    if (comparator && n > 1) {
        std::qsort(t, static_cast<size_t>(n), sizeof(EkLabelRec), comparator);
        // Each link still holds the number from before the sort, so it tells which old label now
        // sits at position p. The links may be renewed only after the array has been mapped.
        std::fill(step2, step2 + n, 0);
        for (int32_t p = 0; p < n; ++p) {
            const int32_t old = t[p].link;
            if (old > 0 && old <= n) step2[old - 1] = p + 1;
        }
        for (int32_t v = 0; v < n0; ++v)
            if (to[v] >= 1 && to[v] <= n) to[v] = step2[to[v] - 1];
        for (int32_t p = 0; p < n; ++p)
            if (t[p].link > 0) t[p].link = p + 1;
    }
    // The one rewrite of the map.
    for (int y = m->rectMin[1]; y <= m->rectMax[1]; ++y) {
        int32_t* row = EkCell(m, 0, y);
        for (int x = m->rectMin[0]; x <= m->rectMax[0]; ++x) {
            const int32_t v = row[x];
            if (v >= 1 && v <= n0) row[x] = to[v - 1];
        }
    }
    tracked_free(to, kEkLabelUnit, __LINE__);
    tracked_free(step2, kEkLabelUnit, __LINE__);
    return 0;
}

// Unlike EkLabelResolve, this drops joined entries without folding them: a root keeps its own box
// and count. Cells whose chain ends dead become 0 at once.
void EkLabelResolveCompress(EkLabelMap* m) {
    if (!m || !m->table) return;
    for (int32_t i = 0; i < m->count; ++i)
        if (m->table[i].link > 0) RootCompress(m->table, i + 1);
    const int32_t first = FirstNonRoot(m);
    if (first <= m->count) {
        auto* newLabel =
            static_cast<int32_t*>(tracked_malloc(sizeof(int32_t) * static_cast<size_t>(m->count), kEkLabelUnit, __LINE__));
        if (newLabel) {
            for (int32_t i = 0; i < m->count; ++i) newLabel[i] = m->table[i].link > 0 ? m->table[i].link : 0;
            RewriteCells(m, first, newLabel);
            tracked_free(newLabel, kEkLabelUnit, __LINE__);
        } else {
            for (int y = m->rectMin[1]; y <= m->rectMax[1]; ++y)
                for (int x = m->rectMin[0]; x <= m->rectMax[0]; ++x) {
                    int32_t& v = *EkCell(m, x, y);
                    if (v >= first && v <= m->count) v = m->table[v - 1].link > 0 ? m->table[v - 1].link : 0;
                }
        }
        for (int32_t i = 0; i < m->count; ++i)
            if (m->table[i].link != i + 1) m->table[i].link = -1;
    }
    EkLabelCompact(m);
}

// Removes dead entries and closes the gaps. Links 1, 0, 3 give the new labels 1, 0, 2: cells of 2
// become 0, cells of 3 become 2, and entry 3 moves to the second place. Joined labels must be
// resolved first, since a link above 0 counts as live and would get a number of its own.
void EkLabelCompact(EkLabelMap* m) {
    if (!m || !m->table) return;
    int32_t next = 0, firstDead = 0;
    // New labels go into a separate array so that the old links stay readable.
    auto* newLabel = static_cast<int32_t*>(
        tracked_malloc(sizeof(int32_t) * static_cast<size_t>(std::max(m->count, 1)), kEkLabelUnit, __LINE__));
    for (int32_t i = 0; i < m->count; ++i) {
        const bool live = m->table[i].link > 0;
        if (live) ++next;
        else if (!firstDead) firstDead = i + 1;
        if (newLabel) newLabel[i] = live ? next : 0;
    }
    // With no dead entry the numbers stay the same, so the map need not be touched.
    if (!firstDead) {
        for (int32_t i = 0; i < m->count; ++i) m->table[i].link = i + 1;
        tracked_free(newLabel, kEkLabelUnit, __LINE__);
        return;
    }
    if (newLabel) {
        RewriteCells(m, firstDead, newLabel);
    } else {
        // Without memory for the mapping the links carry the new labels.
        int32_t k = 0;
        for (int32_t i = 0; i < m->count; ++i) m->table[i].link = m->table[i].link > 0 ? ++k : 0;
        for (int y = m->rectMin[1]; y <= m->rectMax[1]; ++y)
            for (int x = m->rectMin[0]; x <= m->rectMax[0]; ++x) {
                int32_t& v = *EkCell(m, x, y);
                if (v >= firstDead && v <= m->count) v = m->table[v - 1].link;
            }
    }
    int32_t k = 0;
    for (int32_t i = 0; i < m->count; ++i) {
        if (m->table[i].link <= 0) continue;
        m->table[k] = m->table[i];
        m->table[k].link = k + 1;
        ++k;
    }
    for (int32_t i = k; i < m->count; ++i) ClearEntry(m->table[i]);
    m->count = k;
    tracked_free(newLabel, kEkLabelUnit, __LINE__);
}

void EkLabelRecount(EkLabelMap* m) {
    if (!m || !m->table) return;
    for (int32_t i = 0; i < m->count; ++i) m->table[i].pixels = 0;
    for (int y = m->rectMin[1]; y <= m->rectMax[1]; ++y) {
        const int32_t* row = EkCell(m, 0, y);
        for (int x = m->rectMin[0]; x <= m->rectMax[0]; ++x) {
            const int32_t v = row[x];
            if (v <= 0 || v > m->count) continue;
            EkLabelRec& e = m->table[v - 1];
            // A cell counts only for a root entry and inside that entry's box, so the boxes must
            // be right before this call.
            if (e.link == v && x >= e.x0 && x <= e.x1 && y >= e.y0 && y <= e.y1) ++e.pixels;
        }
    }
}

void EkLabelRecalcBox(EkLabelMap* m, int32_t label) {
    if (!m || label <= 0 || label > m->count) return;
    EkLabelRec& e = m->table[label - 1];
    // The box starts inside out, so the first matching cell sets all four edges. Only the present
    // box is searched: it can shrink but not grow. If no cell is found the count becomes 0 and the
    // box stays.
    int x0 = e.x1, x1 = e.x0, y0 = e.y1, y1 = e.y0, n = 0;
    for (int y = e.y0; y <= e.y1; ++y) {
        const int32_t* row = EkCell(m, 0, y);
        for (int x = e.x0; x <= e.x1; ++x) {
            if (row[x] != label) continue;
            ++n;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    e.pixels = n;
    if (n) {
        e.x0 = x0;
        e.x1 = x1;
        e.y0 = y0;
        e.y1 = y1;
    }
}

void EkLabelRecalcAll(EkLabelMap* m) {
    if (!m || !m->table) return;
    for (int32_t i = 0; i < m->count; ++i)
        if (m->table[i].pixels > 0) EkLabelRecalcBox(m, i + 1);
}

int EkLabelSort(EkLabelCompare comparator, EkLabelMap* m) {
    if (!m) return 2;
    if (!comparator || m->count <= 1) return 0;
    // The links must equal the labels before this call, as EkLabelCompact leaves them, because
    // after the sort they are the sole record of the old numbers. qsort does not keep the order of
    // entries that compare equal, so a comparator that needs a fixed order must break ties itself.
    std::qsort(m->table, static_cast<size_t>(m->count), sizeof(EkLabelRec), comparator);
    auto* newLabel = static_cast<int32_t*>(tracked_calloc(static_cast<size_t>(m->count), sizeof(int32_t), kEkLabelUnit, __LINE__));
    if (!newLabel) return 1;
    for (int32_t p = 0; p < m->count; ++p) {
        const int32_t old = m->table[p].link;
        if (old > 0 && old <= m->count) newLabel[old - 1] = p + 1;
    }
    RewriteCells(m, 1, newLabel);
    for (int32_t p = 0; p < m->count; ++p)
        if (m->table[p].link > 0) m->table[p].link = p + 1;
    tracked_free(newLabel, kEkLabelUnit, __LINE__);
    return 0;
}

// Matches cells against the entry's link rather than its place in the table, so the entry may be a
// copy, provided its link is the current label.
void EkLabelCountPixels(EkLabelMap* m, EkLabelRec* e) {
    int n = 0;
    for (int y = e->y0; y <= e->y1; ++y) {
        const int32_t* row = EkCell(m, 0, y);
        for (int x = e->x0; x <= e->x1; ++x) n += row[x] == e->link;
    }
    e->pixels = n;
}

int EkLabelImage(EkLabelMap* m, int width, int height, const uint8_t* bits, int bitStride, const EkRect* rect,
                 const uint8_t* flags, int excludeBits, int keepBits, int fourConnected, int dropIsolated) {
    if (!m || !bits) return 2;
    EkRect r = rect ? *rect : EkRect{0, 0, width - 1, height - 1};
    // A margin of one pixel is kept because the scan reads neighbours on every side: a width of
    // 100 leaves x from 1 to 98.
    if (r.x0 == 0) r.x0 = 1;
    if (r.y0 == 0) r.y0 = 1;
    r.x1 = std::min(r.x1, width - 2);
    r.y1 = std::min(r.y1, height - 2);
    // At least two columns and two rows must remain; otherwise the call returns 0 and leaves the
    // map as it was passed in.
    if (r.x0 >= r.x1 || r.y0 >= r.y1) return 0;
    if (const int rc = EkLabelInit(&r, m, width, height)) return rc;
    if (flags) {
        const int ex = excludeBits ? excludeBits : 0x11;
        // Flag rows hold one byte per pixel and are padded to a multiple of 4: a width of 10 gives
        // 12.
        const int flagStride = (width + 3) / 4 * 4;
        for (int y = r.y0; y <= r.y1; ++y) {
            const uint8_t* f = flags + static_cast<size_t>(flagStride) * y;
            int32_t* row = EkCell(m, 0, y);
            for (int x = r.x0; x <= r.x1; ++x)
                if (!(f[x] & keepBits) && (f[x] & ex)) row[x] = -1;
        }
    }
    if (fourConnected) return LabelFourConnected(m, bits, bitStride, r, dropIsolated);
    const auto pixel = [&](int x, int y) -> int32_t {
        return (bits[static_cast<size_t>(bitStride) * y + (x >> 3)] >> (7 - (x & 7))) & 1;
    };
    int32_t given = 0;
    for (int y = r.y0; y <= r.y1; ++y) {
        int32_t* row = EkCell(m, 0, y);
        const uint8_t* b = bits + static_cast<size_t>(bitStride) * y;
        for (int x = r.x0; x <= r.x1; ++x) {
            if (row[x] != 0) continue;
            const int32_t v = (b[x >> 3] >> (7 - (x & 7))) & 1;
            if (dropIsolated && pixel(x - 1, y) != v && pixel(x + 1, y) != v && pixel(x, y - 1) != v &&
                pixel(x, y + 1) != v) {
                row[x] = -1;
                continue;
            }
            int32_t label = EkLabelJoinNeighbours(m, row + x, v, nullptr, fourConnected);
            if (label == 0) label = ++given;
            // The cell is still 0 here, so no old entry loses a pixel and the box is not
            // rescanned.
            if (const int rc = SetPixel(row + x, label, m, x, y, v, 1)) {
                EkLabelFree(m);
                return rc;
            }
        }
    }
    EkLabelResolve(m);
    EkLabelCompact(m);
    EkLabelRecount(m);
    return 0;
}
