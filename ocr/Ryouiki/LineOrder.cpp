#include "ocr/Ryouiki/LineOrder.h"

#include "ocr/base/TextLineNode.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/TextLines.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kNoLink = -1;
constexpr int kUnset = 0x7FFF;

// One line in the ordering: its (possibly turned) box, the line that
// continues it, its group, and its place in the caller's array.
struct Entry {
    int x1, y1, x2, y2;
    int link;
    int group;
    int source;
};

bool x_overlap(const Entry& a, const Entry& b) { return a.x1 <= b.x2 && b.x1 <= a.x2; }
bool meets(const Entry& a, const Entry& b) { return x_overlap(a, b) && a.y1 <= b.y2 && b.y1 <= a.y2; }
int height(const Entry& e) { return e.y2 - e.y1; }

// Whether `lower` starts just below `upper` ends, measured in the smaller
// of their heights.
bool just_below(const Entry& upper, const Entry& lower) {
    const int h = std::min(height(lower), height(upper));
    const int d = lower.y1 - upper.y2;
    return -h / 2 < d && d < (4 * h) / 3;
}

// Drops from `cands` every entry that an earlier one overlaps in x and that
// is not the preferred of the two (`prefer(a, b)`: a wins over b).
template <class Prefer>
void thin(const std::vector<Entry>& e, std::vector<int>& cands, Prefer prefer) {
    std::vector<int> kept;
    for (size_t k = 0; k < cands.size(); ++k) {
        bool dropped = false;
        for (size_t m = 0; m < k && !dropped; ++m)
            dropped = x_overlap(e[cands[m]], e[cands[k]]) && prefer(e[cands[m]], e[cands[k]]);
        if (!dropped) kept.push_back(cands[k]);
    }
    cands.swap(kept);
}

// The line that continues entry i, or kNoLink.
int find_link(const std::vector<Entry>& e, int i) {
    const Entry& a = e[i];
    std::vector<int> cands;
    for (int j = i + 1; j < static_cast<int>(e.size()); ++j)
        if (just_below(a, e[j])) cands.push_back(j);
    thin(e, cands, [](const Entry& p, const Entry& q) { return p.y1 < q.y1; });
    if (cands.empty()) return kNoLink;
    std::vector<int> kept;
    for (int j : cands) {
        const Entry& b = e[j];
        const double hi = height(a), hj = height(b);
        if (!(hi < 1.5 * hj && hj < 1.5 * hi)) continue;
        const int A = 2 * std::min(height(b), height(a));
        if ((a.x1 - A < b.x1 && b.x2 < a.x2 + A) || (b.x1 - A < a.x1 && a.x2 < b.x2 + A)) kept.push_back(j);
    }
    if (kept.size() != 1) return kNoLink;
    const int j = kept[0];
    for (int c : cands)
        if (c != j && x_overlap(e[c], a)) return kNoLink;
    // The lines that end just above j: when another than i lies over j, i
    // is not the only line that j could continue.
    std::vector<int> above;
    for (int k = 0; k < static_cast<int>(e.size()); ++k)
        if (k != j && just_below(e[k], e[j])) above.push_back(k);
    // Of two such lines overlapping in x only the one that reaches lower
    // (the earlier of equals) is the line directly over j, whichever of the
    // two comes first in the array.
    std::vector<int> nearest;
    for (size_t k = 0; k < above.size(); ++k) {
        bool dropped = false;
        for (size_t m = 0; m < above.size() && !dropped; ++m) {
            if (m == k || !x_overlap(e[above[m]], e[above[k]])) continue;
            const int lower = e[above[m]].y2, self = e[above[k]].y2;
            dropped = lower > self || (lower == self && m < k);
        }
        if (!dropped) nearest.push_back(above[k]);
    }
    above.swap(nearest);
    for (int k : above)
        if (k != i && x_overlap(e[k], e[j])) return kNoLink;
    return j;
}

