/*
 * Judges vertical chains of dots by the evenness of their pitch and by shapes standing between
 * their dots, and cuts the doubtful ones by the measure of the nearest stable line.
 * tensen_tate_stability gives each line a value, lets a large block of lines with common ends
 * override it, and writes a new range list. remove_tensen_tate_stability then rebuilds lines and
 * sides from that list and turns the dots left out into labels. Lines, sides and ranges run in
 * parallel: ranges[2 * i] and ranges[2 * i + 1] are the first and last dot of line i in boxes,
 * both included.
 */
#include "ocr/tableocr/gen1/DottedStability.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/gen1/DottedLineSupport.h"
#include "ocr/tableocr/gen1/DottedVerify.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int kStable = 0, kFewDots = 1, kUnstable = 2;

// Pitch regularity: a line of 4 or more dots whose consecutive pitch pairs
// stay similar for more than three pairs.
int PitchValue(const DotBox* boxes, int a, int e) {
    // Too few dots for a verdict on the pitch. Like kUnstable, this value leaves the line open to
    // re-splitting unless the block test makes it stable.
    if (e - a + 1 < 4) return kFewDots;
    int n = 0;
    for (int k = a; k + 2 <= e; ++k) {
        const int p = boxes[k + 1].y1 - boxes[k].y1, q = boxes[k + 2].y1 - boxes[k + 1].y1;
        const int lo = std::min(p, q), hi = std::max(p, q);
        // Pitches run from top to top. 10 and 12 give 0.83 and count as similar, 4 and 12 give
        // 0.33 and break the run. The test on hi keeps a zero pitch out of the division.
        if (hi > 0 && static_cast<float>(lo) / static_cast<float>(hi) > 0.4f) {
            ++n;
        } else {
            // A break is forgiven only after at least four similar pairs, and the stretch after it
            // must then reach four pairs of its own. Nine similar pairs with a break at the very
            // end leave n at 0, so that line is unstable.
            if (n <= 3) return kUnstable;
            n = 0;
        }
    }
    return n > 3 ? kStable : kUnstable;
}

// The neighbour test of the lines whose value is `only` (or of all lines for
// -1): value 2 for a line with a foreign shape between two of its dots.
int verify_neighbor_tate_stability(const LblRect* labels, int labelCount, const DotBox* boxes, int boxCount, const int32_t* ranges,
                  int lineCount, int* values, int only) {
    int pairs = 0;
    for (int i = 0; i < lineCount; ++i)
        if (only < 0 || values[i] == only) pairs += std::max(0, ranges[2 * i + 1] - ranges[2 * i]);
    // Lines that share no dots have fewer pairs than there are boxes, so more pairs than boxes
    // mean that the ranges do not fit boxes.
    if (pairs > boxCount) return 30;
    if (pairs == 0) return 0;
    auto* unions = static_cast<DotBox*>(OCR_MALLOC(sizeof(DotBox) * static_cast<size_t>(pairs)));
    // One block for two lists: the heights of the upper dots in the first half, those of the lower
    // dots from h + pairs on.
    auto* h = static_cast<int*>(OCR_MALLOC(sizeof(int) * 2 * static_cast<size_t>(pairs)));
    auto* owner = static_cast<int*>(OCR_MALLOC(sizeof(int) * static_cast<size_t>(pairs)));
    auto* hits = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * static_cast<size_t>(pairs)));
    const auto done = [&](int rc) {
        OCR_FREE(unions);
        OCR_FREE(h);
        OCR_FREE(owner);
        OCR_FREE(hits);
        return rc;
    };
    if (!unions || !h || !owner || !hits) return done(10);
    int n = 0;
    for (int i = 0; i < lineCount; ++i) {
        if (only >= 0 && values[i] != only) continue;
        for (int k = ranges[2 * i]; k < ranges[2 * i + 1]; ++k) {
            const DotBox &p = boxes[k], &q = boxes[k + 1];
            // The union spans both dots and the white between them: dots at rows 10..12 and 20..22
            // give rows 10..22, which also takes in a shape at rows 14..18.
            unions[n] = DotBox{std::min(p.x1, q.x1), std::min(p.y1, q.y1), std::max(p.x2, q.x2), std::max(p.y2, q.y2)};
            h[n] = p.y2 - p.y1 + 1;
            h[pairs + n] = q.y2 - q.y1 + 1;
            owner[n++] = i;
        }
    }
    if (int rc = dotted_count_hits(labels, labelCount, unions, n, h, h + pairs, hits)) return done(rc);
    if (only < 0)
        for (int i = 0; i < lineCount; ++i) values[i] = kStable;
    // One foreign shape between one pair condemns the whole line; owner leads from the pair back
    // to it.
    for (int k = 0; k < n; ++k)
        if (hits[k] > 0) values[owner[k]] = kUnstable;
    return done(0);
}

}  // namespace

