/*
 * Turns blocks of cells into text lines: it finds bands of rows or columns, picks the writing
 * direction from how regular they are, and rebuilds each block with one line per band that
 * receives cells. tb_extract_lines walks the block list and repeats tb_split_lines on a block
 * until a call leaves the block count unchanged. Bands come from projection_runs or from the
 * cells' boxes, tb_assign_lines hands the cells out, and the jump tests then look for a change of
 * spacing to cut at. A change of the block count ends the current call, so lists gathered before a
 * cut are not used after it. Direction 1 means lines stacked along y, direction 2 lines side by
 * side along x.
 */
#include "ocr/Ryouiki/TreeBlockLines.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "ocr/Ryouiki/TreeBlocks.h"
#include "ocr/Ryouiki/TreeStages.h"
#include "ocr/base/TrackedAlloc.h"

namespace {

// Both ends belong to the band, so {10, 29} has length 20.
int len(const TreeBand& b) { return b.end - b.start + 1; }

// Black pixels of each row and column of the box (clipped to the image);
// rows and cols hold the box's height and width, zeroed by the caller.
void count_box(const uint8_t* px, int stride, int height, int x1, int y1, int x2, int y2, int32_t* rows,
               int32_t* cols) {
    // Without pixels the counts stay zero, so the projection later yields no runs.
    if (!px) return;
    // Only the scan is clipped; the counters are still indexed from the unclipped x1 and y1, so
    // parts of the box outside the image keep a count of 0.
    const int bx1 = std::max(0, x1), by1 = std::max(0, y1);
    const int bx2 = std::min(x2, stride * 8 - 1), by2 = std::min(y2, height - 1);
    for (int y = by1; y <= by2; ++y) {
        const uint8_t* r = px + static_cast<size_t>(y) * stride;
        int32_t n = 0;
        for (int x = bx1; x <= bx2;) {
            const uint8_t byte = r[x >> 3];
            if (byte == 0) {
                // A blank byte is skipped whole: x = 18 becomes (18 | 7) + 1 = 24, the first pixel
                // of the next byte.
                x = (x | 7) + 1;
                continue;
            }
            const int last = std::min(bx2, x | 7);
            for (; x <= last; ++x)
                if (byte & (0x80 >> (x & 7))) ++n, ++cols[x - x1];
        }
        rows[y - y1] = n;
    }
}

// The extents of the groups of cells overlapping along the axis (x for
// vertical bands): each cell joins every group it overlaps, or opens one.
std::vector<TreeBand> geometric_bands(std::vector<const LineGroup*> cells, bool along_x) {
    // Taking the cells by their near edge means a later cell can only reach the newest group, so
    // the groups form in ascending order without overlapping.
    std::stable_sort(cells.begin(), cells.end(), [along_x](const LineGroup* a, const LineGroup* b) {
        return along_x ? a->x1 < b->x1 : a->y1 < b->y1;
    });
    std::vector<TreeBand> groups;
    for (const LineGroup* c : cells) {
        const int lo = along_x ? c->x1 : c->y1, hi = along_x ? c->x2 : c->y2;
        bool joined = false;
        for (TreeBand& g : groups)
            if (lo <= g.end && g.start <= hi)
                g.start = std::min(g.start, lo), g.end = std::max(g.end, hi), joined = true;
        if (!joined) groups.push_back({lo, hi});
    }
    for (TreeBand& g : groups)
        if (g.start == g.end) g = {0, 0};
    return groups;
}

// Groups counted by openers: a cell starting beyond the opener's far edge
// opens the next group.
int group_count(std::vector<const LineGroup*> cells, bool along_x) {
    if (cells.empty()) return 0;
    std::stable_sort(cells.begin(), cells.end(), [along_x](const LineGroup* a, const LineGroup* b) {
        return along_x ? a->x1 < b->x1 : a->y1 < b->y1;
    });
    int n = 1;
    const LineGroup* opener = cells[0];
    // Only the opener's far edge counts, not the furthest edge seen so far. Cells 0..10, 5..30 and
    // 12..20 give two groups here, because 12 lies beyond 10, while geometric_bands joins all
    // three into 0..30.
    for (const LineGroup* c : cells)
        if ((along_x ? c->x1 : c->y1) > (along_x ? opener->x2 : opener->y2)) ++n, opener = c;
    return n;
}

// True when every band is about as long as the character size s. With s = 20 and r = 0.25, lengths
// from 15 to 26 pass, the upper end having one pixel of slack. An empty list, or a lower limit of
// zero or less, counts as irregular.
bool regular(const std::vector<TreeBand>& bands, int s, double r) {
    const double hi = (1 + r) * s, lo = (1 - r) * s;
    if (hi >= 0x7FFFFFFF || lo <= 0 || bands.empty()) return false;
    for (const TreeBand& b : bands)
        if (len(b) < lo || len(b) > hi + 1) return false;
    return true;
}

// Cuts the block before the first band whose length leaves the first
// band's range. Whether the block list changed; -1 out of memory.
int cut_at_odd_bands(PtrList* blocks, LineGroup* block, const std::vector<TreeBand>& bands, int axis, double rt) {
    if (bands.empty()) return 0;
    const int l0 = len(bands[0]);
    // The first band sets the range for all the others: a length of 20 with rt = 0.5 accepts 10 to
    // 31.
    const int low = static_cast<int>((1 - rt) * l0), high = static_cast<int>((1 + rt) * l0 + 1);
    if (low <= 0 || high <= 0) return 0;
    for (size_t i = 1; i < bands.size(); ++i) {
        if (len(bands[i]) <= high && len(bands[i]) >= low) continue;
        const int n = blocks->count;
        // The cut falls in the middle of the gap before the odd band: between an end of 30 and a
        // start of 40 it is 35.
        const int a = bands[i - 1].end + (bands[i].start - bands[i - 1].end) / 2;
        if (tb_split_at(blocks, block, a, axis, 0)) return -1;
        // A split that adds no block is no result, so the search goes on with the next odd band.
        if (blocks->count != n) return 1;
    }
    return 0;
}

// Returns the block's own lines, not copies, ordered top to bottom for direction 1 and left to
// right otherwise. The block's member order is left as it is.
std::vector<LineGroup*> lines_sorted(const LineGroup* block, int direction) {
    std::vector<LineGroup*> v;
    for (int i = 0; i < block->members.count; ++i) v.push_back(group_at(block->members, i));
    std::stable_sort(v.begin(), v.end(), [direction](const LineGroup* a, const LineGroup* b) {
        return direction == 1 ? a->y1 < b->y1 : a->x1 < b->x1;
    });
    return v;
}

// Each ends the call when it changed the block list: 1, 0 without a cut,
// -1 out of memory.
int line_gap_jump(PtrList* blocks, LineGroup* block, int d, double t) {
    // Two gaps are needed for a comparison, hence three lines.
    if (block->members.count < 3) return 0;
    const std::vector<LineGroup*> l = lines_sorted(block, d);
    auto lo = [d](const LineGroup* g) { return d == 1 ? g->y1 : g->x1; };
    auto hi = [d](const LineGroup* g) { return d == 1 ? g->y2 : g->x2; };
    // The first gap is the reference, counted in pixels strictly between the lines: an end of 20
    // and a start of 31 give 10. With t = 0.5, later gaps from 5 to 16 are then accepted.
    const int g0 = lo(l[1]) - hi(l[0]) - 1;
    for (size_t i = 2; i < l.size(); ++i) {
        const int g = lo(l[i]) - hi(l[i - 1]) - 1;
        if (g <= (1 + t) * g0 + 1 && g >= (1 - t) * g0) continue;
        const int a = hi(l[i - 1]) + (lo(l[i]) - hi(l[i - 1])) / 2;
        if (a == 0) return 0;
        const int n = blocks->count;
        if (tb_split_at(blocks, block, a, d == 1 ? 1 : 0, 0)) return -1;
        // Only the first deviating gap is tried; when that split adds no block the result is 0 and
        // later gaps are not examined.
        return blocks->count != n;
    }
    return 0;
}

// Looks for the first line whose mean character pitch differs from that of the first line, and
// cuts between it and the line before. Like line_gap_jump, it makes one attempt at most.
int line_pitch_jump(PtrList* blocks, LineGroup* block, int d, double t) {
    if (block->members.count < 2) return 0;
    const std::vector<LineGroup*> l = lines_sorted(block, d);
    // A negative mean pitch is raised to 0, which keeps the tolerance range in order; a reference
    // of 0 then accepts pitches 0 and 1 only.
    const int p0 = std::max(segnode_mean_pitch(l[0]), 0);
    for (size_t i = 1; i < l.size(); ++i) {
        const int p = segnode_mean_pitch(l[i]);
        if (p >= (1 - t) * p0 && p <= (1 + t) * p0 + 1) continue;
        const int a = d == 1 ? (l[i - 1]->y2 + l[i]->y1) / 2 : (l[i - 1]->x2 + l[i]->x1) / 2;
        if (a == 0) return 0;
        const int n = blocks->count;
        if (tb_split_at(blocks, block, a, d == 1 ? 1 : 0, d == 1 ? 3 : 0)) return -1;
        return blocks->count != n;
    }
    return 0;
}

// Looks inside each line for a step between character centres that departs from the line's first
// step. Lines with fewer than three members have no second step to compare and are skipped, as are
// lines without a direction of 1 or 2.
int char_pitch_jump(PtrList* blocks, LineGroup* block, int d, double t) {
    const std::vector<LineGroup*> lines = lines_sorted(block, d);
    for (LineGroup* line : lines) {
        if (line->members.count < 3 || (line->dir != 1 && line->dir != 2)) continue;
        const bool h = line->dir == 1;
        std::vector<const LineGroup*> c;
        for (int i = 0; i < line->members.count; ++i) c.push_back(group_at(line->members, i));
        std::stable_sort(c.begin(), c.end(),
                         [h](const LineGroup* a, const LineGroup* b) { return h ? a->x1 < b->x1 : a->y1 < b->y1; });
        auto centre = [h](const LineGroup* g) { return h ? (g->x1 + g->x2) / 2 : (g->y1 + g->y2) / 2; };
        auto lo = [h](const LineGroup* g) { return h ? g->x1 : g->y1; };
        auto hi = [h](const LineGroup* g) { return h ? g->x2 : g->y2; };
        const int p = centre(c[1]) - centre(c[0]);
        const int n = blocks->count;
        for (size_t j = 1; j + 1 < c.size(); ++j) {
            // A short step puts the cut before character j, a long one after it. With a first step
            // of 20 and t = 0.25, steps from 15 to 25 pass: centres 10, 30, 50, 60 cut between 30
            // and 50, whereas centres 10, 30, 70 cut between 30 and 70.
            const int w = centre(c[j + 1]) - centre(c[j]);
            int a;
            if (w < (1 - t) * p)
                a = (hi(c[j - 1]) + lo(c[j])) / 2;
            else if (w > (1 + t) * p)
                a = (hi(c[j]) + lo(c[j + 1])) / 2;
            else
                continue;
            if (a == 0) continue;
            // The line's box is copied before the first split, because the splits regroup the
            // block and the later ones still need the original edges.
            const uint16_t lx1 = line->x1, ly1 = line->y1, lx2 = line->x2, ly2 = line->y2;
            // In a block of several lines, splits at the line's four edges come first, so that the
            // pitch cut is aimed at this line and not at its neighbours. A block of one line needs
            // no such separation.
            if (block->members.count > 1) {
                if (tb_split_at(blocks, block, ly1, 1, 1) || tb_split_at(blocks, block, ly2, 1, 0) ||
                    tb_split_at(blocks, block, lx1, 0, 2) || tb_split_at(blocks, block, lx2, 0, 3))
                    return -1;
            }
            if (tb_split_at(blocks, block, a, h ? 0 : 1, h ? 3 : 0)) return -1;
            break;
        }
        // The lines were collected before the splits, so the walk stops as soon as the list has
        // changed.
        if (blocks->count != n) return 1;
    }
    return 0;
}

// Cuts the cell at the coordinate along the axis: elements across it are
// split in two (a part one pixel thick is dropped); the part after the cut
// becomes a new cell of the line. The new cell, or null when nothing lies
// after the cut; *failed on memory.
LineGroup* cut_cell(LineGroup* line, LineGroup* cell, int cut, bool along_y, PtrList* elements, bool* failed) {
    std::vector<LineGroup*> keep, rest;
    for (int i = 0; i < cell->members.count; ++i) {
        LineGroup* e = group_at(cell->members, i);
        const int lo = along_y ? e->y1 : e->x1, hi = along_y ? e->y2 : e->x2;
        // The pixel at the cut belongs to the part that stays: an element ending exactly there is
        // kept whole.
        if (hi <= cut) {
            keep.push_back(e);
        } else if (lo > cut) {
            rest.push_back(e);
        } else {
            LineGroup* parts[2] = {nullptr, nullptr};
            for (int k = 0; k < 2; ++k) {
                // An element 10..30 cut at 20 becomes 10..20 and 21..30. Cut at 29, its second
                // part would be 30..30, one pixel, and is not created.
                const int a = k ? cut + 1 : lo, b = k ? hi : cut;
                if (b - a + 1 <= 1) continue;
                LineGroup* p = along_y ? group_create_box(kTreeElement, 1, 0, e->x1, static_cast<uint16_t>(a), e->x2,
                                                          static_cast<uint16_t>(b))
                                       : group_create_box(kTreeElement, 1, 0, static_cast<uint16_t>(a), e->y1,
                                                          static_cast<uint16_t>(b), e->y2);
                // Each part is also entered in the element list, alongside the elements that were
                // not split.
                if (!p || ptrlist_push(elements, p)) {
                    group_free(p);
                    *failed = true;
                    return nullptr;
                }
                parts[k] = p;
            }
            // The split element leaves the element list before it is freed, so the list never
            // holds a pointer to a freed node.
            if (ptrlist_remove(elements, e)) {
                *failed = true;
                return nullptr;
            }
            seg_free_node_tree(e, 0);
            if (parts[0]) keep.push_back(parts[0]);
            if (parts[1]) rest.push_back(parts[1]);
        }
    }
    // Replaces a cell's members and recomputes its box. The new array is allocated before the old
    // one is released, so a failed allocation leaves the cell's members untouched; an empty vector
    // gives a null array and count 0.
    auto set = [&](LineGroup* c, const std::vector<LineGroup*>& v) {
        void** items = v.empty() ? nullptr : static_cast<void**>(OCR_CALLOC(v.size(), sizeof(void*)));
        if (!v.empty() && !items) return false;
        std::copy(v.begin(), v.end(), items);
        OCR_FREE(c->members.items);
        c->members.items = items;
        c->members.count = static_cast<uint16_t>(v.size());
        segnode_update_box(c);
        return true;
    };
    LineGroup* fresh = nullptr;
    if (!rest.empty()) {
        fresh = group_create(kTreeCell, 1, 0);
        // The new cell goes onto the end of the line, where the caller's loop over the line will
        // still reach it and can cut it again at a later band.
        if (!fresh || !set(fresh, rest) || ptrlist_push(&line->members, fresh)) {
            group_free(fresh);
            *failed = true;
            return nullptr;
        }
    }
    // The old cell may end up with no members; removing it is left to the caller.
    if (!set(cell, keep)) *failed = true;
    return fresh;
}

}  // namespace

