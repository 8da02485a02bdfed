#include "ocr/base/tools/TextLines.h"

#include "ocr/base/TextLineNode.h"
#include "ocr/base/tools/SizeHistogram.h"
#include "ocr/base/tools/ToolsBuffer.h"
#include "ocr/base/tools/ToolsStatus.h"

#include <algorithm>
#include <cstring>

using ocr::tools::kToolNoMemory;
using ocr::tools::kToolNothing;
using ocr::tools::kToolOk;
using ocr::tools::TrackedBuffer;

namespace {

constexpr const char* kTextLinesUnit = "textlines";

void Relink(TextLineNode* lines, int count) {
    for (int i = 0; i < count; ++i) lines[i].next = i + 1 < count ? &lines[i + 1] : nullptr;
}

int Abs(int v) { return v < 0 ? -v : v; }

template <class Keep>
int FilterLines(TextLineNode** lines, int32_t* count, Keep keep) {
    const int n = static_cast<int16_t>(*count);
    if (n <= 0) return kToolNothing;
    TextLineNode* old = *lines;
    int kept = 0;
    for (int i = 0; i < n; ++i) kept += keep(old[i]) ? 1 : 0;
    if (!kept) return kToolNothing;
    auto* fresh = static_cast<TextLineNode*>(tracked_malloc(sizeof(TextLineNode) * static_cast<size_t>(kept), kTextLinesUnit,
                                                            __LINE__));
    if (!fresh) return kToolNoMemory;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (keep(old[i]))
            fresh[k++] = old[i];
        else if (old[i].chars)
            tracked_free(old[i].chars, kTextLinesUnit, __LINE__);
    }
    Relink(fresh, kept);
    tracked_free(old, kTextLinesUnit, __LINE__);
    *lines = fresh;
    *count = kept;
    return kToolOk;
}

int16_t Width(const TextLineNode& l) { return static_cast<int16_t>(l.x2 - l.x1 + 1); }
int16_t Height(const TextLineNode& l) { return static_cast<int16_t>(l.y2 - l.y1 + 1); }

}  // namespace

int tools_fill_line_chars(const BoxNeighbours* records, const LabelRect* rects, uint16_t boxCount,
                          const uint16_t* lineNumbers, int lineCount, TextLineNode* nodes, int16_t direction) {
    for (int k = 0; k < lineCount; ++k) {
        const uint16_t number = lineNumbers[k] & 0x7FFF;
        int n = 0;
        for (uint16_t b = 0; b < boxCount; ++b) n += records[b].index == number ? 1 : 0;
        CharBoxNode* chars = nullptr;
        if (n) {
            chars = static_cast<CharBoxNode*>(tracked_calloc(static_cast<size_t>(n), sizeof(CharBoxNode), kTextLinesUnit,
                                                             __LINE__));
            if (!chars) {
                for (int f = 0; f < k; ++f) {
                    if (nodes[f].chars) tracked_free(nodes[f].chars, kTextLinesUnit, __LINE__);
                    nodes[f].chars = nullptr;
                    nodes[f].charCount = 0;
                }
                return kToolNoMemory;
            }
        }
        TextLineNode& line = nodes[k];
        int16_t x1 = 0x7FFF, y1 = 0x7FFF, x2 = -0x8000, y2 = -0x8000;
        int c = 0;
        for (uint16_t b = 0; b < boxCount; ++b) {
            if (records[b].index != number) continue;
            const LabelRect& r = rects[b];
            CharBoxNode& ch = chars[c];
            ch.x = static_cast<int16_t>(r.x1);
            ch.y = static_cast<int16_t>(r.y1);
            ch.width = static_cast<int16_t>(r.x2 - r.x1 + 1);
            ch.height = static_cast<int16_t>(r.y2 - r.y1 + 1);
            ch.next = c + 1 < n ? &chars[c + 1] : nullptr;
            ch.prev = c ? &chars[c - 1] : nullptr;
            x1 = std::min<int16_t>(x1, static_cast<int16_t>(r.x1));
            y1 = std::min<int16_t>(y1, static_cast<int16_t>(r.y1));
            x2 = std::max<int16_t>(x2, static_cast<int16_t>(r.x2));
            y2 = std::max<int16_t>(y2, static_cast<int16_t>(r.y2));
            ++c;
        }
        line.direction = direction;
        if (n) {
            line.x1 = x1;
            line.y1 = y1;
            line.x2 = x2;
            line.y2 = y2;
        } else {
            line.x1 = line.y1 = line.x2 = line.y2 = 0;
        }
        line.chars = chars;
        line.charCount = static_cast<int16_t>(n);
        line.lineNumber = k | (lineNumbers[k] & 0x8000);
        line.next = k + 1 < lineCount ? &nodes[k + 1] : nullptr;
    }
    return kToolOk;
}

