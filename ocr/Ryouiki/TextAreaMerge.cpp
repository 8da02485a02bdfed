/*
 * Reduces a list of text blocks in two separate steps: one joins a block with the lines that
 * continue it in reading direction, the other fuses blocks that overlap, nearly touch or lie
 * inside one another. Both mark an absorbed block by setting its index to -1 and leave its removal
 * to a shared compaction, which copies the survivors and their sizes into fresh arrays. Block i
 * and size i belong together, so both arrays are compacted in step. Joining edits the caller's
 * blocks in place, while merging works on its own copies.
 */
#include "ocr/Ryouiki/TextAreaDivision.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace textarea_merge_detail {

// Boxes overlap strictly along one axis: they share more than a border.
inline bool Overlap(int a0, int a1, int b0, int b1) { return a0 < b1 && b0 < a1; }
inline bool OverlapBoth(const TextAreaRecord& a, const TextAreaRecord& b) {
    return Overlap(a.x0, a.x1, b.x0, b.x1) && Overlap(a.y0, a.y1, b.y0, b.y1);
}
inline bool Inside(const TextAreaRecord& inner, const TextAreaRecord& outer) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}
inline void Union(TextAreaRecord* a, const TextAreaRecord& b) {
    a->x0 = std::min(a->x0, b.x0);
    a->y0 = std::min(a->y0, b.y0);
    a->x1 = std::max(a->x1, b.x1);
    a->y1 = std::max(a->y1, b.y1);
}

// New arrays of the valid records and their sizes; renumbered when asked.
int Compacted(const TextAreaRecord* blocks, int count, const int32_t* sizes, bool renumber, TextAreaRecord** out,
              int* out_count, int32_t** out_sizes) {
    int n = 0;
    for (int i = 0; i < count; ++i) n += blocks[i].index != -1;
    // At least one element is requested even when no block is valid, so a null pointer means lack
    // of memory and not an empty list. The outputs are written only after both allocations
    // succeed.
    auto* b = static_cast<TextAreaRecord*>(OCR_MALLOC(std::max(n, 1) * sizeof(TextAreaRecord)));
    auto* s = static_cast<int32_t*>(OCR_MALLOC(std::max(n, 1) * sizeof(int32_t)));
    if (!b || !s) {
        OCR_FREE(b);
        OCR_FREE(s);
        return 1;
    }
    int k = 0;
    for (int i = 0; i < count; ++i) {
        if (blocks[i].index == -1) continue;
        b[k] = blocks[i];
        if (renumber) b[k].index = k;
        s[k++] = sizes[i];
    }
    *out = b;
    *out_count = n;
    *out_sizes = s;
    return 0;
}

// One merging pass; the number of blocks it removed.
int MergePass(TextAreaRecord* b, int32_t* size, int n) {
    int removed = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n && b[i].index != -1; ++j) {
            if (j == i || b[j].index == -1) continue;
            const int si = size[i], sj = size[j];
            // The gap allowed is 30 percent of the smaller size, cut to a whole number: sizes 40
            // and 30 give min(12, 9) = 9, so gaps of 1 to 8 pixels count as close.
            const int w = std::min(static_cast<int>(0.3 * si), static_cast<int>(0.3 * sj));
            const TextAreaRecord& left = b[i].x0 <= b[j].x0 ? b[i] : b[j];
            const TextAreaRecord& right = b[i].x0 <= b[j].x0 ? b[j] : b[i];
            const TextAreaRecord& top = b[i].y0 <= b[j].y0 ? b[i] : b[j];
            const TextAreaRecord& bottom = b[i].y0 <= b[j].y0 ? b[j] : b[i];
            const int hgap = right.x0 - left.x1, vgap = bottom.y0 - top.y1;
            const bool close = OverlapBoth(b[i], b[j]) ||
                               (Overlap(b[i].y0, b[i].y1, b[j].y0, b[j].y1) && hgap > 0 && hgap < w) ||
                               (Overlap(b[i].x0, b[i].x1, b[j].x0, b[j].x1) && vgap > 0 && vgap < w);
            const int lo = std::min(i, j), hi = std::max(i, j);
            // Sizes are similar when they differ by less than half the smaller one: 40 and 30
            // differ by 10, below 15, and give a merged size of 35.
            if (close && std::abs(si - sj) < static_cast<int>(0.5 * std::min(si, sj))) {
                TextAreaRecord u = b[i];
                Union(&u, b[j]);
                const int m = (si + sj) / 2;
                bool blocked = false;
                // A third block overlapping the union vetoes the merge if its size is too far from
                // the average. With m = 35, size 80 blocks it (45 > 35) and size 60 does not (25 <
                // 35).
                for (int k = 0; k < n && !blocked; ++k) {
                    if (k == i || k == j || b[k].index == -1) continue;
                    blocked = OverlapBoth(b[k], u) && std::abs(size[k] - m) > std::min(m, static_cast<int>(size[k]));
                }
                if (blocked) continue;
                // The union lives on in the lower slot. If i is the higher one, b[i] is now
                // removed and the inner loop's condition ends its search.
                b[lo].x0 = u.x0, b[lo].y0 = u.y0, b[lo].x1 = u.x1, b[lo].y1 = u.y1;
                size[lo] = m;
                b[hi].index = -1;
                ++removed;
            } else if (Inside(b[j], b[i])) {
                TextAreaRecord u = b[i];
                Union(&u, b[j]);
                b[lo].x0 = u.x0, b[lo].y0 = u.y0, b[lo].x1 = u.x1, b[lo].y1 = u.y1;
                b[hi].index = -1;
                ++removed;
            }
        }
    }
    return removed;
}

}  // namespace textarea_merge_detail

