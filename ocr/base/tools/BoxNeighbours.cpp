/*
 * Links each box to its nearest box above, below, left and right, measured by the gap between
 * facing edges. The builders differ in which candidates they offer: all boxes, those in nearby
 * grid cells, those of one group, or those in given band lists. Each resets the records first,
 * collects the closest candidates of one box in a Best, mostly through Consider, and lets Commit
 * write them. Commit also sets a back link on the chosen box, so all records must be reset before
 * the first commit. Boxes with a nonzero spare32 are excluded from some or all links, depending on
 * the builder.
 */
#include "ocr/base/tools/BoxNeighbours.h"

#include "ocr/base/tools/ToolsBuffer.h"
#include "ocr/base/tools/ToolsStatus.h"

#include <algorithm>

using ocr::tools::kToolNoMemory;
using ocr::tools::kToolOk;
using ocr::tools::TrackedBuffer;

namespace {

constexpr const char* kBoxNeighboursUnit = "neighbours";

enum Direction { kUp, kDown, kLeft, kRight };
constexpr unsigned kVertical = 1u << kUp | 1u << kDown;
constexpr unsigned kHorizontal = 1u << kLeft | 1u << kRight;

// Both ranges include their ends, so 10..20 and 20..30 intersect. The last two tests catch a
// second range lying wholly inside the first.
bool Intersect(int a1, int a2, int b1, int b2) {
    return (a1 >= b1 && a1 <= b2) || (a2 >= b1 && a2 <= b2) || (b1 >= a1 && b1 <= a2) || (b2 >= a1 && b2 <= a2);
}

bool Excluded(const LabelRect& r) { return r.spare32 != 0; }

// The best candidate found so far in each direction.
struct Best {
    // Starting the gaps at kNoBox also sets a limit: a candidate must have a smaller gap to win,
    // so each gap that is committed fits the 16-bit field.
    uint16_t box[4] = {kNoBox, kNoBox, kNoBox, kNoBox};
    int gap[4] = {kNoBox, kNoBox, kNoBox, kNoBox};
};

// Tests box i as a neighbour of box n in the directions of `dirs`: it must
// lie wholly on that side with the cross ranges intersecting, and wins with
// a strictly smaller gap. `excludeAll` applies the exclusion rule to upper
// and lower candidates too; `extra` is added to every gap.
inline void Consider(const LabelRect* boxes, uint16_t n, uint16_t i, unsigned dirs, bool excludeAll, int extra,
                     Best& best) {
    // The side tests are strict, so a gap without extra is at least 1: a box ending at y 40 above
    // one starting at 50 has gap 10. On equal gaps the candidate offered first stays, which makes
    // the scan order of the builders part of the result.
    if (i == n) return;
    const LabelRect& a = boxes[n];
    const LabelRect& b = boxes[i];
    const bool excluded = Excluded(b);
    if ((dirs & kVertical) && !(excludeAll && excluded) && Intersect(b.x1, b.x2, a.x1, a.x2)) {
        if ((dirs & (1u << kUp)) && b.y2 < a.y1) {
            const int gap = a.y1 - b.y2 + extra;
            if (gap < best.gap[kUp]) best.gap[kUp] = gap, best.box[kUp] = i;
        }
        if ((dirs & (1u << kDown)) && b.y1 > a.y2) {
            const int gap = b.y1 - a.y2 + extra;
            if (gap < best.gap[kDown]) best.gap[kDown] = gap, best.box[kDown] = i;
        }
    }
    if ((dirs & kHorizontal) && !excluded && Intersect(b.y1, b.y2, a.y1, a.y2)) {
        if ((dirs & (1u << kLeft)) && b.x2 < a.x1) {
            const int gap = a.x1 - b.x2 + extra;
            if (gap < best.gap[kLeft]) best.gap[kLeft] = gap, best.box[kLeft] = i;
        }
        if ((dirs & (1u << kRight)) && b.x1 > a.x2) {
            const int gap = b.x1 - a.x2 + extra;
            if (gap < best.gap[kRight]) best.gap[kRight] = gap, best.box[kRight] = i;
        }
    }
}

// Where a direction's choice is written on the box and which back link it
// sets on the chosen box.
struct Slot {
    // back is named after the direction of the choice, not after where the chooser stands: when n
    // takes a box as its upper neighbour, that box's backUpper becomes n, although n lies below
    // it.
    uint16_t BoxNeighbours::*link;
    uint16_t BoxNeighbours::*gap;
    uint16_t BoxNeighbours::*back;
};
constexpr Slot kSlots[4] = {
    {&BoxNeighbours::up, &BoxNeighbours::upGap, &BoxNeighbours::backUpper},
    {&BoxNeighbours::down, &BoxNeighbours::downGap, &BoxNeighbours::backLower},
    {&BoxNeighbours::left, &BoxNeighbours::leftGap, &BoxNeighbours::backLeft},
    {&BoxNeighbours::right, &BoxNeighbours::rightGap, &BoxNeighbours::backRight},
};
// The vertical group builder: the box below goes into the upper words, the
// box above into the lower words.
constexpr Slot kColumnSlots[4] = {
    {&BoxNeighbours::down, &BoxNeighbours::downGap, &BoxNeighbours::backLeft},
    {&BoxNeighbours::up, &BoxNeighbours::upGap, &BoxNeighbours::backRight},
    {nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
};

// A box chosen by several others keeps only the last back link: if boxes 3 and 5 both choose 1 as
// upper neighbour, backUpper of 1 ends as 5. Directions without a candidate keep their reset
// values. dirs must not name a direction whose slot is null, as the horizontal ones of
// kColumnSlots are.
void Commit(BoxNeighbours* records, uint16_t n, const Best& best, unsigned dirs, const Slot* slots) {
    for (int d = 0; d < 4; ++d) {
        if (!(dirs & (1u << d)) || best.box[d] == kNoBox) continue;
        records[n].*slots[d].link = best.box[d];
        records[n].*slots[d].gap = static_cast<uint16_t>(best.gap[d]);
        records[best.box[d]].*slots[d].back = n;
    }
}

// Leaves the saved links alone, so what neighbour_save_links stored survives a rebuild.
void Init(const LabelRect* boxes, uint16_t count, BoxNeighbours* records) {
    for (uint16_t n = 0; n < count; ++n) {
        BoxNeighbours& r = records[n];
        r.index = n;
        r.id = boxes[n].id;
        r.unused = r.backLower = r.backUpper = r.backRight = r.backLeft = kNoBox;
        r.up = r.upGap = r.down = r.downGap = r.left = r.leftGap = r.right = r.rightGap = kNoBox;
    }
}

unsigned DirectionsOf(const LabelRect& box, unsigned dirs) { return Excluded(box) ? dirs & ~kHorizontal : dirs; }

// Group g covers the boxes groupStarts[g] up to, but not including, groupStarts[g + 1], so the
// array needs groupCount + 1 entries and the boxes of a group must be consecutive. Excluded boxes
// neither choose nor are chosen here, in the vertical direction too.
void BuildInGroups(const LabelRect* boxes, uint16_t count, BoxNeighbours* records, int groupCount,
                   const int32_t* groupStarts, bool columns) {
    Init(boxes, count, records);
    const unsigned wanted = columns ? kVertical : kHorizontal;
    for (int g = 0; g < groupCount; ++g) {
        const int32_t first = std::max<int32_t>(groupStarts[g], 0);
        const int32_t end = std::min<int32_t>(groupStarts[g + 1], count);
        for (int32_t n = first; n < end; ++n) {
            if (Excluded(boxes[n])) continue;
            Best best;
            for (int32_t i = first; i < end; ++i)
                Consider(boxes, static_cast<uint16_t>(n), static_cast<uint16_t>(i), wanted, true, 0, best);
            Commit(records, static_cast<uint16_t>(n), best, wanted, columns ? kColumnSlots : kSlots);
        }
    }
}

}  // namespace

// Compares every pair, so the time grows with the square of count. Returns count, not a status as
// the grid builder does.
int neighbours_build_all(const LabelRect* boxes, uint16_t count, BoxNeighbours* records) {
    Init(boxes, count, records);
    for (uint16_t n = 0; n < count; ++n) {
        const unsigned dirs = DirectionsOf(boxes[n], kVertical | kHorizontal);
        Best best;
        for (uint16_t i = 0; i < count; ++i) Consider(boxes, n, i, dirs, false, 0, best);
        Commit(records, n, best, dirs, kSlots);
    }
    return count;
}

int neighbours_build_grid(const LabelRect* boxes, uint16_t count, BoxNeighbours* records, int, int width,
                          int height) {
    Init(boxes, count, records);
    // Cells are 256 wide and high, rounded up: width 600 gives 3 columns. Coordinates past the far
    // edge fall into the last column or row.
    const int cols = std::max((width + 255) / 256, 1), rows = std::max((height + 255) / 256, 1);
    const size_t cells = static_cast<size_t>(cols) * static_cast<size_t>(rows);
    auto col = [cols](int x) { return std::min(x / 256, cols - 1); };
    auto row = [rows](int y) { return std::min(y / 256, rows - 1); };

    // Each cell's list of the boxes that cover it, in box order: counts,
    // starts, then the entries.
    TrackedBuffer<uint32_t> start{kBoxNeighboursUnit};
    if (!start.Reserve(cells + 1, 0, true)) return kToolNoMemory;
    for (uint16_t n = 0; n < count; ++n)
        for (int r = row(boxes[n].y1); r <= row(boxes[n].y2); ++r)
            for (int c = col(boxes[n].x1); c <= col(boxes[n].x2); ++c) ++start[static_cast<size_t>(r) * cols + c + 1];
    // Turns the counts into offsets: the entries of cell k then run from start[k] up to start[k +
    // 1].
    for (size_t k = 0; k < cells; ++k) start[k + 1] += start[k];
    TrackedBuffer<uint16_t> entries{kBoxNeighboursUnit};
    TrackedBuffer<uint32_t> fill{kBoxNeighboursUnit};
    if (!entries.Reserve(std::max<size_t>(start[cells], 1), 0) || !fill.Reserve(cells, 0)) return kToolNoMemory;
    // Filling advances a copy, because the scans below still need the unchanged starts.
    for (size_t k = 0; k < cells; ++k) fill[k] = start[k];
    for (uint16_t n = 0; n < count; ++n)
        for (int r = row(boxes[n].y1); r <= row(boxes[n].y2); ++r)
            for (int c = col(boxes[n].x1); c <= col(boxes[n].x2); ++c) entries[fill[static_cast<size_t>(r) * cols + c]++] = n;

    // A box covering several cells may be offered more than once; the strict comparison in
    // Consider makes the repeats harmless.
    auto scan = [&](uint16_t n, int r1, int r2, int c1, int c2, unsigned dirs, Best& best) {
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) {
                const size_t k = static_cast<size_t>(r) * cols + c;
                for (uint32_t e = start[k]; e < start[k + 1]; ++e) Consider(boxes, n, entries[e], dirs, false, 0, best);
            }
    };
    for (uint16_t n = 0; n < count; ++n) {
        const LabelRect& b = boxes[n];
        const int r1 = row(b.y1), r2 = row(b.y2), c1 = col(b.x1), c2 = col(b.x2);
        const unsigned dirs = DirectionsOf(b, kVertical | kHorizontal);
        Best best;
        // Each direction searches the box's own cells and one cell further, so distant boxes that
        // neighbours_build_all would link can be missed. A box ending at y 300 lies in row 1 and
        // looks down through row 2: a box starting at 767 is found, one that starts at 768 in row
        // 3 is not. Limiting the cross axis to the box's own cells loses nothing, since
        // intersecting ranges share a cell.
        scan(n, std::max(r1 - 1, 0), r1, c1, c2, 1u << kUp, best);
        scan(n, r2, std::min(r2 + 1, rows - 1), c1, c2, 1u << kDown, best);
        if (dirs & kHorizontal) {
            scan(n, r1, r2, std::max(c1 - 1, 0), c1, 1u << kLeft, best);
            scan(n, r1, r2, c2, std::min(c2 + 1, cols - 1), 1u << kRight, best);
        }
        Commit(records, n, best, dirs, kSlots);
    }
    return kToolOk;
}