int filter_lines_both_extents(TextLineNode** lines, int32_t* count, int reference) {
    const int T = reference < 20 ? 4 : reference / 4;
    return FilterLines(lines, count, [T](const TextLineNode& l) { return Width(l) > T && Height(l) > T; });
}

int filter_lines_either_extent(TextLineNode** lines, int32_t* count, int reference, bool keep_dots) {
    int T = static_cast<int>(reference * 0.1);
    if (T < 5) T = 4;
    auto big = [T](const TextLineNode& l) { return Width(l) > T || Height(l) > T; };
    if (!keep_dots) return FilterLines(lines, count, big);
    // The dot of an i or j at 12 pt in a sans face is 4 pixels square and
    // forms a line of its own, which the filter drops before the small
    // strings' step can put it back on its stem. A small line just above a
    // box of a line the filter keeps (across the box's columns, its bottom at
    // most R / 2 above the box's top) is kept for that step.
    const int n = static_cast<int16_t>(*count);
    const TextLineNode* all = *lines;
    auto dot = [&](const TextLineNode& l) {
        for (int i = 0; i < n; ++i) {
            const TextLineNode& o = all[i];
            if (&o == &l || !big(o) || !o.chars || o.x2 < l.x1 || o.x1 > l.x2) continue;
            for (int b = 0; b < o.count; ++b) {
                const CharBoxNode& c = o.chars[b];
                if (c.x <= l.x2 && c.x + c.width - 1 >= l.x1 && c.y > l.y2 && c.y - l.y2 <= reference / 2) return true;
            }
        }
        return false;
    };
    return FilterLines(lines, count, [&](const TextLineNode& l) { return big(l) || dot(l); });
}

// Konatu draws ゛ as two loose strokes; in a column the inner one joins the
// kana's box, the outer one (4 by 4 pixels at 10 pt) links to nothing along
// the column and made a line of its own, which the filters dropped: ブ read
// フ, ガ カ, デ テ. A piece takes a host box of a column (no speck itself)
// whose rows it meets (or ends at most R / 8 above), its top in the host's
// upper half, right of the host's middle and past its right edge by at most
// R / 8, inside the column across.
int attach_column_mark_pieces(TextLineNode* lines, int32_t count, int reference) {
    const int n = static_cast<int16_t>(count);
    const int small = reference / 4, reach = std::max(reference / 8, 1);
    auto host_of = [&](const CharBoxNode& p, int self) -> int {
        for (int i = 0; i < n; ++i) {
            const TextLineNode& o = lines[i];
            if (i == self || !o.chars || o.count <= 0 || Width(o) <= small || p.x < o.x1 || p.x + p.width - 1 > o.x2 + reach)
                continue;
            for (int b = 0; b < o.count; ++b) {
                const CharBoxNode& c = o.chars[b];
                const int right = c.x + c.width - 1;
                if ((c.width <= small && c.height <= small) || p.y + p.height - 1 < c.y - reach ||
                    p.y > c.y + c.height - 1)
                    continue;
                if (2 * p.y < 2 * c.y + c.height && 2 * p.x > 2 * c.x + c.width && p.x + p.width - 1 > right &&
                    p.x - right <= reach)
                    return i;
            }
        }
        return -1;
    };
    for (int s = 0; s < n; ++s) {
        TextLineNode& piece = lines[s];
        if (!piece.chars || piece.count <= 0 || Width(piece) > small) continue;
        int host = -1;
        bool all = true;
        for (int b = 0; b < piece.count && all; ++b) {
            const CharBoxNode& p = piece.chars[b];
            const int h = p.width <= small && p.height <= small ? host_of(p, s) : -1;
            all = h >= 0 && (host < 0 || h == host);
            host = h;
        }
        if (!all) continue;
        TextLineNode& line = lines[host];
        const int total = line.count + piece.count;
        auto* chars = static_cast<CharBoxNode*>(
            tracked_calloc(static_cast<size_t>(total), sizeof(CharBoxNode), kTextLinesUnit, __LINE__));
        if (!chars) return kToolNoMemory;
        std::copy(line.chars, line.chars + line.count, chars);
        std::copy(piece.chars, piece.chars + piece.count, chars + line.count);
        for (int i = 0; i < total; ++i) {
            chars[i].next = i + 1 < total ? &chars[i + 1] : nullptr;
            chars[i].prev = i ? &chars[i - 1] : nullptr;
        }
        // The column's box stays as it was across: the marks of its other
        // cells (。 at a cell's upper right against ° ) are placed by it.
        line.y1 = std::min(line.y1, piece.y1);
        line.y2 = std::max(line.y2, piece.y2);
        tracked_free(line.chars, kTextLinesUnit, __LINE__);
        tracked_free(piece.chars, kTextLinesUnit, __LINE__);
        line.chars = chars;
        line.count = static_cast<int16_t>(total);
        piece.chars = nullptr;
        piece.count = 0;
        piece.x2 = piece.x1;
        piece.y2 = piece.y1;
    }
    return kToolOk;
}

