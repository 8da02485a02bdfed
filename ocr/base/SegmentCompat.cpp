/*
 * Marks which pairs of pattern segments can stand together in one match. A pair passes when one
 * segment's characters all come before the other's and its box follows in the same order,
 * overlapping it on the other axis. Both entry points share one routine and differ in the axis
 * along which the boxes must follow. The result is a symmetric 0/1 matrix with a zero diagonal,
 * stored row by row in the caller's count x count array.
 */
#include "ocr/base/SegmentCompat.h"

#include <algorithm>
#include <cstring>

namespace {

// The first and last pattern character a segment matches.
void CharRange(int32_t char_count, const uint16_t* counts, const int32_t* row, int32_t* first, int32_t* last) {
    *first = char_count;
    *last = -1;
    // The row must end with a negative entry; an empty one leaves last at -1. Entries number the
    // candidates of all characters consecutively: with counts {3, 2}, entry 3 is not below 3 but
    // is below 5, so it belongs to character 1.
    for (int32_t i = 0; row[i] >= 0; ++i) {
        int32_t end = 0, c = 0;
        for (; c < char_count; ++c) {
            end += counts[c];
            if (row[i] < end) break;
        }
        *first = std::min(*first, c);
        *last = std::max(*last, c);
    }
}

void Fill(int32_t char_count, const uint16_t* counts, const int32_t* members, int32_t row_length, int32_t n,
          const int32_t (*b)[4], int32_t gap_factor, int32_t size_ratio, int32_t* matrix, bool vertical) {
    std::memset(matrix, 0, static_cast<size_t>(n) * n * sizeof(int32_t));
    for (int32_t s = 0; s < n; ++s) {
        int32_t sf = 0, sl = 0;
        CharRange(char_count, counts, members + static_cast<int64_t>(s) * row_length, &sf, &sl);
        for (int32_t t = 0; t < n; ++t) {
            if (t == s) continue;
            int32_t tf = 0, tl = 0;
            CharRange(char_count, counts, members + static_cast<int64_t>(t) * row_length, &tf, &tl);
            // An empty row's last of -1 would otherwise pass as lying before everything.
            if (sl < 0 || tl < 0 || tf <= sl) continue;
            const int32_t* S = b[s];
            const int32_t* T = b[t];
            int32_t gap, cross_s, cross_t, along_s, along_t;
            if (vertical) {
                // Boxes may touch (gap 0), and sharing a single row is overlap enough.
                if (T[0] < S[2] || !(T[3] >= S[1] && S[3] >= T[1])) continue;
                gap = T[0] - S[2];
                cross_s = S[2] - S[0] + 1, cross_t = T[2] - T[0] + 1;
                along_s = S[3] - S[1] + 1, along_t = T[3] - T[1] + 1;
            } else {
                if (T[1] < S[3] || !(T[2] >= S[0] && S[2] >= T[0])) continue;
                gap = T[1] - S[3];
                cross_s = S[3] - S[1] + 1, cross_t = T[3] - T[1] + 1;
                along_s = S[2] - S[0] + 1, along_t = T[2] - T[0] + 1;
            }
            // A factor of 0 or less turns the test off. With factor 2 and extents 10 and 14, gaps
            // up to 28 pass.
            if (gap_factor > 0 && gap > gap_factor * std::max(cross_s, cross_t)) continue;
            if (size_ratio > 0 && (along_s > size_ratio * along_t || along_t > size_ratio * along_s)) continue;
            // Character order admits a pair from one side alone, so both cells are set here.
            matrix[static_cast<int64_t>(s) * n + t] = matrix[static_cast<int64_t>(t) * n + s] = 1;
        }
    }
}

}  // namespace

void segment_compat_horizontal(int32_t char_count, const uint16_t* candidate_counts, const int32_t* members,
                               int32_t row_length, int32_t count, const int32_t (*boxes)[4], int32_t gap_factor,
                               int32_t size_ratio, int32_t* matrix) {
    Fill(char_count, candidate_counts, members, row_length, count, boxes, gap_factor, size_ratio, matrix, false);
}

void segment_compat_vertical(int32_t char_count, const uint16_t* candidate_counts, const int32_t* members,
                             int32_t row_length, int32_t count, const int32_t (*boxes)[4], int32_t gap_factor,
                             int32_t size_ratio, int32_t* matrix) {
    Fill(char_count, candidate_counts, members, row_length, count, boxes, gap_factor, size_ratio, matrix, true);
}