// Finds the stretches where the counts exceed base * ratio, writes them to runs in ascending order
// and returns how many remain. The search stops once capacity runs have been stored.
int projection_runs(int start, const int32_t* counts, int length, TreeBand* runs, int capacity, int base, double ratio,
                    int minimum) {
    // The threshold is truncated and must be exceeded: base 20 and ratio 0.25 give 5, so a count
    // of 5 is still background.
    const int T = static_cast<int>(base * ratio);
    int n = 0, open = -1;
    for (int j = 0; j < length && n < capacity; ++j) {
        if (counts[j] > T && (j == 0 || counts[j - 1] <= T)) open = start + j;
        if (counts[j] <= T && j > 0 && counts[j - 1] > T && open >= 0) {
            // The end stored is the first position back at or below the threshold. With start 100,
            // threshold 5 and counts 0, 7, 8, 0 the run is {101, 103}. Runs still do not overlap,
            // since the next one can open at 104 at the earliest.
            runs[n++] = {open, start + j};
            open = -1;
        }
    }
    // A run still open at the end has no falling position, so it ends on the last position itself.
    if (open >= 0 && n < capacity) runs[n++] = {open, start + length - 1};
    int k = 0;
    // The filter compares end minus start, not the inclusive length. With minimum 1, a single
    // position followed by background passes with a difference of 1, while a single last position
    // has 0 and is dropped.
    for (int i = 0; i < n; ++i)
        if (runs[i].end - runs[i].start >= minimum) runs[k++] = runs[i];
    return k;
}

