/*
 * Finds short pieces of ruled lines by counting the black bits of each row or column inside
 * overlapping bands, then checks the dense ones against the grey page. Detect serves both axes:
 * rows are counted span by span, while columns keep running counts that slide with the band. A
 * dense strip becomes part of a segment only if line_edge_test, built on Variation and
 * strip_mean_grey, accepts it. Verify works on finished segments with a second bitmap and marks
 * the poorly covered ones with flag 16, which it never clears.
 */
#include "ocr/tableocr/colour/LineSegments.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcCmn/LabelImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

int SegGrey(const uint8_t* grey, int width, int x, int y) { return grey[static_cast<size_t>(width) * y + x]; }

bool SegBit(const uint8_t* bits, int width, int x, int y) {
    return tbl_bit(bits + static_cast<size_t>((width + 7) / 8) * y, x);
}

// Adds sign (+1 or -1) to the count of every column whose bit is set in the
// row; white stretches are skipped eight bytes at a time.
void CountRow(const uint8_t* row, size_t rowBytes, int32_t* counts, int sign) {
    // counts needs 8 x rowBytes entries, since the padding bits of the last byte are visited too.
    // After a white group, b += 7 and the loop's own step land on the next group of eight.
    size_t b = 0;
    for (; b < rowBytes; ++b) {
        if (b + 8 <= rowBytes && (b & 7) == 0) {
            uint64_t eight;
            std::memcpy(&eight, row + b, 8);
            if (!eight) {
                b += 7;
                continue;
            }
        }
        const unsigned v = row[b];
        if (!v) continue;
        int32_t* c = counts + 8 * b;
        for (int i = 0; i < 8; ++i) c[i] += sign * static_cast<int32_t>((v >> (7 - i)) & 1);
    }
}

// Brings the column counts of rows lo..hi to rows a0..a1: the rows that
// leave are taken off and the rows that enter added, as the bands move down.
void SlideCounts(const uint8_t* bits, size_t rowBytes, int32_t* counts, int* lo, int* hi, int a0, int a1) {
    // The counts are built afresh when the new band does not overlap the old one or moves back;
    // the caller's starting range 0..-1 takes this way too. Otherwise going from rows 2..26 to
    // 6..30 takes off 2..5 and adds 27..30.
    if (a0 < *lo || a0 > *hi || a1 < *hi) {
        std::memset(counts, 0, sizeof(int32_t) * 8 * rowBytes);
        for (int y = a0; y <= a1; ++y) CountRow(bits + rowBytes * y, rowBytes, counts, 1);
    } else {
        for (int y = *lo; y < a0; ++y) CountRow(bits + rowBytes * y, rowBytes, counts, -1);
        for (int y = *hi + 1; y <= a1; ++y) CountRow(bits + rowBytes * y, rowBytes, counts, 1);
    }
    *lo = a0, *hi = a1;
}

