#include "ocr/Lineexe/TouchingSplit.h"

#include "ocr/Lineexe/SizeGroups.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kTouchingSplitUnit = "kdsplit";

int TouchingSplitStride(int width) { return (width + 7) / 8; }

// The projection at x + rel; positions outside the image read as empty.
int TouchingSplitAt(const uint16_t* p, int extent, int x, int rel) {
    const int a = x + rel;
    return a >= 0 && a < extent ? p[a] : 0;
}

// The smallest count of the window s..s+4 (its first position), walked on
// outwards while the counts keep falling when the minimum lies at an edge of
// the window and the edge is far enough inside the part.
SplitCut Search(const uint16_t* p, int extent, int x, int s, int walk, int left_limit, int right_limit) {
    int pos = s, best = TouchingSplitAt(p, extent, x, s);
    for (int i = 1; i <= 4; ++i) {
        const int v = TouchingSplitAt(p, extent, x, s + i);
        if (v < best) best = v, pos = s + i;
    }
    const int window_min = best;
    if (window_min == TouchingSplitAt(p, extent, x, s) && s > left_limit) {
        for (int j = s - 1, n = 0; n < walk; --j, ++n) {
            const int v = TouchingSplitAt(p, extent, x, j);
            if (v >= best) break;
            best = v, pos = j;
        }
    }
    if (window_min == TouchingSplitAt(p, extent, x, s + 4) && s + 4 < right_limit) {
        for (int j = s + 5, n = 0; n < walk; ++j, ++n) {
            const int v = TouchingSplitAt(p, extent, x, j);
            if (v >= best) break;
            best = v, pos = j;
        }
    }
    return {static_cast<int16_t>(pos), static_cast<uint16_t>(best)};
}

// Kanji joined along a column at their full width (spread ink) leave no thin
// row, and the thinnest rows fall inside a character. Where the cuts found
// leave a piece under 3/5 of the column's pitch (the box's width across) and
// the box is a whole number of pitches long, the cuts go at the pitches
// instead, each at the thinnest row within two of its place. The cuts' number.
int PitchCuts(const uint16_t* p, int extent, int x, int W, int across, SplitCut* cuts, int n) {
    if (across < 8) return n;
    const int k = (W + across / 2) / across;
    if (k < 2 || k > kMaxCutsPerBox || std::abs(W - k * across) > across / 8) return n;
    SplitCut sorted[kMaxCutsPerBox];
    std::copy(cuts, cuts + n, sorted);
    std::sort(sorted, sorted + n, [](const SplitCut& a, const SplitCut& b) { return a.pos < b.pos; });
    bool off = false;
    for (int i = 0, prev = x - 1; i <= n; ++i) {
        const int end = i < n ? sorted[i].pos : x + W - 1;
        const int len = end - prev;
        if (10 * len < 6 * across) off = true;
        prev = end;
    }
    if (!off) return n;
    for (int i = 1; i < k; ++i) {
        const int at = x + (i * W + k / 2) / k - 1;
        int pos = at, best = TouchingSplitAt(p, extent, 0, at);
        for (int d = -2; d <= 2; ++d) {
            const int v = TouchingSplitAt(p, extent, 0, at + d);
            if (v < best) best = v, pos = at + d;
        }
        cuts[i - 1] = {static_cast<int16_t>(pos), static_cast<uint16_t>(best)};
    }
    return k - 1;
}

int FindCuts(const CharBoxNode* boxes, const uint16_t* p, int extent, SplitCut* cuts, int k, int u,
             const SplitEdges& ed, bool vertical) {
    const CharBoxNode& box = boxes[k];
    const int x = vertical ? box.y : box.x;
    const int W = vertical ? box.height : box.width;
    auto start_of = [&](int i) { return ed.far[i] - ed.extent[i] + 1; };
    int S = x;
    if (k == 1) {
        const int d1 = start_of(1) - start_of(0), dT = ed.top[0] - ed.top[1], dB = ed.bottom[1] - ed.bottom[0];
        if (d1 < u / 2 - 1 && (dT < u / 4 || dB > u / 5)) S = start_of(0);
    } else if (k >= 2) {
        const int d1 = x - ed.far[k - 2], dT = ed.top[k - 1] - ed.top[k], dB = ed.bottom[k] - ed.bottom[k - 1];
        const int d2 = ed.far[k - 1] - start_of(k - 2) + 1;
        if (d1 < u / 2 && (dT < u / 4 || dB > u / 5) && d2 > 3 * u / 4) S = start_of(k - 1);
    }
    int lf = x, e = x + W - 1, L = W, n = 0;
    while (L > 5 * u / 4 && n < kMaxCutsPerBox) {
        const SplitCut a = cut_window_from_start(p, extent, x, S, lf, e, u);
        const SplitCut b = cut_window_from_end(p, extent, x, lf, e, u);
        SplitCut cut;
        if (a.count < b.count) {
            cut = {static_cast<int16_t>(x + a.pos), a.count};
            const int old = lf;
            S = lf = cut.pos + 1;
            L -= lf - old;
        } else {
            cut = {static_cast<int16_t>(x + b.pos), b.count};
            e = cut.pos - 1;
            L = cut.pos - lf;
        }
        cuts[n++] = cut;
    }
    if (vertical && n > 0) n = PitchCuts(p, extent, x, W, box.width, cuts, n);
    return n;
}