// Replaces the block's lines with one new line for each band that receives cells. Returns 1 when
// memory runs out. Cells straddling two bands are cut first, so that afterwards each can go to a
// single line.
int tb_assign_lines(LineGroup* block, PtrList* blocks, PtrList* elements, const TreeBand* bands, int count,
                    int direction) {
    const bool along_y = direction == 1;
    auto band_box = [&](int i, int& x1, int& y1, int& x2, int& y2) {
        // A band limits one axis only; along the other it takes the full extent of the block's
        // box.
        if (along_y)
            x1 = block->x1, x2 = block->x2, y1 = bands[i].start, y2 = bands[i].end;
        else
            y1 = block->y1, y2 = block->y2, x1 = bands[i].start, x2 = bands[i].end;
    };
    auto meets_band = [&](const LineGroup* c, int i) {
        int x1, y1, x2, y2;
        band_box(i, x1, y1, x2, y2);
        return c->x1 <= x2 && x1 <= c->x2 && c->y1 <= y2 && y1 <= c->y2;
    };
    // 1. No cell may lie across two consecutive bands.
    for (int b = 0; b < blocks->count; ++b) {
        // The walk covers every block of the list, not just the one being rebuilt; the box test
        // alone decides which cells are cut.
        LineGroup* blk = group_at(*blocks, b);
        for (int l = 0; l < blk->members.count; ++l) {
            LineGroup* line = group_at(blk->members, l);
            for (int c = 0; c < line->members.count; ++c) {
                LineGroup* cell = group_at(line->members, c);
                for (int i = 0; i + 1 < count; ++i) {
                    if (!meets_band(cell, i) || !meets_band(cell, i + 1)) continue;
                    // The middle of the gap is used: an end of 40 and a start of 50 give 45. For
                    // touching bands, 40 and 41, the cut is 40 and the rest begins at 41.
                    const int cut = bands[i].end + (bands[i + 1].start - bands[i].end) / 2;
                    bool failed = false;
                    cut_cell(line, cell, cut, along_y, elements, &failed);
                    if (failed) return 1;
                    break;  // the part after the cut is examined as a cell of its own
                }
                if (cell->members.count == 0) {
                    // This happens when no part of the cell remains up to the cut. Stepping c back
                    // makes the loop visit the cell that moves into the freed place.
                    ptrlist_remove(&line->members, cell);
                    group_free(cell);
                    --c;
                }
            }
        }
    }
    // 2-4. One new line per band takes the cells that meet it (a cell goes
    // to the first band that takes it). Every line and array is had before
    // a cell leaves its old line, so a lack of memory leaves the block as it
    // was.
    std::vector<LineGroup*> old;
    for (int l = 0; l < block->members.count; ++l) old.push_back(group_at(block->members, l));
    // One flag per cell, matched by position, so the old lines' member lists must keep their order
    // until the flags have been used below.
    std::vector<std::vector<char>> taken(old.size());
    for (size_t o = 0; o < old.size(); ++o) taken[o].assign(old[o]->members.count, 0);
    std::vector<LineGroup*> kept;
    auto fail = [&] {
        for (LineGroup* n : kept) group_free(n);  // the cells are still the old lines'
        return 1;
    };
    for (int i = 0; i < count; ++i) {
        int x1, y1, x2, y2;
        band_box(i, x1, y1, x2, y2);
        const int along = along_y ? x2 - x1 + 1 : y2 - y1 + 1, across = along_y ? y2 - y1 + 1 : x2 - x1 + 1;
        if (along > 59 && across <= 3) continue;  // a ruled line's band takes nothing
        LineGroup* n = nullptr;
        for (size_t o = 0; o < old.size(); ++o) {
            for (int c = 0; c < old[o]->members.count; ++c) {
                LineGroup* cell = group_at(old[o]->members, c);
                if (taken[o][c] || !meets_band(cell, i)) continue;
                if (!n) {
                    // The line is created only when the first cell turns up, so a band without
                    // cells leaves no empty line in the block.
                    n = group_create(kTreeLine, 1, static_cast<uint16_t>(direction));
                    if (!n) return fail();
                    kept.push_back(n);
                }
                // From here until the old lists are compacted, the cell is listed in both its old
                // and its new line.
                if (ptrlist_push(&n->members, cell)) return fail();
                taken[o][c] = 1;
            }
        }
    }
    void** items = kept.empty() ? nullptr : static_cast<void**>(OCR_CALLOC(kept.size(), sizeof(void*)));
    if (!kept.empty() && !items) return fail();
    // From this point nothing is allocated by this function. Taken cells are struck from the old
    // lines before those are freed, so they survive in the new lines; cells that no band took stay
    // with the old lines and leave the block.
    for (size_t o = 0; o < old.size(); ++o) {
        int k = 0;
        for (int c = 0; c < old[o]->members.count; ++c)
            if (!taken[o][c]) old[o]->members.items[k++] = old[o]->members.items[c];
        old[o]->members.count = static_cast<uint16_t>(k);
    }
    for (LineGroup* n : kept) segnode_update_box(n);
    std::copy(kept.begin(), kept.end(), items);
    for (LineGroup* o : old) seg_free_node_tree(o, kTreeElement);
    OCR_FREE(block->members.items);
    block->members.items = items;
    block->members.count = static_cast<uint16_t>(kept.size());
    // The block's box is recomputed last, since it depends on the lines whose boxes were updated
    // just above.
    segnode_update_box(block);
    return 0;
}