int tools_merge_lines(TextLineNode** lines, int count, int mode) {
    if (count <= 0) return kToolOk;
    const bool rows = mode == 1;
    int T = 0;
    if (count >= 2) {
        uint16_t* histogram = nullptr;
        uint16_t largest = 0, peak = 0;
        if (line_list_char_size_histogram(*lines, &histogram, &largest, &peak, rows ? kHistogramHeights : 0) !=
            kToolOk)
            return kToolNoMemory;
        uint16_t lower = 0, upper = 0;
        int error = 0;
        const uint16_t D = histogram_dominant_size(histogram, largest, peak, &lower, &upper, &error);
        tracked_free(histogram, kTextLinesUnit, __LINE__);
        if (error) return kToolNoMemory;
        T = D / 2;
    }
    auto* fresh = static_cast<TextLineNode*>(tracked_malloc(sizeof(TextLineNode) * static_cast<size_t>(count), kTextLinesUnit,
                                                            __LINE__));
    if (!fresh) return kToolNoMemory;
    std::memcpy(fresh, *lines, sizeof(TextLineNode) * static_cast<size_t>(count));
    if (count >= 2) {
        using Cmp = int (*)(const void*, const void*);
        auto sortBy = [](TextLineNode* first, TextLineNode* last, Cmp cmp) {
            std::stable_sort(first, last, [cmp](const TextLineNode& a, const TextLineNode& b) { return cmp(&a, &b) < 0; });
        };
        sortBy(fresh, fresh + count, rows ? line_cmp_y1_asc : line_cmp_x2_desc);
        // Neighbouring lines of the sorted order that start and end within T
        // of each other form one row (column), ordered along it.
        auto together = [&](const TextLineNode& a, const TextLineNode& b) {
            return rows ? Abs(a.y1 - b.y1) < T && Abs(a.y2 - b.y2) < T : Abs(a.x1 - b.x1) < T && Abs(a.x2 - b.x2) < T;
        };
        for (int first = 0; first < count;) {
            int end = first + 1;
            while (end < count && together(fresh[end - 1], fresh[end])) ++end;
            if (end - first > 1) sortBy(fresh + first, fresh + end, rows ? line_cmp_x2_asc : line_cmp_y1_asc);
            first = end;
        }
    }
    Relink(fresh, count);
    tracked_free(*lines, kTextLinesUnit, __LINE__);
    *lines = fresh;
    return kToolOk;
}

int line_cmp_y1_asc(const void* a, const void* b) {
    return static_cast<const TextLineNode*>(a)->y1 - static_cast<const TextLineNode*>(b)->y1;
}

int line_cmp_x2_desc(const void* a, const void* b) {
    return static_cast<const TextLineNode*>(b)->x2 - static_cast<const TextLineNode*>(a)->x2;
}

int line_cmp_x2_asc(const void* a, const void* b) {
    return static_cast<const TextLineNode*>(a)->x2 - static_cast<const TextLineNode*>(b)->x2;
}