int tensen_tate_stability(int limit, const DotBox* boxes, int boxCount, LblRect* labels, int* labelCount,
                          TateLine* lines, int* lineCount, uint8_t* sides, int32_t* ranges) {
    const int n = *lineCount;
    if (n <= 0) return 0;
    auto* values = static_cast<int*>(OCR_MALLOC(sizeof(int) * static_cast<size_t>(n)));
    auto* fresh = static_cast<int*>(OCR_MALLOC(sizeof(int) * static_cast<size_t>(n)));
    auto* order = static_cast<int*>(OCR_MALLOC(sizeof(int) * static_cast<size_t>(n)));
    // One line can be cut into several ranges, so the range lists are sized by the boxes and not
    // by the lines alone.
    const size_t rangeCap = static_cast<size_t>(std::max(boxCount, n)) + 1;
    auto* newRanges = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * 2 * rangeCap));
    auto* groups = static_cast<int32_t*>(OCR_MALLOC(sizeof(int32_t) * 2 * rangeCap));
    const auto done = [&](int rc) {
        OCR_FREE(values);
        OCR_FREE(fresh);
        OCR_FREE(order);
        OCR_FREE(newRanges);
        OCR_FREE(groups);
        return rc;
    };
    if (!values || !fresh || !order || !newRanges || !groups) return done(10);
    // The pitch comes first. The neighbour test then looks only at the lines that passed it, and
    // can only take kStable away.
    for (int i = 0; i < n; ++i) values[i] = PitchValue(boxes, ranges[2 * i], ranges[2 * i + 1]);
    if (int rc = verify_neighbor_tate_stability(labels, *labelCount, boxes, boxCount, ranges, n, values, kStable)) return done(rc);
    // Many parallel lines of the same length that start and end together are
    // stable however uneven their single dots.
    if (int rc = verify_neighbor_tate_stability(labels, *labelCount, boxes, boxCount, ranges, n, fresh, -1)) return done(rc);
    int passing = 0;
    // fresh holds the neighbour test without the pitch, so a line of uneven pitch can still join a
    // block, but one with a foreign shape between its dots cannot.
    for (int i = 0; i < n; ++i)
        if (fresh[i] == kStable) order[passing++] = i;
    if (passing > 1) dotted_sort_by_count_then_first(0, passing - 1, order, boxes, ranges);
    const auto dots = [&](int l) { return ranges[2 * l + 1] - ranges[2 * l]; };
    const auto firstY = [&](int l) { return static_cast<int>(boxes[ranges[2 * l]].y1); };
    const auto lastY = [&](int l) { return static_cast<int>(boxes[ranges[2 * l + 1]].y2); };
    for (int s = 0; s < passing;) {
        // The window takes lines with the same number of dots that start less than 5 rows below
        // its first line: with a first row of 100, row 104 still belongs and 105 does not. It
        // relies on the sort by count and first row.
        int e = s + 1;
        while (e < passing && dots(order[e]) == dots(order[s]) && firstY(order[e]) - firstY(order[s]) < 5) ++e;
        if (e - s >= 10) {
            dotted_sort_by_last(s, e - 1, order, boxes, ranges);
            for (int a = s; a < e;) {
                int b = a + 1;
                while (b < e && lastY(order[b]) - lastY(order[a]) < 5) ++b;
                // Within the window the ends are grouped in the same way. Ten or more lines that
                // agree at both ends become stable, even those that PitchValue found unstable or
                // too short.
                if (b - a >= 10)
                    for (int k = a; k < b; ++k) values[order[k]] = kStable;
                a = b;
            }
        }
        const int y = firstY(order[s]);
        int next = s + 1;
        while (next < passing && firstY(order[next]) == y) ++next;
        s = std::max(next, s + 1);
    }
    // Re-splitting of the lines that are not stable against their nearest stable line.
    const long reach = static_cast<long>(g_dottedWork.neighbourReach) * g_dottedWork.neighbourReach * 25;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        // Stable lines skip the search, so nearest stays -1 and their ranges pass through
        // unchanged. The search reads only lines and values, which this loop does not change, so
        // cutting one line has no effect on the next.
        int nearest = -1;
        long best = LONG_MAX;
        if (values[i] != kStable)
            for (int j = 0; j < n; ++j) {
                if (values[j] != kStable || j == i) continue;
                const TateLine &a = lines[i], &b = lines[j];
                // The distance is the gap between the two boxes, zero in a direction in which they
                // overlap.
                const long dx = std::max(0, std::max(a.left, b.left) - std::min(a.right, b.right));
                const long dy = std::max(0, std::max(a.topReach, b.topReach) - std::min(a.bottomReach, b.bottomReach));
                const long d = dx * dx + dy * dy;
                if (d < best) best = d, nearest = j;
            }
        if (nearest >= 0 && best <= reach) {
            int H = 0, P = 0;
            dotted_pitch_height(boxes, ranges, nearest, &H, &P);
            // The limits are one and a half times the stable line's values in whole numbers: an H
            // of 3 gives 4, a P of 8 gives 12. If no group comes back, the line gets no new range
            // and disappears, and its dots become labels.
            const int g = dotted_split_groups(boxes, ranges, i, H + H / 2, P + P / 2, groups);
            for (int k = 0; k < g && static_cast<size_t>(count) < rangeCap; ++k) {
                newRanges[2 * count] = groups[2 * k];
                newRanges[2 * count + 1] = groups[2 * k + 1];
                ++count;
            }
        } else if (static_cast<size_t>(count) < rangeCap) {
            // A stable line, or a doubtful one with no stable line near enough to measure it by,
            // keeps its range.
            newRanges[2 * count] = ranges[2 * i];
            newRanges[2 * count + 1] = ranges[2 * i + 1];
            ++count;
        }
    }
    const int rc =
        remove_tensen_tate_stability(limit, boxes, labels, labelCount, lines, lineCount, sides, ranges, newRanges, count);
    // ranges serves as the old list during the call above, so it can be overwritten only now.
    // *lineCount already holds the new count.
    if (rc == 0) std::memcpy(ranges, newRanges, sizeof(int32_t) * 2 * static_cast<size_t>(*lineCount));
    return done(rc);
}