// Cuts each group of `order` (entries grouped consecutively, group sizes in
// `sizes`) where its growing box meets an entry of another group. Returns
// false when the sizes do not add up.
bool split_groups(std::vector<Entry>& e, std::vector<int>& sizes) {
    size_t total = 0;
    for (int s : sizes) {
        if (s <= 0) return false;
        total += static_cast<size_t>(s);
    }
    if (total != e.size()) return false;
    std::vector<int> out;
    size_t first = 0;
    for (size_t g = 0; g < sizes.size(); ++g) {
        const size_t end = first + static_cast<size_t>(sizes[g]);
        if (sizes[g] == 1) {
            out.push_back(1);
            first = end;
            continue;
        }
        auto foreign = [&](const Entry& box) {
            for (size_t k = 0; k < e.size(); ++k)
                if ((k < first || k >= end) && meets(box, e[k])) return true;
            return false;
        };
        size_t piece = first;
        Entry box{};
        for (size_t k = first; k < end;) {
            Entry grown = e[k];
            if (k > piece) {
                grown.x1 = std::min(grown.x1, box.x1), grown.y1 = std::min(grown.y1, box.y1);
                grown.x2 = std::max(grown.x2, box.x2), grown.y2 = std::max(grown.y2, box.y2);
            }
            if (!foreign(grown)) {
                box = grown;
                ++k;
                continue;
            }
            if (k > piece) {
                // The piece so far ends before this entry, which is tried
                // again as the start of the next piece.
                out.push_back(static_cast<int>(k - piece));
                piece = k;
            } else {
                out.push_back(1);
                piece = ++k;
            }
        }
        if (piece < end) out.push_back(static_cast<int>(end - piece));
        first = end;
    }
    for (size_t g = 0, k = 0; g < out.size(); ++g)
        for (int n = 0; n < out[g]; ++n) e[k++].group = static_cast<int>(g);
    sizes.swap(out);
    return true;
}

// Gathers every entry that lies inside the box of a group of fewer than 5
// entries (boxes taken by their tops) into one first group; the larger
// groups follow with what is left of them.
void merge_small_groups(std::vector<Entry>& e, std::vector<int>& sizes) {
    struct Box {
        int x1, y1, x2, y2;
    };
    std::vector<Box> boxes;
    for (size_t g = 0, first = 0; g < sizes.size(); first += static_cast<size_t>(sizes[g]), ++g) {
        if (sizes[g] >= 5) continue;
        Box b{e[first].x1, e[first].y1, e[first].x2, e[first].y2};
        for (size_t k = first; k < first + static_cast<size_t>(sizes[g]); ++k)
            b = {std::min(b.x1, e[k].x1), std::min(b.y1, e[k].y1), std::max(b.x2, e[k].x2), std::max(b.y2, e[k].y2)};
        boxes.push_back(b);
    }
    if (boxes.empty()) return;
    std::stable_sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.y1 < b.y1; });
    std::vector<Entry> out;
    out.reserve(e.size());
    std::vector<char> taken(e.size(), 0);
    for (const Box& b : boxes)
        for (size_t k = 0; k < e.size(); ++k) {
            const Entry& x = e[k];
            if (!taken[k] && b.x1 <= x.x1 && x.x2 <= b.x2 && b.y1 <= x.y1 && x.y2 <= b.y2) {
                taken[k] = 1;
                out.push_back(x);
            }
        }
    std::vector<int> fresh{static_cast<int>(out.size())};
    for (size_t g = 0, first = 0; g < sizes.size(); first += static_cast<size_t>(sizes[g]), ++g) {
        if (sizes[g] < 5) continue;
        int left = 0;
        for (size_t k = first; k < first + static_cast<size_t>(sizes[g]); ++k)
            if (!taken[k]) out.push_back(e[k]), ++left;
        if (left) fresh.push_back(left);
    }
    e.swap(out);
    sizes.swap(fresh);
}

}  // namespace

