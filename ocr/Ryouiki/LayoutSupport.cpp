/*
 * Finds empty rectangles between obstacle boxes, thins them to vertical gutters, judges whether an
 * image box looks like text, and rescales 1-bit images. whitespace_rectangles hands a private copy
 * of the pivots to search, which splits an area around one obstacle, recurses into the parts and
 * appends the empty ones to the caller's array; whitespace_side_bounded rejects parts with an open
 * side. whitespace_to_gutters filters such an array in place. discriminate_textblock counts black
 * pixels per column and row and scores both profiles with profile_regularity. The functions share
 * no state, and box coordinates are inclusive.
 */
#include "ocr/Ryouiki/LayoutSupport.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

int row_bytes_of(int width) { return (width + 31) / 32 * 4; }

// The comparisons are strict although the coordinates are inclusive, so an obstacle that shares
// only an edge row or column with the part does not count.
bool strictly_overlaps(const LayoutRect& o, const LayoutRect& s) {
    return o.x1 < s.x2 && s.x1 < o.x2 && o.y1 < s.y2 && s.y1 < o.y2;
}

// The parts of one area overlap at the corners, since each keeps the full width or height: with
// area 0..99 both ways and a pivot at 40..59, the part above is x 0..99, y 0..39 and the left one
// x 0..39, y 0..99. Each part stops one pixel short of the pivot, so the pivot drops out of the
// obstacles passed down and the recursion ends.
int search(const LayoutRect& page, const LayoutRect& area, const LayoutRect* obstacles, int count,
           std::vector<LayoutRect>& pivots, int min_short, int min_long, WhiteRect* out, int capacity, int* n) {
    if (count <= 0) return 9;
    const int acx = (area.x1 + area.x2) / 2, acy = (area.y1 + area.y2) / 2;
    int best = 0;
    long best_d = -1;
    for (int i = 0; i < count; ++i) {
        const LayoutRect& o = obstacles[i];
        const long d = std::abs((o.x1 + o.x2) / 2 - acx) + 1 + std::abs((o.y1 + o.y2) / 2 - acy) + 1;
        if (best_d < 0 || d < best_d) best = i, best_d = d;
    }
    const LayoutRect pivot = obstacles[best];
    LayoutRect subs[4];
    bool has[4] = {false, false, false, false};
    // The strict comparisons also keep the 16-bit values in range: pivot.y1 - 1 is taken only when
    // pivot.y1 is above 0, and pivot.y2 + 1 only when pivot.y2 is below 65535.
    if (pivot.y1 > area.y1) subs[0] = area, subs[0].y2 = static_cast<uint16_t>(pivot.y1 - 1), has[0] = true;
    if (pivot.x1 > area.x1) subs[1] = area, subs[1].x2 = static_cast<uint16_t>(pivot.x1 - 1), has[1] = true;
    if (pivot.y2 < area.y2) subs[2] = area, subs[2].y1 = static_cast<uint16_t>(pivot.y2 + 1), has[2] = true;
    if (pivot.x2 < area.x2) subs[3] = area, subs[3].x1 = static_cast<uint16_t>(pivot.x2 + 1), has[3] = true;
    std::vector<LayoutRect> inside;
    for (int s = 0; s < 4; ++s) {
        if (!has[s]) continue;
        const LayoutRect& sub = subs[s];
        if (sub.x2 < sub.x1 || sub.y2 < sub.y1) continue;
        if (whitespace_side_bounded(page, sub, s + 1, obstacles, count, pivots.data(),
                                    static_cast<int>(pivots.size())) != 0)
            continue;
        const int w = sub.x2 - sub.x1 + 1, h = sub.y2 - sub.y1 + 1;
        if (std::min(w, h) < min_short || std::max(w, h) < min_long) continue;
        inside.clear();
        for (int i = 0; i < count; ++i)
            if (strictly_overlaps(obstacles[i], sub)) inside.push_back(obstacles[i]);
        if (inside.empty()) {
            if (*n >= capacity) return 1;
            out[(*n)++] = {0, static_cast<uint32_t>(sub.x1) | static_cast<uint32_t>(sub.y1) << 16,
                           static_cast<uint32_t>(sub.x2) | static_cast<uint32_t>(sub.y2) << 16, 0,
                           static_cast<uint32_t>(s + 1)};
            continue;
        }
        // The pivot is listed only while its part is searched, so that deeper parts can be bounded
        // by the cut made here. The bounds test above does not need it, as it skips the side
        // facing the pivot.
        pivots.push_back(pivot);
        const std::vector<LayoutRect> mine = inside;  // the next level reuses `inside`
        const int rc = search(page, sub, mine.data(), static_cast<int>(mine.size()), pivots, min_short, min_long, out,
                              capacity, n);
        pivots.pop_back();
        if (rc) return rc;
    }
    return 0;
}

}  // namespace