// The detection over bands along one axis: rows (horizontal) or columns.
// The vertical bands' column counts are kept from band to band in counts
// (8 x the row's bytes); the horizontal ones count each row's span.
template <bool kHorizontal>
int Detect(const uint8_t* grey, const uint8_t* bits, int width, int height, LineSegment* segs, int capacity,
           int* count, int32_t* counts) {
    *count = 0;
    int lo = 0, hi = -1;
    const int along = kHorizontal ? width : height, across = kHorizontal ? height : width;
    const int band = kHorizontal ? 52 : 25, step = kHorizontal ? 8 : 4;
    int strong = kHorizontal ? 50 : 24, weak = kHorizontal ? 47 : 23;
    // An axis of at most 55 columns (28 rows) gets one band of along - 4 positions, with
    // thresholds of 98 % and 92 % of it: a width of 44 gives columns 2..41, strong 39 and weak 36.
    const bool single = along - (band + 2) < 2;
    if (single) {
        strong = (98 * along - 392) / 100;
        weak = (92 * along - 368) / 100;
    }
    const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
    for (int start = 2;; start += step) {
        int a0 = start, a1 = start + band - 1;
        // The last band is shifted back to end at along - 3 with its full length: at width 100 the
        // bands start at 2, 10, ... 42 and then 46, which covers 46..97.
        const bool last = single || a1 >= along - 3;
        if (single) a0 = 2, a1 = along - 3;
        else if (last) a0 = along - band - 2, a1 = along - 3;
        if (a1 < a0) break;
        bool open = false;
        if (!kHorizontal) SlideCounts(bits, rowBytes, counts, &lo, &hi, a0, a1);
        for (int c = 0; c < across; ++c) {
            const int n = kHorizontal ? count_bits_in_span(bits + rowBytes * c, a0, a1) : counts[c];
            bool line = false;
            if (n >= weak) {
                const int strip[4] = {kHorizontal ? a0 : c, kHorizontal ? c : a0, kHorizontal ? a1 : c,
                                      kHorizontal ? c : a1};
                line = (n >= strong && line_edge_test(grey, width, height, strip, 0)) ||
                       line_edge_test(grey, width, height, strip, 1);
            }
            if (!line) {
                open = false;
                continue;
            }
            // Touching rows (columns) of one band that pass become one segment, so a thick line is
            // one piece. open starts false in each band, so pieces of neighbouring bands stay
            // apart here and are left for the chaining to join.
            if (open) {
                LineSegment& s = segs[*count - 1];
                (kHorizontal ? s.y1 : s.x1) = c;
                continue;
            }
            if (*count >= capacity) return 0;
            segs[(*count)++] = kHorizontal ? LineSegment{0, 0, a0, c, a1, c} : LineSegment{0, 0, c, a0, c, a1};
            open = true;
        }
        if (last) break;
    }
    return 1;
}

// Averages |(g(c) - g(c+3)) + (g(c+1) - g(c+4))| along the strip, per difference and rounded. A
// step from 0 to 100 in the middle of a 52-pixel strip gives 100 + 200 + 200 + 100 = 600, and (600
// + 49) / 98 = 6. The early return for len <= 2 keeps the divisor above zero.
int Variation(const uint8_t* grey, int width, int height, const int s[4], bool horizontal) {
    const int len = horizontal ? s[2] - s[0] : s[3] - s[1];
    if (len <= 2) return 0;
    long sum = 0;
    const int lo = horizontal ? s[1] : s[0], hi = horizontal ? s[3] : s[2];
    const int limit = (horizontal ? width : height) - 1;
    int c = horizontal ? s[0] : s[1];
    const int cLast = (horizontal ? s[2] : s[3]) - 3;
    if (lo == hi && c >= 0) {
        // A strip one pixel across (as the detection's strips are): walk it
        // with a pointer while c + 4 stays on the page; the rest is clamped
        // below.
        const size_t stride = horizontal ? 1 : static_cast<size_t>(width);
        const uint8_t* p = horizontal ? grey + static_cast<size_t>(width) * lo : grey + lo;
        for (; c <= std::min(cLast, limit - 4); ++c) {
            const uint8_t* q = p + stride * static_cast<size_t>(c);
            sum += std::abs((q[0] - q[3 * stride]) + (q[stride] - q[4 * stride]));
        }
    }
    // c + 4 reaches one pixel past the strip's end, so at the page's edge the last pixel is read
    // again in its place. Of several rows across the strip the smallest change counts, so one even
    // row makes a position even.
    for (; c <= cLast; ++c) {
        int best = 1 << 30;
        for (int r = lo; r <= hi; ++r) {
            const auto at = [&](int along) {
                along = std::min(along, limit);
                return horizontal ? SegGrey(grey, width, along, r) : SegGrey(grey, width, r, along);
            };
            best = std::min(best, std::abs((at(c) - at(c + 3)) + (at(c + 1) - at(c + 4))));
        }
        sum += best;
    }
    const long n = 2L * (len - 2);
    (void)height;
    return static_cast<int>((sum + n / 2) / n);
}

}  // namespace

