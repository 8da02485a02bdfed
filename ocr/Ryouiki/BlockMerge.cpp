/*
 * Joins text blocks that belong together, repeating whole passes until one changes nothing. A pass
 * measures the blocks' boxes and dominant character sizes, tests pairs in both orders against
 * coverage and distance rules, and lets one block absorb another in the measurements alone. The
 * pairs go into a bit matrix that is turned into groups, and only then are the blocks themselves
 * united and freed and the list replaced. Separators can veto a merge through two different tests,
 * one for blocks that overlap and one for blocks that stand apart.
 */
#include "ocr/Ryouiki/BlockMerge.h"

#include "ocr/Ryouiki/LineGroup.h"
#include "ocr/Ryouiki/LinkGroups.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/Label.h"
#include "ocr/base/tools/SizeHistogram.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Measurements of one block during a pass: w and h are the dominant character width and height, n
// the number of characters. A w of -1 marks a block already absorbed, which both loops of the pass
// skip.
struct Stats {
    int32_t w, h, n, x1, y1, x2, y2, lines;
};

struct BlockMergeBox {
    int32_t x1, y1, x2, y2;
};

bool OverlapX(const BlockMergeBox& a, int x1, int x2) { return a.x1 <= x2 && x1 <= a.x2; }
bool OverlapY(const BlockMergeBox& a, int y1, int y2) { return a.y1 <= y2 && y1 <= a.y2; }
bool Overlap(const BlockMergeBox& a, const BlockMergeBox& b) { return OverlapX(a, b.x1, b.x2) && OverlapY(a, b.y1, b.y2); }
bool Contains(const BlockMergeBox& outer, const BlockMergeBox& inner) {
    return outer.x1 <= inner.x1 && outer.y1 <= inner.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}
// Both edges belong to the box, hence the + 1: a box from 0 to 9 is 10 wide.
int64_t Area(const BlockMergeBox& b) { return int64_t{b.x2 - b.x1 + 1} * (b.y2 - b.y1 + 1); }
BlockMergeBox BlockMergeBoxOf(const Stats& s) { return {s.x1, s.y1, s.x2, s.y2}; }
BlockMergeBox BlockMergeBoxOf(const LineGroup* g) { return {g->x1, g->y1, g->x2, g->y2}; }
BlockMergeBox BlockMergeUnion(const BlockMergeBox& a, const BlockMergeBox& b) {
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}
bool Near50(int a, int b) { return std::abs(a - b) < 50; }

bool IsRegion(int kind) { return kind == 16 || kind == 32; }
bool IsCell(int kind) { return kind >= 0x30 && kind <= 0x3F; }

// A region border between a and b (both tests).
bool RegionBlocks(const BlockMergeBox& r, const BlockMergeBox& a, const BlockMergeBox& b, const BlockMergeBox& u) {
    // A region that touches the union without enclosing it has a border running through it and
    // blocks. Inside an enclosing region the merge passes only if a spans its width and b comes
    // near its left or right side, or a spans its height and b comes near its top or bottom. With
    // a region from x 0 to 1000, a from 10 to 980 and b from 30 to 500 pass, as 30 is below 50.
    // Swapping a and b can change the answer.
    if (!Overlap(r, u)) return false;
    if (!Contains(r, u)) return true;
    const bool a_sides = Near50(a.x1, r.x1) && Near50(a.x2, r.x2);
    if (a_sides) return !Near50(b.x1, r.x1) && !Near50(b.x2, r.x2);
    return !Near50(a.y1, r.y1) || !Near50(a.y2, r.y2) || (!Near50(b.y1, r.y1) && !Near50(b.y2, r.y2));
}