int remove_tensen_tate_stability(int limit, const DotBox* boxes, LblRect* labels, int* labelCount, TateLine* lines,
                                 int* lineCount, uint8_t* sides, const int32_t* oldRanges, int32_t* newRanges,
                                 int newCount) {
    const int n = *lineCount;
    // The new list is written over lines and sides, and one old line can be the source of several
    // new ones, so both are read from copies.
    auto* oldLines = static_cast<TateLine*>(OCR_MALLOC(sizeof(TateLine) * (static_cast<size_t>(n) + 1)));
    auto* oldSides = static_cast<uint8_t*>(OCR_MALLOC(static_cast<size_t>(n) + 1));
    if (!oldLines || !oldSides) {
        OCR_FREE(oldLines);
        OCR_FREE(oldSides);
        return 10;
    }
    std::memcpy(oldLines, lines, sizeof(TateLine) * static_cast<size_t>(n));
    std::memcpy(oldSides, sides, static_cast<size_t>(n));
    for (int j = 0; j < newCount; ++j) {
        // The search relies on the old ranges ascending by their last dot. With old ranges 0..5
        // and 6..14, a new range 8..11 passes over the first, as 5 < 11, and takes the second.
        int i = 0;
        while (i < n - 1 && oldRanges[2 * i + 1] < newRanges[2 * j + 1]) ++i;
        TateLine& l = lines[j];
        l = oldLines[i];
        l.number = j;
        sides[j] = oldSides[i];
        // Only the four box fields are computed anew from the dots; apart from number, the rest
        // stays as copied from the old line. An unchanged range keeps its old box.
        if (newRanges[2 * j] != oldRanges[2 * i] || newRanges[2 * j + 1] != oldRanges[2 * i + 1]) {
            int x1 = INT_MAX, x2 = INT_MIN, y1 = INT_MAX, y2 = INT_MIN;
            for (int k = newRanges[2 * j]; k <= newRanges[2 * j + 1]; ++k) {
                x1 = std::min<int>(x1, boxes[k].x1), x2 = std::max<int>(x2, boxes[k].x2);
                y1 = std::min<int>(y1, boxes[k].y1), y2 = std::max<int>(y2, boxes[k].y2);
            }
            l.left = x1, l.right = x2, l.topReach = y1, l.bottomReach = y2;
        }
    }
    int rc = 0;
    // The dots of the old ranges that no new range holds go back to the labels.
    for (int i = 0; i < n && rc == 0; ++i)
        for (int k = oldRanges[2 * i]; k <= oldRanges[2 * i + 1]; ++k) {
            bool kept = false;
            for (int j = 0; j < newCount && !kept; ++j) kept = newRanges[2 * j] <= k && k <= newRanges[2 * j + 1];
            if (kept) continue;
            // Labels count from 1, so the new count is also the index written, and limit is the
            // last index that may be used. With a limit of 100 and 99 labels, one more dot fits
            // and the next one ends with 20.
            if (*labelCount + 1 > limit) {
                rc = 20;
                break;
            }
            const int no = ++*labelCount;
            labels[no] = LblRect{no, boxes[k].x1, boxes[k].y1, boxes[k].x2, boxes[k].y2, 0};
        }
    *lineCount = newCount;
    OCR_FREE(oldLines);
    OCR_FREE(oldSides);
    return rc;
}