int count_bits_in_span(const uint8_t* row, int x0, int x1) { return tbl_bits_count(row, x0, x1); }

int detect_horizontal_segments(const uint8_t* grey, const uint8_t* bits, int width, int height, LineSegment* segs,
                               int capacity, int* count) {
    return Detect<true>(grey, bits, width, height, segs, capacity, count, nullptr);
}

int detect_vertical_segments(const uint8_t* grey, const uint8_t* bits, int width, int height, LineSegment* segs,
                             int capacity, int* count) {
    *count = 0;
    // One count per bit of a row, padding included: a width of 100 takes 13 bytes and 104 counts.
    auto* counts = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>((width + 7) / 8) * 8, sizeof(int32_t)));
    if (!counts) return 0;
    const int rc = Detect<false>(grey, bits, width, height, segs, capacity, count, counts);
    OCR_FREE(counts);
    return rc;
}

int strip_along_variation(const uint8_t* grey, int width, int height, const int s[4]) {
    return Variation(grey, width, height, s, s[2] - s[0] > s[3] - s[1]);
}

int strip_mean_grey(const uint8_t* grey, int width, int height, const int s[4]) {
    // Only the part of the strip on the page is averaged; a strip wholly outside gives 0.
    long sum = 0, n = 0;
    for (int y = std::max(s[1], 0); y <= std::min(s[3], height - 1); ++y)
        for (int x = std::max(s[0], 0); x <= std::min(s[2], width - 1); ++x) sum += SegGrey(grey, width, x, y), ++n;
    return n ? static_cast<int>((sum + n / 2) / n) : 0;
}

int line_edge_test(const uint8_t* grey, int width, int height, const int s[4], int mode) {
    const bool horizontal = s[2] - s[0] > s[3] - s[1];
    // The neighbours lie one strip thickness plus one away, leaving a single row or column
    // between: row 10 is compared with rows 8 and 12.
    const int o = horizontal ? s[3] - s[1] + 2 : s[2] - s[0] + 2;
    int a[4] = {s[0], s[1], s[2], s[3]}, b[4] = {s[0], s[1], s[2], s[3]};
    const int lastAcross = (horizontal ? height : width) - 1;
    const auto clamp = [&](int& v) { v = std::clamp(v, 0, lastAcross); };
    if (horizontal) {
        a[1] -= o, a[3] -= o, b[1] += o, b[3] += o;
        // At the page's border a neighbour is pushed back and can coincide with the strip: for row
        // 0 the upper one is row 0 itself, so only the other side can show contrast.
        clamp(a[1]), clamp(a[3]), clamp(b[1]), clamp(b[3]);
    } else {
        a[0] -= o, a[2] -= o, b[0] += o, b[2] += o;
        clamp(a[0]), clamp(a[2]), clamp(b[0]), clamp(b[2]);
    }
    const int vs = Variation(grey, width, height, s, horizontal);
    if (vs > 20) return 0;
    const int va = Variation(grey, width, height, a, horizontal), vb = Variation(grey, width, height, b, horizontal);
    const int ms = strip_mean_grey(grey, width, height, s), ma = strip_mean_grey(grey, width, height, a),
              mb = strip_mean_grey(grey, width, height, b);
    const int dA = std::abs(ma - ms), dB = std::abs(mb - ms), dAB = std::abs(ma - mb);
    // Goes on if one of the three mean differences reaches 12 or the neighbours' variations differ
    // by 20. With means of 100 for the strip and 180 and 185 beside it, the contrast is enough
    // here, but mode 1 fails below as the neighbours are only 5 apart.
    if (std::max({dA, dB, dAB}) < 12 && std::abs(va - vb) < 20) return 0;
    const bool secondBrighter = mb >= ma;
    const int vBright = secondBrighter ? vb : va, vOther = secondBrighter ? va : vb;
    if (vBright > 25 && vOther < 25) return 0;
    if (mode == 1 && dAB < 20) return 0;
    return 1;
}