bool Bit(const uint8_t* row, int x) { return row[x >> 3] >> (7 - (x & 7)) & 1; }

// True when the row holds ink in columns x1..x2.
bool RowHasInk(const uint8_t* row, int x1, int x2) {
    for (int x = x1; x <= x2;) {
        if ((x & 7) == 0 && x + 7 <= x2) {
            if (row[x >> 3]) return true;
            x += 8;
            continue;
        }
        if (Bit(row, x)) return true;
        ++x;
    }
    return false;
}

SplitRect TouchingSplitClip(const SplitRect& r, int width, int height) {
    return {static_cast<int16_t>(std::max<int>(r.x1, 0)), static_cast<int16_t>(std::max<int>(r.y1, 0)),
            static_cast<int16_t>(std::min<int>(r.x2, width - 1)), static_cast<int16_t>(std::min<int>(r.y2, height - 1))};
}

int Select(const TextLineNode* line, int u, SplitRect* rects, int16_t* indexes, bool vertical) {
    int n = 0, i = 0;
    for (const CharBoxNode* b = line->chars; b && i < line->count; b = b->next, ++i) {
        const int along = vertical ? b->height : b->width, across = vertical ? b->width : b->height;
        const double ratio = across ? static_cast<double>(along) / across : 0.0;
        const bool take = vertical ? along > 5 * u / 4 && ratio > 1.15 && across > u / 3
                                   : along > 3 * u / 2 && ratio > 1.5 && across > u / 3;
        if (!take) continue;
        rects[n] = {b->x, b->y, static_cast<int16_t>(b->x + b->width - 1), static_cast<int16_t>(b->y + b->height - 1)};
        indexes[n++] = static_cast<int16_t>(i);
    }
    return n;
}

// A column's comma between digits stands low in its cell, and in a heavy face
// its tail meets the top of the digit below: one narrow box of the two, a
// little longer than a character and shorter than the length from which the
// long boxes are cut. The row that parts them: the thinnest row a quarter to
// a half of the character down the box, where the ink narrows to the tail,
// with the comma's small head before it and a digit's length after it. -1
// when the box is not such a pair.
int CommaCut(const uint16_t* p, const SplitRect& r, int u) {
    const int along = r.y2 - r.y1 + 1, across = r.x2 - r.x1 + 1;
    int m = -1, c = 0;
    for (int y = u / 4; y <= u / 2 && y < along; ++y)
        if (m < 0 || p[r.y1 + y] < c) m = y, c = p[r.y1 + y];
    if (m < u / 5 || along - m - 1 < 3 * u / 5 || along - m - 1 > u) return -1;
    int head = 0, body = 0;
    for (int y = 0; y < m; ++y) head = std::max<int>(head, p[r.y1 + y]);
    for (int y = m + 1; y < along; ++y) body = std::max<int>(body, p[r.y1 + y]);
    if (c > std::max(3, across / 7) || 5 * c > 2 * head || 4 * c > body || 2 * head > across) return -1;
    return r.y1 + m;
}

// A digit's box of a column: narrow and at most a character long.
bool DigitLike(const CharBoxNode& b, int u) { return b.width <= 3 * u / 5 && b.height <= u && b.height > u / 2; }

}  // namespace

SplitCut cut_window_from_start(const uint16_t* p, int extent, int x, int s_ref, int lf, int e, int u) {
    const int s = std::max(0, s_ref - x + u - 2);
    if (s <= lf - x + 1) return {static_cast<int16_t>(s), 1000};
    const int walk = 5 * u / 77;
    return Search(p, extent, x, s, walk, walk + lf - x + 1, e - walk - x + 1);
}