void neighbours_build_in_groups(const LabelRect* boxes, uint16_t count, BoxNeighbours* records, int groupCount,
                                const int32_t* groupStarts, int) {
    BuildInGroups(boxes, count, records, groupCount, groupStarts, false);
}

void neighbours_build_by_mode(const LabelRect* boxes, uint16_t count, BoxNeighbours* records, int groupCount,
                              const int32_t* groupStarts, int mode, int) {
    // Mode 2 ignores the groups and fills all four directions. Mode 1 links vertically within each
    // group through kColumnSlots, and any other value links horizontally.
    if (mode == 2)
        neighbours_build_all(boxes, count, records);
    else
        BuildInGroups(boxes, count, records, groupCount, groupStarts, mode == 1);
}

// Copies only the four links; gaps and back links are not kept.
void neighbour_save_links(BoxNeighbours* records, uint16_t count) {
    for (uint16_t n = 0; n < count; ++n) {
        BoxNeighbours& r = records[n];
        r.upSaved = r.up;
        r.downSaved = r.down;
        r.leftSaved = r.left;
        r.rightSaved = r.right;
    }
}

void neighbours_build_from_lists(const LabelRect* boxes, uint16_t count, BoxNeighbours* records,
                                 uint16_t* const* firstLists, const uint16_t* firstCounts,
                                 uint16_t* const* secondLists, const uint16_t* secondCounts) {
    // Init is not used because id has another meaning here: kNoBox, or the index of a box that
    // overlaps this one. index is not written and keeps the caller's value.
    for (uint16_t n = 0; n < count; ++n) {
        BoxNeighbours& r = records[n];
        r.id = r.unused = r.backLower = r.backUpper = r.backRight = r.backLeft = kNoBox;
        r.up = r.upGap = r.down = r.downGap = r.left = r.leftGap = r.right = r.rightGap = kNoBox;
    }
    for (uint16_t n = 0; n < count; ++n) {
        const LabelRect& a = boxes[n];
        Best best;
        auto overlaps = [&](uint16_t i) {
            return i != n && Intersect(boxes[i].x1, boxes[i].x2, a.x1, a.x2) &&
                   Intersect(boxes[i].y1, boxes[i].y2, a.y1, a.y2);
        };
        for (uint16_t k = 0; k < firstCounts[n]; ++k) {
            const uint16_t i = firstLists[n][k];
            if (i >= count) continue;
            // Excluded boxes may be chosen above and below. The extra 1 matches the left and right
            // gaps below.
            Consider(boxes, n, i, kVertical, false, 1, best);
            // The last overlapping box wins, and one from the second list replaces one from the
            // first.
            if (overlaps(i)) records[n].id = i;
        }
        // Left and right among the second list: the nearest box, excluded
        // ones too, so that a ruled line between two boxes cuts the link.
        const unsigned horizontal = Excluded(a) ? 0 : kHorizontal;
        for (uint16_t k = 0; k < secondCounts[n]; ++k) {
            const uint16_t i = secondLists[n][k];
            if (i >= count || i == n) continue;
            const LabelRect& b = boxes[i];
            if (horizontal && Intersect(b.y1, b.y2, a.y1, a.y2)) {
                // Same measure as Consider with extra 1, but without its exclusion test: edges at
                // 90 and 100 give 11.
                if (b.x2 < a.x1 && a.x1 - b.x2 + 1 < best.gap[kLeft])
                    best.gap[kLeft] = a.x1 - b.x2 + 1, best.box[kLeft] = i;
                if (b.x1 > a.x2 && b.x1 - a.x2 + 1 < best.gap[kRight])
                    best.gap[kRight] = b.x1 - a.x2 + 1, best.box[kRight] = i;
            }
            if (overlaps(i)) records[n].id = i;
        }
        // Must run before Commit. With boxes at x 0..20 and 50..70 and an excluded one at 30..31
        // in the same line, the first box finds the excluded one at gap 11 before the other at 31.
        // Its right link is then cleared rather than passed on to the farther box.
        for (int d : {kLeft, kRight})
            if (best.box[d] != kNoBox && Excluded(boxes[best.box[d]])) {
                // Cleared on both sides: no link from n, and no back link on
                // the excluded box.
                records[best.box[d]].*kSlots[d].back = kNoBox;
                best.box[d] = kNoBox;
                best.gap[d] = kNoBox;
            }
        Commit(records, n, best, kVertical | horizontal, kSlots);
    }
}