bool NeighbourSeparated(const BlockMergeBox& a, const BlockMergeBox& b, const PtrList* separators) {
    const BlockMergeBox u = BlockMergeUnion(a, b);
    for (int i = 0; separators && i < separators->count; ++i) {
        const LineGroup* s = group_at(*separators, i);
        if (s->order != 0) continue;
        const BlockMergeBox sb = BlockMergeBoxOf(s);
        const int kind = s->kind;
        // A 96 line blocks only through this test, so it must overlap both blocks in x and lie
        // within their joint y range. Lines of kind 64 and 80 also block further down as soon as
        // they touch the union.
        if ((kind == 64 || kind == 96) && OverlapX(a, sb.x1, sb.x2) && OverlapX(b, sb.x1, sb.x2) &&
            std::min(a.y1, b.y1) <= sb.y1 && sb.y2 <= std::max(a.y2, b.y2))
            return true;
        if (kind == 80 && OverlapY(a, sb.y1, sb.y2) && OverlapY(b, sb.y1, sb.y2) &&
            std::min(a.x1, b.x1) <= sb.x1 && sb.x2 <= std::max(a.x2, b.x2))
            return true;
        if (IsRegion(kind) && RegionBlocks(sb, a, b, u)) return true;
        if ((kind == 64 || kind == 80) && Overlap(sb, u)) return true;
        if (IsCell(kind)) {
            // In this test a side of the cell that crosses the union blocks, whatever the low bits
            // of the kind are.
            const bool in_x = (sb.x1 >= u.x1 && sb.x1 <= u.x2) || (sb.x2 >= u.x1 && sb.x2 <= u.x2);
            const bool in_y = (sb.y1 >= u.y1 && sb.y1 <= u.y2) || (sb.y2 >= u.y1 && sb.y2 <= u.y2);
            if ((in_x && OverlapY(sb, u.y1, u.y2)) || (in_y && OverlapX(sb, u.x1, u.x2))) return true;
        }
    }
    return false;
}

bool OverlapSeparated(const BlockMergeBox& a, const BlockMergeBox& b, const PtrList* separators) {
    const BlockMergeBox u = BlockMergeUnion(a, b);
    const auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    for (int i = 0; separators && i < separators->count; ++i) {
        const LineGroup* s = group_at(*separators, i);
        if (s->order != 0) continue;
        const BlockMergeBox sb = BlockMergeBoxOf(s);
        const int kind = s->kind;
        if (IsRegion(kind) && RegionBlocks(sb, a, b, u)) return true;
        if ((kind == 64 || kind == 80) && Overlap(sb, u)) return true;
        if (!IsCell(kind)) continue;
        // Here the low four bits name the one cell edge that counts: 1 for x1, 2 for x2, 4 for y1,
        // 8 for y2. A 0x34 cell starting at y 50 separates a union from y 40 to 80, provided the
        // two overlap in x.
        const int t = kind & 0x0F;
        if ((t == 1 && in(sb.x1, u.x1, u.x2) && OverlapY(sb, u.y1, u.y2)) ||
            (t == 2 && in(sb.x2, u.x1, u.x2) && OverlapY(sb, u.y1, u.y2)) ||
            (t == 4 && in(sb.y1, u.y1, u.y2) && OverlapX(sb, u.x1, u.x2)) ||
            (t == 8 && in(sb.y2, u.y1, u.y2) && OverlapX(sb, u.x1, u.x2)))
            return true;
    }
    return false;
}

// Calls f(character) for every character of the block (lines, wrappers, characters).
template <class F>
void ForCharacters(const LineGroup* block, F f) {
    for (int l = 0; l < block->members.count; ++l) {
        const LineGroup* line = group_at(block->members, l);
        for (int w = 0; w < line->members.count; ++w) {
            const LineGroup* wrapper = group_at(line->members, w);
            for (int c = 0; c < wrapper->members.count; ++c) f(group_at(wrapper->members, c));
        }
    }
}

// The dominant extent of the rectangles (mode 1 heights, 2 widths), or an error code.
int DominantSize(const LabelRect* rects, int count, int mode, int32_t* size) {
    *size = 0;
    // A block without characters gets size 0, which makes the gap limit in ShouldMerge 0, so it is
    // never close to a block beside it.
    if (count == 0) return 0;
    uint16_t* histogram = nullptr;
    uint16_t largest = 0, peak = 0, lower = 0, upper = 0;
    if (int rc = size_histogram_rects(rects, count, &histogram, &largest, &peak, mode)) return rc;
    int error = 0;
    *size = histogram_dominant_size(histogram, largest, peak, &lower, &upper, &error);
    OCR_FREE(histogram);
    return error;
}