SplitCut cut_window_from_end(const uint16_t* p, int extent, int x, int lf, int e, int u) {
    const int s = std::max(0, e - u - x - 2);
    if (s >= e - x + 1) return {static_cast<int16_t>(s), 1000};
    const int walk = u ? 385 / u : 0;
    return Search(p, extent, x, s, walk, lf + walk - x + 1, e - walk - x + 1);
}

SplitCut cut_window_from_start_v(const uint16_t* p, int extent, int y, int s_ref, int lf, int e, int u) {
    return cut_window_from_start(p, extent, y, s_ref, lf, e, u);
}
SplitCut cut_window_from_end_v(const uint16_t* p, int extent, int y, int lf, int e, int u) {
    return cut_window_from_end(p, extent, y, lf, e, u);
}

int find_cuts_h(const CharBoxNode* boxes, const uint16_t* projection, int extent, SplitCut* cuts, int k, int u,
                const SplitEdges& edges) {
    return FindCuts(boxes, projection, extent, cuts, k, u, edges, false);
}
int find_cuts_v(const CharBoxNode* boxes, const uint16_t* projection, int extent, SplitCut* cuts, int k, int u,
                const SplitEdges& edges) {
    return FindCuts(boxes, projection, extent, cuts, k, u, edges, true);
}

int split_select_h(const TextLineNode* line, int u, SplitRect* rects, int16_t* indexes) {
    return Select(line, u, rects, indexes, false);
}
int split_select_v(const TextLineNode* line, int u, SplitRect* rects, int16_t* indexes) {
    return Select(line, u, rects, indexes, true);
}

void column_projection(const uint8_t* image, int image_width, const SplitRect& r, uint16_t* counters) {
    const int stride = TouchingSplitStride(image_width);
    for (int y = r.y1; y <= r.y2; ++y) {
        const uint8_t* row = image + static_cast<ptrdiff_t>(y) * stride;
        for (int x = r.x1; x <= r.x2;) {
            if ((x & 7) == 0 && x + 7 <= r.x2 && row[x >> 3] == 0) {
                x += 8;
                continue;
            }
            counters[x] = static_cast<uint16_t>(counters[x] + Bit(row, x));
            ++x;
        }
    }
}

void row_projection(const uint8_t* image, int image_width, const SplitRect& r, uint16_t* counters) {
    const int stride = TouchingSplitStride(image_width);
    for (int y = r.y1; y <= r.y2; ++y) {
        const uint8_t* row = image + static_cast<ptrdiff_t>(y) * stride;
        int n = 0;
        for (int x = r.x1; x <= r.x2;) {
            if ((x & 7) == 0 && x + 7 <= r.x2) {
                n += __builtin_popcount(row[x >> 3]);
                x += 8;
                continue;
            }
            n += Bit(row, x);
            ++x;
        }
        counters[y] = static_cast<uint16_t>(counters[y] + n);
    }
}

void trim_piece_rows(const uint8_t* image, int image_width, int y, int height, int* top, int* bottom,
                     const CharBoxNode& piece) {
    *top = *bottom = 0;
    const int stride = TouchingSplitStride(image_width);
    const int x1 = std::max<int>(piece.x, 0), x2 = std::min(piece.x + piece.width - 1, image_width - 1);
    if (x1 > x2 || height <= 0) return;
    int first = -1, last = -1;
    for (int r = 0; r < height; ++r)
        if (RowHasInk(image + static_cast<ptrdiff_t>(y + r) * stride, x1, x2)) {
            if (first < 0) first = r;
            last = r;
        }
    if (first < 0) return;
    *top = first;
    *bottom = height - 1 - last;
}

int latin_letter_height(const TextLineNode* line, int u) {
    // Boxes of a line are few (a line holds at most some hundred), so their
    // heights are counted into a small histogram on the stack.
    constexpr int kMaxHeight = 512;
    if (u <= 0 || 4 * u / 3 >= kMaxHeight) return u;
    uint16_t counts[kMaxHeight] = {};
    int n = 0;
    const CharBoxNode* b = line->chars;
    for (int k = 0; b && k < line->count; ++k, b = b->next)
        if (b->height >= u && b->height <= 4 * u / 3) ++counts[b->height], ++n;
    if (n < 3) return u;
    // The upper quartile: the ascenders where the line has them (its
    // capitals stand a few pixels lower in a book face).
    for (int h = 4 * u / 3, seen = 0; h >= u; --h)
        if ((seen += counts[h]) * 4 >= n) return h;
    return u;
}