int divide_textarea2_join_lines(TextAreaRecord* blocks, int count, const int32_t* sizes, TextAreaRecord** out_blocks,
                                int* out_count, int32_t** out_sizes) {
    *out_blocks = nullptr;
    *out_count = 0;
    *out_sizes = nullptr;
    for (int i = 0; i < count; ++i) {
        TextAreaRecord& a = blocks[i];
        if (a.index == -1 || a.dir > 1) continue;
        const bool horizontal = a.dir == 0;
        int e = static_cast<int>(0.1 * (horizontal ? a.x1 - a.x0 + 1 : a.y1 - a.y0 + 1));
        if (e <= 10) e = 10;
        const int f = sizes[i];
        int b = horizontal ? a.y1 : a.x1, c = horizontal ? a.x0 : a.y0, d = horizontal ? a.x1 : a.y1;
        for (int j = 0; j < count; ++j) {
            if (j == i || blocks[j].index == -1) continue;
            const TextAreaRecord& o = blocks[j];
            const int lead = horizontal ? o.y0 : o.x0, side0 = horizontal ? o.x0 : o.y0, side1 = horizontal ? o.x1 : o.y1;
            if (!(b < lead && lead - b < f && std::abs(c - side0) < f && std::abs(d - side1) < e)) continue;
            textarea_merge_detail::Union(&a, o);
            blocks[j].index = -1;
            // The tail follows the line just joined, not the union, so the next candidate is
            // measured against its direct predecessor. The limits e and f stay those of the first
            // block.
            b = horizontal ? o.y1 : o.x1;
            c = side0;
            d = side1;
        }
    }
    return textarea_merge_detail::Compacted(blocks, count, sizes, false, out_blocks, out_count, out_sizes);
}

int divide_textarea2_merge_overlaps(const TextAreaRecord* blocks, int count, const int32_t* sizes,
                                    TextAreaRecord** out_blocks, int* out_count, int32_t** out_sizes) {
    *out_blocks = nullptr;
    *out_count = 0;
    *out_sizes = nullptr;
    TextAreaRecord* b = nullptr;
    int32_t* s = nullptr;
    int n = 0;
    if (textarea_merge_detail::Compacted(blocks, count, sizes, true, &b, &n, &s)) return 1;
    // A grown box can reach new neighbours, hence the repetition. Each further round has removed
    // at least one block, so the loop must end.
    for (;;) {
        if (textarea_merge_detail::MergePass(b, s, n) == 0) break;
        TextAreaRecord* nb = nullptr;
        int32_t* ns = nullptr;
        int nn = 0;
        const int rc = textarea_merge_detail::Compacted(b, n, s, true, &nb, &nn, &ns);
        OCR_FREE(b);
        OCR_FREE(s);
        if (rc) return 1;
        b = nb, s = ns, n = nn;
    }
    *out_blocks = b;
    *out_count = n;
    *out_sizes = s;
    return 0;
}