int whitespace_side_bounded(const LayoutRect& page, const LayoutRect& c, int side, const LayoutRect* obstacles,
                            int count, const LayoutRect* pivots, int pivot_count) {
    // Sides: 0 top, 1 bottom, 2 left, 3 right; the one facing the pivot is
    // not tested.
    const int facing = side == 1 ? 1 : side == 2 ? 3 : side == 3 ? 0 : 2;
    for (int s = 0; s < 4; ++s) {
        if (s == facing) continue;
        const bool horizontal = s < 2;
        const int line = s == 0 ? c.y1 : s == 1 ? c.y2 : s == 2 ? c.x1 : c.x2;
        const int border = s == 0 ? page.y1 : s == 1 ? page.y2 : s == 2 ? page.x1 : page.x2;
        if (line == border) continue;
        auto along = [&](const LayoutRect& r) {
            return horizontal ? r.x1 <= c.x2 && c.x1 <= r.x2 : r.y1 <= c.y2 && c.y1 <= r.y2;
        };
        bool bounded = false;
        for (int i = 0; i < pivot_count && !bounded; ++i) {
            const LayoutRect& p = pivots[i];
            // A cut runs one pixel beyond a pivot's edge, so a pivot ending at y 39 bounds a
            // candidate whose top line is 40. An obstacle has to cover the line itself instead.
            const int near = s == 0 ? p.y2 + 1 : s == 1 ? p.y1 - 1 : s == 2 ? p.x2 + 1 : p.x1 - 1;
            bounded = near == line && along(p);
        }
        for (int i = 0; i < count && !bounded; ++i) {
            const LayoutRect& o = obstacles[i];
            const bool spans = horizontal ? o.y1 <= line && line <= o.y2 : o.x1 <= line && line <= o.x2;
            bounded = spans && along(o);
        }
        if (!bounded) return -1;
    }
    return 0;
}

// Appends from *out_count on, so the caller has to set it beforehand, to 0 for an empty table.
// When 1 is returned, the rectangles found so far stay in out and are counted.
int whitespace_rectangles(const LayoutRect& page, const LayoutRect& area, const LayoutRect* obstacles, int count,
                          const LayoutRect* pivots, int pivot_count, int min_short, int min_long, WhiteRect* out,
                          int capacity, int* out_count) {
    if (!obstacles || count <= 0) return 9;
    try {
        std::vector<LayoutRect> p(pivots, pivots + std::max(pivot_count, 0));
        return search(page, area, obstacles, count, p, min_short, min_long, out, capacity, out_count);
    } catch (const std::bad_alloc&) {
        return 1;
    }
}

void whitespace_to_gutters(WhiteRect* rects, int* count) {
    int k = 0;
    for (int i = 0; i < *count; ++i) {
        WhiteRect r = rects[i];
        int x1 = r.top_left & 0xFFFF, y1 = r.top_left >> 16, x2 = r.bottom_right & 0xFFFF, y2 = r.bottom_right >> 16;
        // A square passes this test. For x 100..140, y 0..200 the result is x 119..121, y 25..175.
        // As k never exceeds i, compacting in place overwrites no unread entry.
        if (x2 - x1 > y2 - y1) continue;  // wider than tall
        const int cx = (x1 + x2) / 2;
        x1 = cx - 1, x2 = cx + 1;
        if (y2 - y1 > 50) y1 += 25, y2 -= 25;
        r.top_left = static_cast<uint32_t>(x1) | static_cast<uint32_t>(y1) << 16;
        r.bottom_right = static_cast<uint32_t>(x2) | static_cast<uint32_t>(y2) << 16;
        rects[k++] = r;
    }
    *count = k;
}

double profile_regularity(const int32_t* p, int n) {
    if (n < 20) return 0.0;
    std::vector<int32_t> s;
    std::vector<int32_t> hist;
    try {
        s.assign(static_cast<size_t>(n), 0);
        hist.assign(static_cast<size_t>(n) + 1, 0);
    } catch (const std::bad_alloc&) {
        return -1.0;
    }
    // Moving mean over 20 samples, k - 10 .. k + 9.
    long sum = 0;
    for (int i = 0; i < 20; ++i) sum += p[i];
    for (int k = 10; k + 10 <= n; ++k) {
        s[k] = static_cast<int32_t>(sum / 20);
        if (k + 10 < n) sum += p[k + 10] - p[k - 10];
    }
    const int last = n - 10;  // the last computed sample
    for (int k = 0; k < 10; ++k) s[k] = s[10];
    for (int k = last + 1; k < n; ++k) s[k] = s[last];
    // Halving makes the threshold half the local mean: a window sum of 300 gives 15, then 7, and a
    // sample must exceed 7 to start a run. A sample equal to the threshold neither starts nor ends
    // one.
    for (int k = 0; k < n; ++k) s[k] /= 2;
    int runs = 0, start = -1;
    for (int k = 0; k < n; ++k) {
        if (start < 0 && s[k] < p[k]) {
            start = k;
        } else if (start >= 0 && p[k] < s[k]) {
            ++hist[k - start], ++runs;
            start = -1;
        }
    }
    if (start >= 0) ++hist[n - start], ++runs;
    if (runs == 0) return 0.0;
    int L = 0;
    // The >= lets the longest of equally frequent lengths win. Runs of 12, 13, 12 and 30 give L =
    // 12 and N = 3, so the result is 0.75.
    for (int l = 0; l <= n; ++l)
        if (hist[l] >= hist[L]) L = l;
    int N = 0;
    for (int l = L - 2; l <= L + 2; ++l)
        if (l >= 0 && l <= n) N += hist[l];
    return static_cast<double>(N) / runs;
}