// Performs one pass over a block: measure, choose a direction, assign lines, test for jumps. It
// returns 0 both when the block is finished and when a cut changed the list; the caller tells them
// apart by the block count. A return of 1 means no memory.
int tb_split_lines(PtrList* blocks, LineGroup* block, PtrList* elements, const TreeImage& image,
                   const TreeExtractParams& params, int layout_mode) {
    // The median character supplies the expected height and width of a band. Its size is copied
    // out below, before any cell is moved or cut.
    const LineGroup* m = segnode_median_char(block);
    if (!m) return 0;
    // Only the low byte selects the layout: 0 ends in direction 1, 1 ends in direction 2, and
    // other values let the bands decide.
    const int mode = layout_mode & 0xFF;
    const int x1 = block->x1, y1 = block->y1, x2 = block->x2, y2 = block->y2;
    const int H = y2 - y1 + 1, W = x2 - x1 + 1;
    const int mh = m->y2 - m->y1 + 1, mw = m->x2 - m->x1 + 1;
    std::vector<int32_t> rows(static_cast<size_t>(H), 0), cols(static_cast<size_t>(W), 0);
    count_box(image.pixels, image.row_bytes, image.height, x1, y1, x2, y2, rows.data(), cols.data());
    std::vector<TreeBand> hruns(static_cast<size_t>(H)), vruns(static_cast<size_t>(W));
    // The threshold for rows scales with the median character's height, the one for columns with
    // its width.
    hruns.resize(
        static_cast<size_t>(projection_runs(y1, rows.data(), H, hruns.data(), H, mh, params.projection_ratio, 1)));
    vruns.resize(
        static_cast<size_t>(projection_runs(x1, cols.data(), W, vruns.data(), W, mw, params.projection_ratio, 1)));

    std::vector<const LineGroup*> cells;
    if (block->members.count) {
        // The group counts and the box-based bands use the cells of the block's first line only.
        const LineGroup* first = group_at(block->members, 0);
        for (int c = 0; c < first->members.count; ++c) cells.push_back(group_at(first->members, c));
    }
    const int xgroups = group_count(cells, true), ygroups = group_count(cells, false);
    // Rows are taken from the cells' boxes when fewer than min_bands groups stand side by side,
    // and from the projection otherwise; columns depend likewise on the groups from top to bottom.
    // With min_bands 3, a block of two columns and ten rows takes its rows from the boxes and its
    // columns from the projection.
    const std::vector<TreeBand> hlist = xgroups < params.min_bands ? geometric_bands(cells, false) : hruns;
    const std::vector<TreeBand> vlist = ygroups < params.min_bands ? geometric_bands(cells, true) : vruns;
    const double r = params.projection_ratio;
    const bool hreg = regular(hlist, mh, r);
    const bool vreg = mode != 0 && regular(vlist, mw, r);

    int direction = 1;
    if (mode == 1 || !hreg) {
        if (vreg) {
            direction = 2;
        } else {
            if (mode != 1) {
                // Neither direction is regular, so the block may hold differing parts. A
                // successful cut returns at once with the lines unassigned, and the caller runs
                // the block again; only without a cut does a default direction apply.
                const int cut = cut_at_odd_bands(blocks, block, hlist, 1, params.run_tolerance);
                if (cut) return cut < 0 ? 1 : 0;
            }
            if (mode != 0) {
                const int cut = cut_at_odd_bands(blocks, block, vlist, 0, params.run_tolerance);
                if (cut) return cut < 0 ? 1 : 0;
            }
            direction = mode == 1 ? 2 : 1;
        }
    } else {
        // When both directions are regular, the one with fewer bands wins: 3 columns against 8
        // rows means vertical lines. A tie stays horizontal.
        direction = vreg && vlist.size() < hlist.size() ? 2 : 1;
    }
    std::vector<TreeBand> chosen = direction == 1 ? hlist : vlist;
    // No band at all would leave the block without lines and lose its
    // cells: the whole block is then one band.
    if (chosen.empty()) chosen.push_back(direction == 1 ? TreeBand{y1, y2} : TreeBand{x1, x2});
    if (tb_assign_lines(block, blocks, elements, chosen.data(), static_cast<int>(chosen.size()), direction)) return 1;
    // No band received a cell; the caller removes the emptied block.
    if (block->members.count == 0) return 0;
    segnode_set_direction(block, direction);
    const double t = params.jump_tolerance;
    // The tests run from the coarsest feature to the finest, and the first one that changes the
    // list ends the pass.
    for (auto jump : {line_gap_jump, line_pitch_jump, char_pitch_jump}) {
        const int rc = jump(blocks, block, direction, t);
        if (rc < 0) return 1;
        if (rc > 0) return 0;
    }
    return 0;
}

