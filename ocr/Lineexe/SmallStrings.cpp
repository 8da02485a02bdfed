#include "ocr/Lineexe/SmallStrings.h"
#include "ocr/base/EngineDrivers.h"

#include "ocr/Lineexe/BoxStack.h"
#include "ocr/base/TextLineNode.h"
#include "ocr/base/OcrRecords.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tools/RectMerge.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kSmallStringsAbsorbed = 0xFFFF;
constexpr uint16_t kNoSlot = 0xFFFF;

struct Box {
    int x1, y1, x2, y2;
};

// Across (top, bottom) and along (start, end) views of a box.
struct Axes {
    bool vertical;
    int Top(const Box& b) const { return vertical ? b.x1 : b.y1; }
    int Bottom(const Box& b) const { return vertical ? b.x2 : b.y2; }
    int Start(const Box& b) const { return vertical ? b.y1 : b.x1; }
    int End(const Box& b) const { return vertical ? b.y2 : b.x2; }
    int Across(const Box& b) const { return Bottom(b) - Top(b) + 1; }
};

Box BoxOf(const TextLineNode& l) { return {l.x1, l.y1, l.x2, l.y2}; }
Box Union(const Box& a, const Box& b) {
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

struct Recogniser {
    const OcrBitImage& image;
    uint32_t mode, language;
    int ox, oy;
    // First code and distance of the box (x, y, w, h in region pixels).
    uint32_t Read(int x, int y, int w, int h, uint16_t* code, uint16_t* dist) const {
        OcrCandidate cands[10] = {};
        OcrCharRequest request{};
        request.count = 10;
        request.candidates = cands;
        const OcrBox box{static_cast<uint16_t>(x + ox), static_cast<uint16_t>(y + oy),
                         static_cast<uint16_t>(x + w - 1 + ox), static_cast<uint16_t>(y + h - 1 + oy)};
        const uint32_t r = run_char_driver_keeping(CharDriverArgs{image, mode, 0x1FFFF, &box, &request, nullptr, 0, 0, nullptr});
        *code = cands[0].code;
        *dist = cands[0].distance;
        return r;
    }
};

bool IsStackedLetter(uint16_t c) { return c == 0x69 || c == 0x6A || c == 0x8289 || c == 0x828A || c == 0x9569; }

// A dot over an upright stroke: the two parts of an i. A light face's i at
// 12 pt is a stem 2 pixels wide and a dot of 2 by 3 pixels, whose combined
// box read alone is a thin stroke with a break, a quote at a distance past
// the stem's alone as l, so the distances would keep them apart. The dot is
// no taller than a third of the stem and no wider than twice it (nor than a
// third of the stem's height), it lies above the stem at most half the
// stem's height away with its middle over the stem, and the stem is at least
// three times as tall as it is wide.
bool DotOverStem(const CombinedBox& cb) {
    if (cb.member_count != 2) return false;
    const GroupCharItem* dot = &cb.members[0];
    const GroupCharItem* stem = &cb.members[1];
    if (dot->y > stem->y) std::swap(dot, stem);
    const int gap = stem->y - (dot->y + dot->height);
    const int middle2 = 2 * dot->x + dot->width;  // twice the dot's middle
    return gap >= 0 && gap * 2 <= stem->height && stem->width * 3 <= stem->height && dot->height * 3 <= stem->height &&
           dot->width * 3 <= stem->height && dot->width <= 2 * stem->width && middle2 >= 2 * stem->x &&
           middle2 <= 2 * (stem->x + stem->width);
}

// Decides whether the lines of the group merge. With a merge, *slot is the
// chosen line and *out its new record (a new character array). 0, 1 out of
// memory, or a recognition code.
uint32_t CheckGroup(const std::vector<int>& group, TextLineNode* wc, const Recogniser& rec, bool dots,
                    std::vector<int>* selected, int* slot, bool* merge, TextLineNode* out) {
    *merge = false;
    selected->clear();
    int items_n = 0;
    for (int l : group) items_n += wc[l].count;
    auto* items = static_cast<GroupCharItem*>(OCR_CALLOC(items_n ? items_n : 1, sizeof(GroupCharItem)));
    if (!items) return 1;
    int k = 0;
    for (int l : group)
        for (int b = 0; b < wc[l].count; ++b) {
            const CharBoxNode& c = wc[l].chars[b];
            items[k++] = {b, l, nullptr, nullptr, c.x, c.y, c.width, c.height};
        }
    int combined_n = 0;
    CombinedBox* combined = nullptr;
    if (up_down_rect_integrate(items, items_n, wc[group[0]].dir, &combined_n, &combined)) {
        OCR_FREE(items);
        return 1;
    }
    OCR_FREE(items);
    uint32_t result = 0;
    for (int c = 0; c < combined_n && result == 0; ++c) {
        const CombinedBox& cb = combined[c];
        uint16_t code = 0, dist = 0;
        if ((result = rec.Read(cb.x, cb.y, cb.width, cb.height, &code, &dist))) break;
        bool yes = IsStackedLetter(code) || (dots && DotOverStem(cb));
        if (!yes) {
            uint32_t sum = 0, counted = 0;
            for (int m = 0; m < cb.member_count && result == 0; ++m) {
                const GroupCharItem& it = cb.members[m];
                uint16_t mc = 0, md = 0;
                if ((result = rec.Read(it.x, it.y, it.width, it.height, &mc, &md))) break;
                if (md < 10000) sum += md, ++counted;
            }
            yes = result == 0 && sum > static_cast<uint32_t>(dist) * counted;
        }
        if (!yes) continue;
        *merge = true;
        for (int m = 0; m < cb.member_count; ++m) {
            const int l = cb.members[m].line_index;
            if (std::find(selected->begin(), selected->end(), l) == selected->end()) selected->push_back(l);
        }
    }
    for (int c = 0; c < combined_n; ++c) OCR_FREE(combined[c].members);
    OCR_FREE(combined);
    if (result || !*merge) {
        *merge = false;
        return result;
    }
    // The chosen slot: the selected line with the most boxes.
    int chosen = (*selected)[0];
    int total = 0;
    Box box = BoxOf(wc[chosen]);
    for (int l : *selected) {
        if (wc[l].count > wc[chosen].count) chosen = l;
        total += wc[l].count;
        box = Union(box, BoxOf(wc[l]));
    }
    auto* chars = static_cast<CharBoxNode*>(OCR_CALLOC(total ? total : 1, sizeof(CharBoxNode)));
    if (!chars) return 1;
    int n = 0;
    for (int l : *selected)
        for (int b = 0; b < wc[l].count; ++b) chars[n++] = wc[l].chars[b];
    for (int i = 0; i < n; ++i) {
        chars[i].next = i + 1 < n ? &chars[i + 1] : nullptr;
        chars[i].prev = i ? &chars[i - 1] : nullptr;
    }
    *out = wc[chosen];
    out->x1 = static_cast<int16_t>(box.x1);
    out->y1 = static_cast<int16_t>(box.y1);
    out->x2 = static_cast<int16_t>(box.x2);
    out->y2 = static_cast<int16_t>(box.y2);
    out->chars = chars;
    out->count = static_cast<int16_t>(n);
    out->work = static_cast<uint32_t>(chosen);
    out->next = nullptr;
    if (merge_overlapping_rects(out)) {
        OCR_FREE(out->chars);
        return 1;
    }
    *slot = chosen;
    return 0;
}

}  // namespace