int32_t split_touching_chars(TextLineNode* line, int vertical, const uint16_t*, const uint16_t* group_height, int g,
                             const uint8_t* image, int image_width, int image_height, uint16_t* projection,
                             bool latin) {
    const int u = std::max<int>(group_height[g], 5);
    int count = 0;
    for (const CharBoxNode* b = line->chars; b && count < line->count; b = b->next) ++count;
    const int along = vertical ? line->y2 - line->y1 + 1 : line->x2 - line->x1 + 1;
    const int capacity = std::max(along, 0) / (u - 5 * u / 77 - 3) + count + 1;

    const size_t n = static_cast<size_t>(std::max(count, 1));
    auto* rects = static_cast<SplitRect*>(tracked_malloc(n * sizeof(SplitRect), kTouchingSplitUnit, __LINE__));
    auto* indexes = static_cast<int16_t*>(tracked_malloc(n * sizeof(int16_t), kTouchingSplitUnit, __LINE__));
    auto* edge_block = static_cast<int16_t*>(tracked_malloc(4 * n * sizeof(int16_t), kTouchingSplitUnit, __LINE__));
    auto* cuts = static_cast<SplitCut*>(tracked_malloc(kMaxCutsPerBox * sizeof(SplitCut), kTouchingSplitUnit, __LINE__));
    auto* pieces = static_cast<CharBoxNode*>(tracked_calloc(static_cast<size_t>(capacity), sizeof(CharBoxNode), kTouchingSplitUnit, __LINE__));
    auto* sorted = static_cast<CharBoxNode*>(tracked_malloc(n * sizeof(CharBoxNode), kTouchingSplitUnit, __LINE__));
    // The result has room for every piece, so that nothing can fail once the line's array is replaced.
    auto* result = static_cast<CharBoxNode*>(
        tracked_malloc((static_cast<size_t>(count) + static_cast<size_t>(capacity)) * sizeof(CharBoxNode), kTouchingSplitUnit, __LINE__));
    auto release = [&] {
        tracked_free(rects, kTouchingSplitUnit, __LINE__);
        tracked_free(indexes, kTouchingSplitUnit, __LINE__);
        tracked_free(edge_block, kTouchingSplitUnit, __LINE__);
        tracked_free(cuts, kTouchingSplitUnit, __LINE__);
        tracked_free(pieces, kTouchingSplitUnit, __LINE__);
    };
    if (!rects || !indexes || !edge_block || !cuts || !pieces || !sorted || !result) {
        release();
        tracked_free(sorted, kTouchingSplitUnit, __LINE__);
        tracked_free(result, kTouchingSplitUnit, __LINE__);
        return REC_NO_MEMORY;
    }

    int i = 0;
    for (const CharBoxNode* b = line->chars; b && i < count; b = b->next) sorted[i++] = *b;
    tracked_free(line->chars, kTouchingSplitUnit, __LINE__);
    int32_t status = REC_OK;
    line->chars = boxes_sort_link(sorted, vertical, count, &status);
    line->count = static_cast<int16_t>(count);

    const SplitEdges edges{edge_block, edge_block + n, edge_block + 2 * n, edge_block + 3 * n};
    for (int k = 0; k < count; ++k) {
        const CharBoxNode& b = sorted[k];
        edges.far[k] = static_cast<int16_t>(vertical ? b.y + b.height - 1 : b.x + b.width - 1);
        edges.top[k] = vertical ? b.x : b.y;
        edges.extent[k] = vertical ? b.height : b.width;
        edges.bottom[k] = static_cast<int16_t>(vertical ? b.x + b.width - 1 : b.y + b.height - 1);
    }

    // The page's character size is its boxes' dominant height raised to
    // three quarters of its tallest box, so it follows the page's brackets
    // and dollar signs: without them it falls below the capitals of a Latin
    // line, and a single wide capital of a bold or wide face passed for two
    // touching letters and was cut (Linux Libertine Bold at 10-12 pt, size
    // 30 against capitals of 31-33: W read I" in "Whitlock"). A Latin line's
    // long boxes are taken against its own letter height where that is the
    // greater; the cuts keep the group's size.
    const int su = latin ? std::max(u, latin_letter_height(line, u)) : u;
    const int selected = vertical ? split_select_v(line, u, rects, indexes) : split_select_h(line, su, rects, indexes);
    const int extent = vertical ? image_height : image_width;
    CharBoxNode* tail = count ? &sorted[count - 1] : nullptr;
    int made = 0;
    // Commas joined to the digit after them in columns, between digits:
    // boxes the long boxes' selection leaves.
    if (vertical) {
        for (int k = 1; k + 1 < count && made < capacity; ++k) {
            CharBoxNode& b = sorted[k];
            const int along = b.height, across = b.width;
            if (along <= u || along > 5 * u / 4 || across > 3 * u / 5 || across <= u / 3) continue;
            if (!DigitLike(sorted[k - 1], u) || !DigitLike(sorted[k + 1], u)) continue;
            const SplitRect r = TouchingSplitClip(
                {b.x, b.y, static_cast<int16_t>(b.x + b.width - 1), static_cast<int16_t>(b.y + b.height - 1)},
                image_width, image_height);
            if (r.y2 - r.y1 + 1 != along) continue;
            std::memset(projection + r.y1, 0, static_cast<size_t>(along) * sizeof(uint16_t));
            row_projection(image, image_width, r, projection);
            const int cut = CommaCut(projection, r, u);
            if (cut < 0) continue;
            CharBoxNode* np = &pieces[made++];
            np->x = b.x, np->width = b.width;
            np->y = static_cast<int16_t>(cut + 1), np->height = static_cast<int16_t>(b.y + b.height - 1 - cut);
            np->next = nullptr;
            b.height = static_cast<int16_t>(cut - b.y + 1);
            tail->next = np;
            tail = np;
        }
    }
    for (int s = 0; s < selected; ++s) {
        const int k = indexes[s];
        std::memset(projection, 0, static_cast<size_t>(extent) * sizeof(uint16_t));
        const SplitRect r = TouchingSplitClip(rects[s], image_width, image_height);
        if (vertical)
            row_projection(image, image_width, r, projection);
        else
            column_projection(image, image_width, r, projection);
        const int ncuts = vertical ? find_cuts_v(sorted, projection, extent, cuts, k, u, edges)
                                   : find_cuts_h(sorted, projection, extent, cuts, k, u, edges);
        std::sort(cuts, cuts + ncuts, [](const SplitCut& a, const SplitCut& b) { return a.pos < b.pos; });
        CharBoxNode* piece = &sorted[k];
        const int16_t box_y = piece->y, box_h = piece->height;
        // Rows outside the image hold no ink: the piece's rows are read
        // only inside it, as the projection is.
        auto trim = [&](CharBoxNode* p) {
            const int y0 = std::max<int>(p->y, 0), y1 = std::min(p->y + p->height - 1, image_height - 1);
            const int x0 = std::max<int>(p->x, 0), x1 = std::min(p->x + p->width - 1, image_width - 1);
            if (y0 > y1 || x0 > x1) return;
            int top = 0, bottom = 0;
            trim_piece_rows(image, image_width, y0, y1 - y0 + 1, &top, &bottom, *p);
            if (top == 0 && bottom == 0 && !RowHasInk(image + static_cast<ptrdiff_t>(y0) * TouchingSplitStride(image_width), x0, x1))
                return;  // no ink at all: the piece keeps its rows
            top += y0 - p->y;
            bottom += p->y + p->height - 1 - y1;
            p->y = static_cast<int16_t>(p->y + top);
            p->height = static_cast<int16_t>(p->height - top - bottom);
        };
        for (int c = 0; c < ncuts && made < capacity; ++c) {
            const int p = cuts[c].pos;
            const int far = vertical ? piece->y + piece->height - 1 : piece->x + piece->width - 1;
            const int F = far - p;
            if (F <= 0) break;
            CharBoxNode* np = &pieces[made++];
            if (vertical) {
                piece->height = static_cast<int16_t>(p - piece->y + 1);
                np->x = piece->x, np->width = piece->width;
                np->y = static_cast<int16_t>(p + 1), np->height = static_cast<int16_t>(F);
            } else {
                piece->width = static_cast<int16_t>(p - piece->x + 1);
                np->y = box_y, np->height = box_h;
                np->x = static_cast<int16_t>(p + 1), np->width = static_cast<int16_t>(F);
            }
            np->next = nullptr;
            tail->next = np;
            tail = np;
            if (!vertical) trim(piece);
            piece = np;
        }
        if (!vertical) trim(piece);
    }

    int total = 0;
    for (CharBoxNode* b = count ? sorted : nullptr; b && total < count + capacity; b = b->next) result[total++] = *b;
    boxes_sort_link(result, vertical, total, &status);
    line->chars = result;
    line->count = static_cast<int16_t>(total);
    tracked_free(sorted, kTouchingSplitUnit, __LINE__);
    release();
    return REC_OK;
}