// rects is scratch space reused for one block after another and must have room for all characters
// of the block.
int BlockStats(const LineGroup* block, LabelRect* rects, Stats* s) {
    int n = 0;
    ForCharacters(block, [&](const LineGroup* c) {
        LabelRect& r = rects[n++];
        r = LabelRect{};
        r.x1 = c->x1, r.y1 = c->y1, r.x2 = c->x2, r.y2 = c->y2;
    });
    *s = Stats{0, 0, n, block->x1, block->y1, block->x2, block->y2, block->members.count};
    if (int rc = DominantSize(rects, n, 2, &s->w)) return rc;
    return DominantSize(rects, n, kHistogramHeights, &s->h);
}

// Whether b joins a in this pass (the three cases).
bool ShouldMerge(const Stats& a, const Stats& b, const PtrList* separators) {
    const BlockMergeBox ab = BlockMergeBoxOf(a), bb = BlockMergeBoxOf(b);
    // The smallest of the four character sizes is the gap limit, itself excluded: with sizes 20,
    // 24, 22 and 26, facing edges 19 apart are close and 20 apart are not.
    const int m = std::min({a.w, b.w, a.h, b.h});
    const bool apart_x = ab.x2 < bb.x1 || bb.x2 < ab.x1;
    const bool apart_y = ab.y2 < bb.y1 || bb.y2 < ab.y1;
    if (!apart_x && !apart_y) {
        const BlockMergeBox u = BlockMergeUnion(ab, bb);
        const BlockMergeBox i{std::max(ab.x1, bb.x1), std::max(ab.y1, bb.y1), std::min(ab.x2, bb.x2), std::min(ab.y2, bb.y2)};
        // The blocks must cover more than 40 percent of their union box. A 100 by 10 block and a
        // 10 by 100 block sharing a 10 by 10 corner cover 1900 of 10000 and stay apart.
        if (Area(ab) + Area(bb) - Area(i) <= static_cast<int64_t>(0.4 * static_cast<double>(Area(u)))) return false;
        // A block inside the other merges without asking the separators.
        if (Contains(ab, bb) || Contains(bb, ab)) return true;
        return !OverlapSeparated(ab, bb, separators);
    }
    const bool close_x = apart_x && !apart_y && (std::abs(ab.x1 - bb.x2) < m || std::abs(ab.x2 - bb.x1) < m);
    const bool close_y = apart_y && !apart_x && (std::abs(ab.y1 - bb.y2) < m || std::abs(ab.y2 - bb.y1) < m);
    if (close_x || close_y) return !NeighbourSeparated(ab, bb, separators);
    // The last case lets a narrow block a take one further right when tops and bottoms agree
    // within a character height. With a from x 100 to 138, a.w 20 and b.w 24, b may start as late
    // as 186. The roles of a and b differ, so the pass has to try both orders.
    const int wmax = std::max(a.w, b.w), hmax = std::max(a.h, b.h);
    if (ab.x1 <= bb.x2 && bb.x1 <= ab.x2 + 2 * wmax && std::abs(ab.y1 - bb.y1) <= hmax &&
        std::abs(ab.y2 - bb.y2) <= hmax && a.lines == b.lines && ab.x2 - ab.x1 <= 2 * a.w)
        return !NeighbourSeparated(ab, bb, separators);
    return false;
}

// Averages the character sizes weighted by character count, rounding down: 10 characters of width
// 20 and 30 of width 24 give 23. With no characters on either side the sizes stay, which avoids a
// division by zero.
void Absorb(Stats* a, Stats* b) {
    a->x1 = std::min(a->x1, b->x1), a->y1 = std::min(a->y1, b->y1);
    a->x2 = std::max(a->x2, b->x2), a->y2 = std::max(a->y2, b->y2);
    const int64_t n = int64_t{a->n} + b->n;
    if (n > 0) {
        a->w = static_cast<int32_t>((int64_t{a->n} * a->w + int64_t{b->n} * b->w) / n);
        a->h = static_cast<int32_t>((int64_t{a->n} * a->h + int64_t{b->n} * b->h) / n);
    }
    a->n = static_cast<int32_t>(n);
    b->w = -1;
}

inline void SetBit(uint8_t* matrix, int row_bytes, int i, int j) {
    // Column 0 is the top bit of the first byte, so column 10 is bit 0x20 of byte 1.
    matrix[static_cast<size_t>(i) * row_bytes + (j >> 3)] |= static_cast<uint8_t>(0x80 >> (j & 7));
}