int newryouiki_line_boxes(TextLineNode* lines, int count, int direction) {
    for (int i = 0; i < count; ++i) {
        TextLineNode& l = lines[i];
        if (l.count <= 0 || !l.chars) continue;
        int lo = 0x7FFFFFFF, hi = -0x7FFFFFFF;
        for (int c = 0; c < l.count; ++c) {
            const CharBoxNode& ch = l.chars[c];
            const int a = direction == 1 ? ch.y : ch.x;
            const int b = a + (direction == 1 ? ch.height : ch.width) + 2;
            lo = std::min(lo, a);
            hi = std::max(hi, b);
        }
        if (direction == 1) {
            l.y1 = static_cast<int16_t>(lo);
            l.y2 = static_cast<int16_t>(hi);
        } else if (direction == 2) {
            l.x1 = static_cast<int16_t>(hi);
            l.x2 = static_cast<int16_t>(lo);
        }
    }
    return 0;
}

int newryouiki_order_lines(TextLineNode** lines, int32_t* count, int direction, uint16_t* leading,
                           uint16_t* group_count, uint16_t* sizes_out, uint16_t* trailing) {
    *leading = 0;
    *group_count = 0;
    *trailing = 0;
    if (*count <= 0 || !*lines) return 8;
    if (int rc = tools_merge_lines(lines, *count, direction)) return rc;
    const int n = *count;
    TextLineNode* arr = *lines;
    const bool turned = direction != 1;

    std::vector<Entry> e;
    std::vector<int> sizes;
    try {
        e.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            Entry x{arr[i].x1, arr[i].y1, arr[i].x2, arr[i].y2, kUnset, kUnset, i};
            if (turned) x = {arr[i].y1, -arr[i].x1, arr[i].y2, -arr[i].x2, kUnset, kUnset, i};
            if (x.x2 - x.x1 > 12 || x.y2 - x.y1 > 12) e.push_back(x);
        }
        for (int i = 0; i < static_cast<int>(e.size()); ++i) e[i].link = find_link(e, i);
        int groups = 0;
        for (Entry& x : e) {
            if (x.group != kUnset) continue;
            const int g = groups++;
            for (Entry* p = &x;;) {
                p->group = g;
                if (p->link == kNoLink || e[p->link].group != kUnset) break;
                p = &e[p->link];
            }
        }
        std::vector<Entry> by_group;
        by_group.reserve(e.size());
        sizes.assign(static_cast<size_t>(groups), 0);
        for (int g = 0; g < groups; ++g)
            for (const Entry& x : e)
                if (x.group == g) by_group.push_back(x), ++sizes[g];
        e.swap(by_group);
        if (!split_groups(e, sizes)) return 1;
        merge_small_groups(e, sizes);
        if (!split_groups(e, sizes)) return 1;
    } catch (const std::bad_alloc&) {
        return 1;
    }

    // The lines in their final order, each with its own characters; the
    // dropped lines' characters are released.
    const int m = static_cast<int>(e.size());
    auto* fresh = static_cast<TextLineNode*>(OCR_CALLOC(m ? m : 1, sizeof(TextLineNode)));
    if (!fresh) return 1;
    std::vector<char> used(static_cast<size_t>(n), 0);
    for (int k = 0; k < m; ++k) {
        Entry x = e[k];
        if (turned) x = {-x.y2, x.x1, -x.y1, x.x2, x.link, x.group, x.source};
        fresh[k] = arr[x.source];
        fresh[k].x1 = static_cast<int16_t>(x.x1);
        fresh[k].y1 = static_cast<int16_t>(x.y1);
        fresh[k].x2 = static_cast<int16_t>(x.x2);
        fresh[k].y2 = static_cast<int16_t>(x.y2);
        fresh[k].next = k + 1 < m ? &fresh[k + 1] : nullptr;
        used[x.source] = 1;
    }
    for (int i = 0; i < n; ++i)
        if (!used[i]) OCR_FREE(arr[i].chars);
    OCR_FREE(arr);
    *lines = fresh;
    *count = m;
    *group_count = static_cast<uint16_t>(sizes.size());
    for (size_t g = 0; g < sizes.size(); ++g) sizes_out[g] = static_cast<uint16_t>(sizes[g]);
    return 0;
}