int discriminate_textblock(const uint8_t* rows, int width, int x1, int y1, int x2, int y2, int* verdict) {
    *verdict = 0;
    if (x2 < x1 || y2 < y1) return 0;
    const int rb = row_bytes_of(width);
    const int W = x2 - x1 + 1, H = y2 - y1 + 1;
    std::vector<int32_t> cols, prof_rows;
    try {
        cols.assign(static_cast<size_t>(W), 0);
        prof_rows.assign(static_cast<size_t>(H), 0);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    // 1. Black share over whole bytes, the end bytes masked to the box (a
    // last byte at x2 % 8 == 0 counts whole).
    const int b1 = x1 / 8, b2 = x2 / 8;
    const uint8_t first_mask = static_cast<uint8_t>(0xFF >> (x1 % 8));
    const uint8_t last_mask = x2 % 8 == 0 ? 0xFF : static_cast<uint8_t>(0xFF << (7 - x2 % 8));
    long black = 0;
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* r = rows + static_cast<size_t>(y) * rb;
        for (int b = b1; b <= b2; ++b) {
            uint8_t v = r[b];
            if (b == b1) v &= first_mask;
            if (b == b2) v &= last_mask;
            black += std::popcount(static_cast<unsigned>(v));
        }
    }
    if (black >= 0.6 * static_cast<double>(W) * H) return 0;
    // 2. Profiles.
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* r = rows + static_cast<size_t>(y) * rb;
        int32_t n = 0;
        for (int x = x1; x <= x2;) {
            const uint8_t v = r[x >> 3];
            if (!v) {
                x = (x | 7) + 1;
                continue;
            }
            const int end = std::min(x2, x | 7);
            for (; x <= end; ++x)
                if (v & (0x80 >> (x & 7))) ++n, ++cols[x - x1];
        }
        prof_rows[y - y1] = n;
    }
    const double rc = profile_regularity(cols.data(), W);
    if (rc < 0) return 1;
    // A score of 0 means fewer than 20 columns or no runs, and it settles the verdict at 0 without
    // looking at the rows.
    if (rc == 0) return 0;
    if (rc > 0.4) {
        *verdict = 1;
        return 0;
    }
    const double rr = profile_regularity(prof_rows.data(), H);
    if (rr < 0) return 1;
    *verdict = rr > 0.4 ? 1 : 0;
    return 0;
}

int scale_bitimage(const uint8_t* src, int width, int height, int depth, double factor, uint8_t* dst, int dst_width,
                   int dst_height, int dst_depth) {
    if (depth != dst_depth) return 14;
    if (factor == 0) factor = 1;
    const double s = 1024.0 / factor;
    int step = static_cast<int>(s);
    // Source positions are counted in 1/1024 pixel. A factor of 0.5 gives step 2048, so column 3
    // reads source column 6. For factor 1.1 the quotient 930.91 becomes 931, while 341.33 for
    // factor 3 stays 341.
    if (s - step > 0.9) ++step;
    const int srb = row_bytes_of(width), drb = row_bytes_of(dst_width);
    // The loops below only set black bits, so the rows must start cleared; an empty source thus
    // leaves a white image.
    std::memset(dst, 0, static_cast<size_t>(drb) * dst_height);
    if (width <= 0 || height <= 0) return 0;
    std::vector<int32_t> sx(static_cast<size_t>(dst_width));
    for (int c = 0; c < dst_width; ++c)
        sx[c] = std::min(static_cast<int>((static_cast<long long>(c) * step) >> 10), width - 1);
    for (int r = 0; r < dst_height; ++r) {
        const int sy = std::min(static_cast<int>((static_cast<long long>(r) * step) >> 10), height - 1);
        const uint8_t* in = src + static_cast<size_t>(sy) * srb;
        uint8_t* out = dst + static_cast<size_t>(r) * drb;
        for (int c = 0; c < dst_width; ++c) {
            const int x = sx[c];
            if (in[x >> 3] & (0x80 >> (x & 7))) out[c >> 3] |= static_cast<uint8_t>(0x80 >> (c & 7));
        }
    }
    return 0;
}