int is_line_pixel(const uint8_t* grey, int width, int height, int halfWidth, int halfHeight, int x, int y,
                  int reference) {
    const int g = SegGrey(grey, width, x, y);
    if (g < reference) return 1;
    if (g >= reference + 32) return 0;
    // From reference to reference + 31 the surroundings decide: a grey deviation above 10 passes.
    // The window is clipped to the page but holds the pixel itself, so n is at least 1.
    float sum = 0, squares = 0;
    int n = 0;
    for (int yy = std::max(y - halfHeight, 0); yy <= std::min(y + halfHeight, height - 1); ++yy)
        for (int xx = std::max(x - halfWidth, 0); xx <= std::min(x + halfWidth, width - 1); ++xx) {
            const float v = static_cast<float>(SegGrey(grey, width, xx, yy));
            sum += v, squares += v * v, ++n;
        }
    const float m = sum / static_cast<float>(n);
    return squares / static_cast<float>(n) - m * m > 100.0f ? 1 : 0;
}

namespace {

template <bool kHorizontal>
void Verify(const uint8_t* grey, const uint8_t* bits2, int width, int height, LineSegment* segs, int count) {
    for (int i = 0; i < count; ++i) {
        LineSegment& s = segs[i];
        long sum = 0, n = 0;
        for (int y = s.y0; y <= s.y1; ++y)
            for (int x = s.x0; x <= s.x1; ++x)
                if (SegBit(bits2, width, x, y)) sum += SegGrey(grey, width, x, y), ++n;
        // Just above the mean of the segment's black pixels: a mean of 40 gives 46, so an unset
        // pixel counts below 46 and can no longer count from 78 on. With no black pixel in the box
        // the reference is 6.
        const int reference = static_cast<int>(n ? sum / n : 0) + 6;
        int covered = 0;
        const int outerFrom = kHorizontal ? s.x0 : s.y0, outerTo = kHorizontal ? s.x1 : s.y1;
        const int innerFrom = kHorizontal ? s.y0 : s.x0, innerTo = kHorizontal ? s.y1 : s.x1;
        for (int p = outerFrom; p <= outerTo; ++p)
            for (int q = innerFrom; q <= innerTo; ++q) {
                const int x = kHorizontal ? p : q, y = kHorizontal ? q : p;
                // One line pixel across is enough for a position, so a segment is measured by its
                // length, not its area.
                if (SegBit(bits2, width, x, y) || is_line_pixel(grey, width, height, 2, 2, x, y, reference)) {
                    ++covered;
                    break;
                }
            }
        const int length = outerTo - outerFrom + 1;
        // Exactly 90 % is rejected. Both forms agree because covered is a whole number: a length
        // of 52 needs 47 covered positions and one of 25 needs 23.
        const bool rejected = kHorizontal ? length * 90 >= covered * 100 : (length * 90) / 100 >= covered;
        if (rejected) s.flags |= 16;
    }
}

}  // namespace

void verify_horizontal_segments(const uint8_t* grey, const uint8_t* bits2, int width, int height, LineSegment* segs,
                                int count) {
    Verify<true>(grey, bits2, width, height, segs, count);
}

void verify_vertical_segments(const uint8_t* grey, const uint8_t* bits2, int width, int height, LineSegment* segs,
                              int count) {
    Verify<false>(grey, bits2, width, height, segs, count);
}

// The bounds are inclusive: 0..5 and 5..9 overlap, 0..5 and 6..9 do not.
int rect_overlaps(const int a[4], const int b[4]) {
    return !(a[2] < b[0] || b[2] < a[0] || a[3] < b[1] || b[3] < a[1]);
}

void rect_union(int a[4], const int b[4]) {
    a[0] = std::min(a[0], b[0]), a[1] = std::min(a[1], b[1]);
    a[2] = std::max(a[2], b[2]), a[3] = std::max(a[3], b[3]);
}

void rect_inflate(int a[4], int margin) { a[0] -= margin, a[1] -= margin, a[2] += margin, a[3] += margin; }