// Drives the splitting over the whole list. Blocks added by cuts are reached too, because the
// count is read again on every turn. Any nonzero code is passed straight up, leaving the list as
// far as it got.
int tb_extract_lines(PtrList* blocks, PtrList* elements, PtrList* /*obstacles*/, const TreeImage& image,
                     const TreeExtractParams& params, int layout_mode) {
    // Each cut moves cells into a new block, so the passes over one block
    // are bounded by its cells; the budget only guards against a cut that
    // moves nothing.
    long passes = 0;
    // Each block contributes four passes per line plus 32, so a block of one line brings 36.
    for (int i = 0; i < blocks->count; ++i) passes += 4 * (group_at(*blocks, i)->members.count + 8);
    TreePassBudget budget(passes);
    int i = 0;
    while (i < blocks->count) {
        if (!budget.take()) return kTreeStageUnfinished;
        LineGroup* b = group_at(*blocks, i);
        const int n = blocks->count;
        if (int rc = tb_split_lines(blocks, b, elements, image, params, layout_mode)) return rc;
        // The index stays put after a change, so the block now in this slot is examined again
        // until a pass changes nothing; each change also extends the budget.
        if (blocks->count != n) {
            budget.add(64);
            continue;
        }
        // A block is kept if at least one of its lines has a cell. Otherwise it is taken off the
        // list and freed, and the index is not advanced because the next block moves into its
        // slot.
        bool cells = false;
        for (int l = 0; l < b->members.count && !cells; ++l) cells = group_at(b->members, l)->members.count > 0;
        if (cells) {
            ++i;
        } else {
            if (int rc = ptrlist_remove(blocks, b)) return rc;
            seg_free_node_tree(b, kTreeElement);
        }
    }
    return 0;
}