int integ_sort_lines_horizontal(const void* a, const void* b) {
    const auto& p = *static_cast<const TextLineNode*>(a);
    const auto& q = *static_cast<const TextLineNode*>(b);
    if (p.y1 != q.y1) return p.y1 - q.y1;
    if (p.y2 != q.y2) return p.y2 - q.y2;
    if (p.x1 != q.x1) return p.x1 - q.x1;
    return p.x2 - q.x2;
}

int integ_sort_lines_vertical(const void* a, const void* b) {
    const auto& p = *static_cast<const TextLineNode*>(a);
    const auto& q = *static_cast<const TextLineNode*>(b);
    if (p.x1 != q.x1) return p.x1 - q.x1;
    if (p.x2 != q.x2) return p.x2 - q.x2;
    if (p.y1 != q.y1) return p.y1 - q.y1;
    return p.y2 - q.y2;
}

int integ_small_strings(TextLineNode** lines, int32_t* count, int height, int width, int direction,
                        const OcrBitImage& image, uint32_t mode, uint32_t, uint32_t language, OcrProgressFn,
                        bool dots) {
    const int32_t n = *count;
    TextLineNode* arr = *lines;
    std::vector<uint16_t> small;
    int boxes = 0;
    for (int32_t i = 0; i < n; ++i) {
        arr[i].work = static_cast<uint32_t>(i);
        boxes += arr[i].count;
        if (arr[i].count < kSmallStringBoxes) small.push_back(static_cast<uint16_t>(i));
    }
    if (small.empty()) return 0;
    const bool vertical = direction != 1;
    const Axes ax{vertical};
    const int A = vertical ? width : height, B = vertical ? height : width;
    const int s = boxes > 30 ? A : std::max(A, static_cast<int>(1.1f * static_cast<float>(B)));

    auto* wc = static_cast<TextLineNode*>(OCR_CALLOC(n, sizeof(TextLineNode)));
    auto* sorted = static_cast<TextLineNode*>(OCR_CALLOC(n, sizeof(TextLineNode)));
    if (!wc || !sorted) {
        OCR_FREE(wc);
        OCR_FREE(sorted);
        return 1;
    }
    std::memcpy(wc, arr, sizeof(TextLineNode) * static_cast<size_t>(n));
    std::memcpy(sorted, arr, sizeof(TextLineNode) * static_cast<size_t>(n));
    std::qsort(sorted, static_cast<size_t>(n), sizeof(TextLineNode),
               vertical ? integ_sort_lines_vertical : integ_sort_lines_horizontal);
    const Recogniser rec{image, mode, language, static_cast<int>(image.region_start & 0xFFFF) & ~7,
                         static_cast<int>(image.region_start >> 16)};

    bool merged_any = false;
    uint32_t result = 0;
    std::vector<int> group, selected;
    // Applies a merge: the selected lines leave, the merged record takes the slot.
    const auto apply = [&](int slot, const TextLineNode& record) {
        for (int l : selected) {
            if (l == slot) continue;
            OCR_FREE(wc[l].chars);
            wc[l].chars = nullptr;
            wc[l].count = 0;
            wc[l].work = kSmallStringsAbsorbed;
        }
        OCR_FREE(wc[slot].chars);
        wc[slot] = record;
        if (record.count >= kSmallStringBoxes)
            for (uint16_t& e : small)
                if (e == slot) e = kNoSlot;
        merged_any = true;
    };
    const auto meets_along = [&](const Box& g, const Box& m) {
        return ax.Start(m) <= ax.End(g) && ax.End(m) >= ax.Start(g);
    };
    const auto goes_on = [&](const Box& g, const Box& m, int a, bool backward) {
        const int L = std::max(10, std::min(a, ax.Across(m)));
        const int gap = backward ? ax.Top(g) - ax.Bottom(m) : ax.Top(m) - ax.Bottom(g);
        const int reach = backward ? ax.Bottom(g) - ax.Top(m) : ax.Bottom(m) - ax.Top(g);
        return (gap > 0 && gap <= L && ax.Across(Union(g, m)) <= s) || (reach > 0 && reach <= s) ||
               std::abs(ax.Top(g) - ax.Top(m)) < L;
    };
    const auto check = [&]() -> uint32_t {
        if (group.size() < 2) return 0;
        int slot = 0;
        bool merge = false;
        TextLineNode record{};
        const uint32_t r = CheckGroup(group, wc, rec, dots, &selected, &slot, &merge, &record);
        if (r == 0 && merge) apply(slot, record);
        return r;
    };

    for (size_t e = 0; e < small.size() && result == 0; ++e) {
        const uint16_t idx = small[e];
        if (idx == kNoSlot || wc[idx].work == kSmallStringsAbsorbed) continue;
        Box g = BoxOf(wc[idx]);
        const int a = ax.Across(g);
        int k = 0;
        while (k < n && sorted[k].work != idx) ++k;
        group.assign(1, idx);
        for (int p = k - 1; p >= 0; --p) {
            const TextLineNode& m = wc[sorted[p].work];
            if (m.work == kSmallStringsAbsorbed) continue;
            const Box mb = BoxOf(m);
            if (!goes_on(g, mb, a, true)) break;
            if (meets_along(g, mb)) {
                g = Union(g, mb);
                group.push_back(static_cast<int>(sorted[p].work));
            }
        }
        if ((result = check())) break;
        group.clear();
        if (wc[idx].work != kSmallStringsAbsorbed) group.push_back(idx);
        for (int p = k + 1; p < n; ++p) {
            const TextLineNode& m = wc[sorted[p].work];
            if (m.work == kSmallStringsAbsorbed) continue;
            const Box mb = BoxOf(m);
            if (!goes_on(g, mb, a, false)) break;
            if (meets_along(g, mb)) {
                g = Union(g, mb);
                group.push_back(static_cast<int>(sorted[p].work));
            }
        }
        if (group.empty()) continue;
        result = check();
    }

    OCR_FREE(sorted);
    if (!merged_any) {
        OCR_FREE(wc);
        return static_cast<int>(result);
    }
    // The working copy replaces the caller's array, also after a failure, so
    // that it never names a freed character array.
    int kept = 0;
    for (int32_t i = 0; i < n; ++i) kept += wc[i].work == kSmallStringsAbsorbed ? 0 : 1;
    auto* fresh = static_cast<TextLineNode*>(OCR_CALLOC(kept ? kept : 1, sizeof(TextLineNode)));
    if (!fresh) {
        // Keep the working copy itself in place (absorbed lines hold no characters).
        for (int32_t i = 0; i < n; ++i) wc[i].next = i + 1 < n ? &wc[i + 1] : nullptr;
        OCR_FREE(*lines);
        *lines = wc;
        return 1;
    }
    int j = 0;
    for (int32_t i = 0; i < n; ++i)
        if (wc[i].work != kSmallStringsAbsorbed) fresh[j++] = wc[i];
    for (int i = 0; i < kept; ++i) {
        fresh[i].work = static_cast<uint32_t>(i);
        fresh[i].next = i + 1 < kept ? &fresh[i + 1] : nullptr;
    }
    OCR_FREE(wc);
    OCR_FREE(*lines);
    *lines = fresh;
    *count = kept;
    return static_cast<int>(result);
}