// Everything a pass allocates, freed on every path.
struct PassMemory {
    Stats* stats = nullptr;
    LabelRect* rects = nullptr;
    uint8_t* matrix = nullptr;
    uint8_t** rows = nullptr;
    LinkGroup* groups = nullptr;
    int group_count = 0;
    ~PassMemory() {
        for (int g = 0; g < group_count; ++g) OCR_FREE(groups[g].items);
        OCR_FREE(groups);
        OCR_FREE(rows);
        OCR_FREE(matrix);
        OCR_FREE(rects);
        OCR_FREE(stats);
    }
};

// One pass: 0 with *merged set, or an error code (the list unchanged).
int MergePass(PtrList* blocks, const PtrList* separators, bool* merged) {
    *merged = false;
    const int n = blocks->count;
    if (n < 2) return 0;
    PassMemory mem;
    // Starting at 1 keeps the buffer request above zero when no block has characters.
    int most = 1;
    for (int i = 0; i < n; ++i) {
        int chars = 0;
        ForCharacters(group_at(*blocks, i), [&](const LineGroup*) { ++chars; });
        most = std::max(most, chars);
    }
    const int row_bytes = (n + 7) / 8;
    mem.stats = static_cast<Stats*>(OCR_CALLOC(n, sizeof(Stats)));
    mem.rects = static_cast<LabelRect*>(OCR_CALLOC(most, sizeof(LabelRect)));
    mem.matrix = static_cast<uint8_t*>(OCR_CALLOC(static_cast<size_t>(n) * row_bytes, 1));
    mem.rows = static_cast<uint8_t**>(OCR_CALLOC(n, sizeof(uint8_t*)));
    if (!mem.stats || !mem.rects || !mem.matrix || !mem.rows) return 1;
    for (int i = 0; i < n; ++i) {
        if (int rc = BlockStats(group_at(*blocks, i), mem.rects, &mem.stats[i])) return rc;
        mem.rows[i] = mem.matrix + static_cast<size_t>(i) * row_bytes;
        // Each block is linked to itself, so one that merges with nothing still has a bit in its
        // row.
        SetBit(mem.matrix, row_bytes, i, i);
    }
    Stats* st = mem.stats;
    for (int i = 0; i < n; ++i) {
        if (st[i].w == -1) continue;
        for (int j = 0; j < n; ++j) {
            if (j == i || st[j].w == -1 || !ShouldMerge(st[i], st[j], separators)) continue;
            // From here on entry i stands for the merged block, and its larger box may reach
            // blocks refused before, hence the new scan. The bits hold direct pairs only: if 0
            // takes 2 and later 1 takes 0, blocks 1 and 2 are linked just through 0.
            Absorb(&st[i], &st[j]);
            SetBit(mem.matrix, row_bytes, i, j);
            SetBit(mem.matrix, row_bytes, j, i);
            *merged = true;
            j = 0;  // the scan starts again at index 1
        }
    }
    if (!*merged) return 0;
    if (make_group(mem.rows, n, &mem.groups, &mem.group_count) != 0) return 1;
    // This is the last step that can fail, and it comes before the first block is changed. The
    // array is not in PassMemory because it passes to the list at the end.
    void** kept = static_cast<void**>(OCR_CALLOC(mem.group_count, sizeof(void*)));
    if (!kept) return 1;
    for (int g = 0; g < mem.group_count; ++g) {
        LineGroup* first = group_at(*blocks, mem.groups[g].items[0]);
        kept[g] = first;
        for (int k = 1; k < mem.groups[g].count; ++k) {
            LineGroup* other = group_at(*blocks, mem.groups[g].items[k]);
            group_box_union(first, first, other);
            // The absorbed block is about to be freed, so lines still pointing to it lose that
            // pointer. A line that already has another parent keeps it.
            for (int l = 0; l < other->members.count; ++l)
                if (group_at(other->members, l)->parent == other) group_at(other->members, l)->parent = nullptr;
            group_free(other);
        }
    }
    OCR_FREE(blocks->items);
    blocks->items = kept;
    blocks->count = static_cast<uint16_t>(mem.group_count);
    return 0;
}

}  // namespace

int blocks_merge_neighbours(PtrList* blocks, const PtrList* separators) {
    for (;;) {
        // The next pass measures the blocks afresh, so one merge can open the way for another.
        bool merged = false;
        if (int rc = MergePass(blocks, separators, &merged)) return rc;
        if (!merged) return 0;
    }
}
