/*
 * Finds vertical streaks in a short band of rows and repaints their columns in every row of the
 * image. RemoveStreakNoiseImage picks the thresholds and the band, DetectStreakColumns judges the
 * band and marks the streaks, and InterpolateStreakColumns uses the marks once they are valid.
 * Detection votes on each column, averages the band into one profile per channel, then runs the
 * edge-pattern, merge and width passes in that order. The passes share marks and profile through
 * ChannelView and rewrite them in place, so a mark is first a vote count, then a sign, and finally
 * a remaining run length. Each pass relies on the form the one before it leaves.
 */
#include "plugins/OnxipDeskewCropping/streak/StreakNoiseDetector.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipRecords.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kDetailLog = 64;
constexpr int8_t kBothSigns = 127;  // a voting counter that saw both signs
constexpr uint8_t kBlackBacking = 1;  // background code of the page record
// The last band row is 30 rows below the first, and the edge count also reads the row 2 below it,
// so offsets 0 to 32 are touched.
constexpr int32_t kBandRows = 33;     // rows a band and its vertical check need

// The per-backing values of the detection (the band and the pass values are
// the same for both).
struct Backing {
    int32_t edgeThreshold;
    int32_t stabilityThreshold;
};
constexpr Backing kBlack{15, 15};
constexpr Backing kWhite{24, 30};

// One channel as the passes over the band's column profile see it.
struct ChannelView {
    // Borrowed from the StreakMarks arrays, which own the memory; the view must not outlive them.
    int8_t* marks;
    uint16_t* profile;  // the ramp of the merge pass rewrites it
    // The channel's mean level over the band. It stands for the background: profile levels above
    // it count as bright, below it as dark.
    int32_t average;
    int32_t width;
};

int Sign(int8_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// From col on, clears marks while n lasts: a mark cleared sets n back to 2,
// an empty column counts it down.
void ClearTail(int8_t* marks, int32_t width, int32_t col, int32_t n) {
    // With n at 2 the clearing ends after two empty columns in a row; with n at 0 or less nothing
    // is touched, which callers use when no mark lies near the resume column.
    for (; n > 0 && col < width; ++col) {
        if (marks[col] != 0) {
            marks[col] = 0;
            n = 2;
        } else {
            --n;
        }
    }
}

// The first offset in from..to (inside the row) whose mark is sign; -1.
int32_t FindMark(const ChannelView& ch, int32_t p, int32_t from, int32_t to, int sign) {
    // Empty columns and marks of the other sign are passed over, so the result is the nearest
    // match and not necessarily the next mark.
    for (int32_t off = from; off <= to && p + off < ch.width; ++off)
        if (Sign(ch.marks[p + off]) == sign) return off;
    return -1;
}

// ---- Edge-pattern pass: one edge of a streak, a pair, a triple or a series.

int32_t ResolveLoneEdge(const ChannelView& ch, int32_t p, int s, int32_t w) {
    int8_t* m = ch.marks;
    const uint16_t* prof = ch.profile;
    // Stops at the last column but one, so the mark that is kept has a neighbour on its right.
    const int32_t end = std::min(p + w, ch.width - 2);
    const int32_t ref = prof[p];
    int32_t keep = p, last = p;
    for (int32_t c = p; c <= end; ++c) {
        const bool beyond = s > 0 ? prof[c] > ref : prof[c] < ref;
        // Keeps the last column beyond the level at p, not the most extreme one. For a bright edge
        // with levels 210, 220, 215, 205 the mark moves to the column of 215.
        if (beyond) keep = c;
        if (beyond || m[c] != 0) last = c;
    }
    for (int32_t c = p; c <= end; ++c) m[c] = c == keep ? static_cast<int8_t>(s) : 0;
    const int32_t resume = std::min(p + w + 1, ch.width - 1);
    // The tail is cleared only if activity reached the end of the window. With p 100 and w 5 the
    // resume column is 106: a last column of 105 gives n 2, 104 gives 1, and 103 or less gives 0.
    if (resume != ch.width - 1) ClearTail(m, ch.width, resume, last - resume + 3);
    return resume;
}

int32_t ResolveEdgePair(const ChannelView& ch, int32_t p, int32_t i, int32_t w) {
    int8_t* m = ch.marks;
    const uint16_t* prof = ch.profile;
    int32_t maxCol = p, minCol = p, last = p;
    int32_t end = p;
    for (int32_t c = p; c <= p + i + w && c < ch.width - 1; ++c) {
        if (prof[c] > prof[maxCol]) maxCol = c;
        if (prof[c] < prof[minCol]) minCol = c;
        if (m[c] != 0) last = c;
        end = c;
    }
    // Two opposite edges belong to one streak, and the side further from the average decides its
    // sign. With average 200, highest 210 and lowest 170, the distances are 10 and 30, so one dark
    // mark stays at the lowest column; a tie counts as bright.
    const bool bright = prof[maxCol] - ch.average >= ch.average - prof[minCol];
    const int32_t marked = bright ? maxCol : minCol;
    for (int32_t c = p; c <= end; ++c) m[c] = 0;
    m[marked] = bright ? 1 : -1;
    last = std::max(last, marked);
    const int32_t resume = p + i + w + 1;
    if (resume < ch.width) ClearTail(m, ch.width, resume, last - resume + 3);
    return resume;
}

int32_t ResolveEdgeTriple(const ChannelView& ch, int32_t p, int s, int32_t i, int32_t t) {
    int8_t* m = ch.marks;
    const uint16_t* prof = ch.profile;
    // In a run of signs s, -s, s the middle is the streak and the outer marks are its neighbours'
    // reaction. The search starts at the middle mark and moves only to a strictly more extreme
    // level, so ties leave the mark there.
    int32_t best = i;
    for (int32_t off = 0; off <= t; ++off)
        if (s < 0 ? prof[p + off] > prof[p + best] : prof[p + off] < prof[p + best]) best = off;
    for (int32_t off = 0; off <= t; ++off) m[p + off] = 0;
    m[p + best] = static_cast<int8_t>(-s);
    const int32_t resume = p + t + 1;
    // Removes the rest of the streak's outer marks. One dark column of 180 on 200 is voted +, +,
    // -, +, + by the two distances; the triple covers the first four, and the fifth is cleared
    // here.
    ClearTail(m, ch.width, resume, 2);
    return resume;
}

int32_t ResolveEdgeSeries(const ChannelView& ch, int32_t p, int32_t w, int32_t q) {
    int8_t* m = ch.marks;
    const uint16_t* prof = ch.profile;
    const int32_t a = ch.average;
    // 1. Follow the alternating marks as long as they come within the window.
    int32_t x = q;
    for (;;) {
        // Each step looks for the sign opposite to the last mark found, so x ends at the last
        // alternating mark.
        const int32_t next = FindMark(ch, p, x + 1, x + w + 1, -Sign(m[p + x]));
        if (next < 0) break;
        x = next;
    }
    const int32_t b = std::min(x + w + 1, ch.width - p);
    // Usually x + 1, the offset just after the last mark. Near the row's end it shrinks to width -
    // p - w, and below 2 the loops of the later steps do not run.
    const int32_t count = b - w;
    // 2.
    if (count >= 0) {
        for (int32_t off = 0; off <= count; ++off) m[p + off] = 0;
        for (int32_t c = p + count + 1; c < ch.width && m[c] != 0; ++c) m[c] = 0;
    }
    // 3. Local extremes of the profile.
    const auto P = [&](int32_t j) { return static_cast<int32_t>(prof[p + j]); };
    for (int32_t j = 1; j < count; ++j) {
        // A level stretch on a slope also counts as an extreme: levels 10, 12, 12, 15, 11 mark
        // both the first 12 and the 15 as maxima. That is how two of one sign can follow each
        // other, which the next step resolves.
        if (P(j - 1) < P(j) && P(j) >= P(j + 1)) m[p + j] = 1;
        else if (P(j) < P(j - 1) && P(j) <= P(j + 1)) m[p + j] = -1;
    }
    // 4. Of two maxima (minima) in a row the later stays.
    int32_t hmax = a, hmin = a, lastCol = -1, lastSign = 0;
    for (int32_t j = 1; j < count; ++j) {
        const int sign = Sign(m[p + j]);
        if (sign == 0) continue;
        if (sign == lastSign) m[p + lastCol] = 0;
        lastSign = sign, lastCol = j;
        if (sign > 0) hmax = std::max(hmax, P(j));
        else hmin = std::min(hmin, P(j));
    }
    // 5. Only extremes beyond the threshold of the stronger side stay.
    int32_t tmax, tmin;
    if (a - hmin < hmax - a) {
        // A maximum must reach halfway from the average to the highest one, and at least 10 levels
        // above the average: average 100 and highest 160 give 130, while highest 112 gives 110
        // instead of 106.
        tmax = std::max((a + hmax) / 2, a + 10);
        tmin = a - tmax;
    } else {
        tmin = std::min((a + hmin) / 2, a - 10);
        tmax = tmin + a;
    }
    for (int32_t j = 1; j < count; ++j) {
        if (m[p + j] > 0 && P(j) < tmax) m[p + j] = 0;
        if (m[p + j] < 0 && P(j) > tmin) m[p + j] = 0;
    }
    // 6. Neighbouring extremes: the stronger one stays.
    int32_t curMax = -1, curMin = -1, n = 0;
    for (int32_t j = 1; j < count; ++j) {
        const int sign = Sign(m[p + j]);
        if (sign > 0) {
            if (curMax >= 0) {
                if (P(j) > P(curMax)) m[p + curMax] = 0, curMax = j, n = 2;
                else m[p + j] = 0, --n;
            } else if (curMin >= 0) {
                // Opposite extremes are compared by their distance from the average; on a tie the
                // earlier one stays.
                if (a - P(curMin) >= P(j) - a) m[p + j] = 0, --n;
                else m[p + curMin] = 0, curMin = -1, curMax = j, n = 2;
            } else {
                curMax = j;
            }
        } else if (sign < 0) {
            if (curMin >= 0) {
                if (P(j) < P(curMin)) m[p + curMin] = 0, curMin = j, n = 2;
                else m[p + j] = 0, --n;
            } else if (curMax >= 0) {
                if (P(curMax) - a >= a - P(j)) m[p + j] = 0, --n;
                else m[p + curMax] = 0, curMax = -1, curMin = j, n = 2;
            } else {
                curMin = j;
            }
        } else {
            // An extreme that replaced another is remembered over two empty columns and forgotten
            // at the third. One taken while n is 0 is forgotten at the first empty column.
            if (n <= 0) curMax = curMin = -1;
            --n;
        }
    }
    // 7.
    return count >= 2 ? p + w + count + count : p + w + count + 1;
}

void EdgePatternPass(const ChannelView& ch, int32_t w) {
    int32_t pos = 0;
    while (pos < ch.width - 1) {
        if (ch.marks[pos] == 0) {
            ++pos;
            continue;
        }
        const int32_t p = pos;
        const int s = Sign(ch.marks[p]);
        int32_t resume;
        // The marks that follow within the window, alternating in sign, choose the case: none is a
        // lone edge, one a pair, two a triple, three or more a series.
        const int32_t i = FindMark(ch, p, 1, w + 1, -s);
        if (i < 0) {
            resume = ResolveLoneEdge(ch, p, s, w);
        } else {
            const int32_t t = FindMark(ch, p, i + 1, i + w + 1, s);
            if (t < 0) {
                resume = ResolveEdgePair(ch, p, i, w);
            } else {
                const int32_t q = FindMark(ch, p, t + 1, t + w + 1, -s);
                resume = q < 0 ? ResolveEdgeTriple(ch, p, s, i, t) : ResolveEdgeSeries(ch, p, w, q);
            }
        }
        // Guarantees progress whatever the resolver returns, so the loop ends.
        pos = std::max(resume, p + 1);
    }
}

// ---- Merge pass: marks of one streak within 8 columns become one.

void RampProfile(uint16_t* prof, int32_t p, int32_t a, int32_t b) {
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    // Adjacent columns have nothing between them to smooth.
    if (hi - lo < 2) return;
    int32_t v = prof[p + hi];
    const int32_t step = prof[p + hi] < prof[p + lo] ? 1 : -1;
    // Rebuilds the levels leftwards from the higher offset, one level per column, and overwrites
    // the lower offset too. With 100 at the right end and 120 four columns to its left, the
    // columns become 101, 102, 103 and 104. The width pass later reads these levels, not the
    // measured ones.
    for (int32_t k = hi - 1; k >= lo; --k) {
        v = std::clamp(v + step, 0, 255);
        prof[p + k] = static_cast<uint16_t>(v);
    }
}

void MergeStreakMarks(const ChannelView& ch, int32_t p, int32_t weight) {
    int8_t* m = ch.marks;
    uint16_t* prof = ch.profile;
    // The last columns of the row have fewer than 8 to their right; p + d never passes the last
    // column.
    const int32_t d = p >= ch.width - 9 ? ch.width - p - 1 : 8;
    const bool bright = m[p] == 1;
    int32_t ref = prof[p], best = 0;
    for (int32_t k = 1; k <= d; ++k) {
        const int sign = Sign(m[p + k]);
        if (sign == 0) continue;
        // A mark of the opposite sign belongs to another streak and ends the merging.
        if (sign != (bright ? 1 : -1)) return;
        int32_t dropped = k, newBest = best, newRef = ref;
        // The more extreme of the two marks survives; on equal levels the earlier one does.
        if (bright ? prof[p + k] > ref : prof[p + k] < ref) dropped = best, newBest = k, newRef = prof[p + k];
        // With weight 250 the threshold lies a quarter of the way from the average to the streak:
        // average 200 and level 160 give 190. If any column up to k comes back past it, the marks
        // are separate streaks and both stay.
        const int32_t thr = ((1000 - weight) * ch.average + weight * newRef) / 1000;
        for (int32_t o = 0; o <= k; ++o)
            if (bright ? prof[p + o] < thr : prof[p + o] > thr) return;
        m[p + dropped] = 0;
        RampProfile(prof, p, newBest, dropped);
        best = newBest, ref = newRef;
    }
}

// ---- Width pass: how far each streak reaches on either side.

// The end of the streak on one side (dir -1 left, +1 right) over offsets
// dir .. limit: the first column that falls back towards the background
// slowly enough, or limit.
int32_t StreakEnd(const ChannelView& ch, int32_t p, int dir, int32_t limit, bool bright, int32_t ref, int32_t thr,
                  int32_t slopeLimit) {
    const uint16_t* prof = ch.profile;
    for (int32_t off = dir; dir < 0 ? off >= limit : off <= limit; off += dir) {
        const int32_t here = prof[p + off];
        // Columns at least as extreme as the mark are still part of the streak, whatever their
        // slope.
        if (bright ? here >= ref : here <= ref) continue;
        // The row's last column has no column further out: as if it were level.
        const int32_t outer = p + off + dir;
        const int32_t further = outer >= 0 && outer < ch.width ? prof[outer] : here;
        const int32_t d = bright ? here - further : further - here;
        const bool inStreak = bright ? here > thr : here < thr;
        // Beyond the threshold only a jump of 20 or more away from the background ends the streak.
        // Nearer the background it ends once the fall slows to slopeLimit. For a dark streak of
        // 160 with threshold 190 and limit 5, outward levels 165, 192, 199, 200 end it at the 199,
        // whose next step is only 1. The returned column is already outside the run.
        if (inStreak ? d <= -20 : d <= slopeLimit) return off;
    }
    return limit;
}

// Writes the run of the streak marked at p; its right end offset (0 when
// the mark is dropped).
int32_t MeasureStreakRun(const ChannelView& ch, int32_t p, int32_t weight, int32_t slopeLimit) {
    int8_t* m = ch.marks;
    // The left limit never lies before column 1 and itself stays outside the run, so a written run
    // starts at column 2 or later and has a column before it to interpolate from.
    int32_t left = p < 9 ? 1 - p : -8;
    int32_t right = p >= ch.width - 9 ? ch.width - p - 1 : 8;
    if (left <= -1)
        for (int32_t off = -1; off >= left; --off) {
            if (m[p + off] == 0) continue;
            if (off == -1) {
                m[p] = 0;
                return 0;
            }
            // Keeps empty columns between this run and its neighbour: a mark at offset -4 moves
            // the limit to -2, so the run can start at -1 at the earliest. Runs already written
            // further left count as neighbours too.
            left = off + 2;
            break;
        }
    if (right >= 1)
        for (int32_t off = 1; off <= right; ++off) {
            if (m[p + off] == 0) continue;
            if (off == 1) {
                m[p] = 0;
                return 0;
            }
            right = off - 2;
            break;
        }
    const int32_t ref = ch.profile[p];
    // The clamp lets a level of 255 still lie above the threshold and a level of 0 below it.
    const int32_t thr = std::clamp((weight * ref + (1000 - weight) * ch.average) / 1000, 1, 254);
    const bool bright = m[p] > 0;
    const int32_t lstop = StreakEnd(ch, p, -1, left, bright, ref, thr, slopeLimit);
    const int32_t rstop = StreakEnd(ch, p, 1, right, bright, ref, thr, slopeLimit);
    const int32_t n = rstop - lstop - 1;
    // The limits of 8 columns on either side keep n at 15 or less, well inside int8_t.
    for (int32_t k = 0; k < n; ++k) m[p + lstop + 1 + k] = static_cast<int8_t>(bright ? n - k : k - n);
    return rstop;
}

// ---- Detection helpers.

int8_t* NewMarks(int32_t capacity) { return new (std::nothrow) int8_t[static_cast<size_t>(capacity)](); }

void Release(StreakMarks* marks) {
    for (auto& c : marks->channel) c.reset();
    marks->valid = false;
}

}  // namespace

int32_t DetectStreakColumns(const uint8_t* pixels, int64_t stride, StreakMarks* marks, StreakSettings* s) {
    // The caller must pass a width of at least 1, a positive rowStep, and a band whose last row
    // has two more rows below it; nothing here checks the rows.
    const int32_t width = s->width;
    // 1.
    marks->capacity = std::max(StreakMarks::kMinCapacity, width);
    for (auto& c : marks->channel) c.reset(NewMarks(marks->capacity));
    std::vector<uint16_t> profiles;
    try {
        profiles.assign(static_cast<size_t>(width) * 3, 0);
    } catch (const std::bad_alloc&) {
        profiles.clear();
    }
    if (!marks->channel[0] || !marks->channel[1] || !marks->channel[2] || profiles.empty()) {
        Release(marks);
        s->noiseCount = -1;
        return ONXIP_ERR_NO_MEMORY;
    }
    const auto row = [&](int32_t y) { return pixels + y * stride; };
    // 2.-3.
    int64_t edges[3] = {}, sums[3] = {};
    for (int32_t y = s->firstRow; y <= s->lastRow; y += s->rowStep) {
        const uint8_t* r = row(y);
        const uint8_t* r2 = row(y + 2);
        for (int32_t i = 0; i < 3 * width; i += 3)
            for (int32_t c = 0; c < 3; ++c) {
                edges[c] += std::abs(r[i + c] - r2[i + c]) > s->edgeThreshold;
                sums[c] += r[i + c];
            }
    }
    const int64_t rows = (s->lastRow - s->firstRow) / s->rowStep + 1;
    const int64_t samples = static_cast<int64_t>(width) * rows;
    // Scales the allowance with the band: 2600 columns by 11 rows are 28600 samples, and a factor
    // of 100 allows 110 edges per channel.
    const int64_t limit = s->edgeLimitFactor * samples / 26000;
    int32_t average[3];
    for (int c = 0; c < 3; ++c) average[c] = static_cast<int32_t>(sums[c] / samples);
    // 4.-5.
    int32_t result = 0;
    if (edges[0] > limit || edges[1] > limit || edges[2] > limit) result |= kStreakTooManyEdges;
    const int32_t st = s->stabilityThreshold;
    // Adds 2 to the edge code, so a band failing both tests returns 3.
    if (std::abs(average[0] - average[1]) > st || std::abs(average[1] - average[2]) > st ||
        std::abs(average[2] - average[0]) > st)
        result += kStreakUnstable;
    OnxLog(kDetailLog, "RemoveStreakNoise [Edge count  ] Nslc=%d R=%d G=%d B=%d ", static_cast<int32_t>(limit),
           static_cast<int32_t>(edges[0]), static_cast<int32_t>(edges[1]), static_cast<int32_t>(edges[2]));
    OnxLog(kDetailLog,
           (result & kStreakUnstable) ? " Stability Error  [RGB AveLevel]  Slc=%d R=%d G=%d B=%d "
                                      : " Stability OK     [RGB AveLevel]  Slc=%d R=%d G=%d B=%d ",
           st, average[0], average[1], average[2]);
    // 6.
    if (result != 0) {
        // A rejected band leaves no marks behind, so the same object can be passed in again for
        // another band.
        Release(marks);
        s->noiseCount = -1;
        return result;
    }
    // 7.-8. Votes: a column brighter or darker than its neighbours in a row
    // counts for that sign; one that is both counts for nothing.
    const auto vote = [&](int32_t dist, int32_t threshold) {
        if (width <= 2 * dist) return;
        for (int32_t y = s->firstRow; y <= s->lastRow; y += s->rowStep) {
            const uint8_t* r = row(y);
            for (int32_t c = 0; c < 3; ++c) {
                int8_t* m = marks->channel[c].get();
                // Columns closer than dist to either side have no neighbour to compare with, so
                // the first and last columns never get a vote.
                for (int32_t x = dist; x <= width - 1 - dist; ++x) {
                    if (m[x] == kBothSigns) continue;
                    // Twice the column minus its two neighbours: 190 between two columns of 200
                    // gives -20, a dark vote at a threshold of 14. Each of the neighbours gets +10
                    // and no vote.
                    const int32_t v = 2 * r[3 * x + c] - r[3 * (x - dist) + c] - r[3 * (x + dist) + c];
                    if (v > threshold) m[x] = m[x] < 0 ? kBothSigns : static_cast<int8_t>(m[x] + 1);
                    else if (v < -threshold) m[x] = m[x] > 0 ? kBothSigns : static_cast<int8_t>(m[x] - 1);
                }
            }
        }
    };
    vote(1, s->nearThreshold);
    // Both distances add to the same counters, so a column can collect two votes per row, at most
    // 22 over 11 rows. That keeps real counts away from 127; a much longer band would not.
    vote(2, s->farThreshold);
    // 9.
    for (auto& channel : marks->channel) {
        int8_t* m = channel.get();
        // The marker for both signs must be tested first, since 127 would otherwise pass as a
        // strong bright vote.
        for (int32_t x = 0; x < width; ++x)
            m[x] = m[x] == kBothSigns ? 0 : m[x] >= s->voteThreshold ? 1 : m[x] <= -s->voteThreshold ? -1 : 0;
    }
    // 10. Column profiles over at most 256 band rows.
    int32_t last = s->lastRow;
    // Sums are held in 16 bits: 256 rows of 255 make 65280, which still fits, while 258 rows could
    // overflow.
    if ((last - s->firstRow) / s->rowStep > 255) last = s->firstRow + 255 * s->rowStep;
    uint16_t* prof[3] = {profiles.data(), profiles.data() + width, profiles.data() + 2 * width};
    uint16_t summed = 0;
    for (int32_t y = s->firstRow; y <= last; y += s->rowStep, ++summed) {
        const uint8_t* r = row(y);
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < 3; ++c) prof[c][x] = static_cast<uint16_t>(prof[c][x] + r[3 * x + c]);
    }
    for (auto* pc : prof)
        for (int32_t x = 0; x < width; ++x) pc[x] = static_cast<uint16_t>(pc[x] / summed);
    // 11.
    ChannelView views[3];
    for (int c = 0; c < 3; ++c) views[c] = {marks->channel[c].get(), prof[c], average[c], width};
    // Each pass finishes a channel before the next pass reads it. The merge pass tests for a mark
    // of exactly 1, so it must run before the width pass writes run lengths.
    for (const ChannelView& ch : views) EdgePatternPass(ch, s->pairingWindow);
    for (const ChannelView& ch : views)
        for (int32_t p = 0; p <= width - 2; ++p)
            if (ch.marks[p] != 0) MergeStreakMarks(ch, p, s->weight);
    for (const ChannelView& ch : views)
        for (int32_t p = 0; p <= width - 2;) {
            if (ch.marks[p] == 0) {
                ++p;
                continue;
            }
            const int32_t rstop = MeasureStreakRun(ch, p, s->weight, s->slopeLimit);
            // Continues at the first column after the run, so the lengths just written are not
            // measured again as new marks.
            p += rstop > 0 ? rstop : 1;
        }
    // 12.
    int32_t runs[3] = {};
    // A run is counted where a mark follows an empty column, so touching runs count once.
    for (int c = 0; c < 3; ++c)
        for (int32_t x = 1; x < width; ++x) runs[c] += views[c].marks[x] != 0 && views[c].marks[x - 1] == 0;
    s->noiseCount = runs[0] + runs[1] + runs[2];
    OnxLog(kDetailLog, "RemoveStreakNoise [Remove count] Total=%d R=%d G=%d B=%d ", s->noiseCount, runs[0], runs[1],
           runs[2]);
    marks->valid = true;
    return 0;
}

int32_t InterpolateStreakColumns(const StreakMarks& marks, const StreakSettings& s, uint8_t* pixels, int64_t stride) {
    // Also guards against marks from a failed detection, whose arrays have been freed.
    if (!marks.valid || s.width > marks.capacity) return 1;
    struct Run {
        int32_t x, n, c;
    };
    std::vector<Run> runs;
    for (int32_t x = 1; x <= s.width - 2; ++x)
        for (int32_t c = 0; c < 3; ++c) {
            const int8_t* m = marks.channel[c].get();
            const int32_t n = std::abs(m[x]);
            // The mark on a run's first column is its length. A run needs an unmarked column
            // before it and a column after it inside the row.
            if (n != 0 && m[x - 1] == 0 && x + n <= s.width - 1) runs.push_back({x, n, c});
        }
    // Row by row, every run of the row in column order: the same values as
    // one pass per run over all rows, in one pass over the image.
    for (int32_t y = 0; y < s.height; ++y) {
        uint8_t* r = pixels + y * stride;
        for (const Run& run : runs) {
            const int32_t left = r[3 * (run.x - 1) + run.c], right = r[3 * (run.x + run.n) + run.c];
            // Weights the two sides by distance: a run of 3 between 200 and 160 becomes 190, 180,
            // 170. Only the run's own channel is written.
            for (int32_t t = 0; t < run.n; ++t)
                r[3 * (run.x + t) + run.c] =
                    static_cast<uint8_t>(((t + 1) * right + (run.n - t) * left) / (run.n + 1));
        }
    }
    return 0;
}

int32_t RemoveStreakNoiseImage(const OnxipImageInfo* image, const OnxipPageInfo* page, int32_t* noiseCount) {
    // 1.
    const bool black = page && page->bytes61[1] == kBlackBacking;  // byte 62
    const Backing& backing = black ? kBlack : kWhite;
    StreakSettings s{};
    s.width = image ? static_cast<int32_t>(image->width) : 0;
    s.height = image ? static_cast<int32_t>(image->height) : 0;
    s.firstRow = 0, s.lastRow = 30, s.rowStep = 3;
    s.edgeThreshold = backing.edgeThreshold;
    s.edgeLimitFactor = 100;
    s.stabilityThreshold = backing.stabilityThreshold;
    s.nearThreshold = 14, s.farThreshold = 14;
    s.voteThreshold = 8;
    s.pairingWindow = 5;
    s.slopeLimit = 5;
    s.weight = 250;
    s.noiseCount = -1;
    OnxLog(kDetailLog, black ? "RemoveStreakNoise [GGColor = Black]" : "RemoveStreakNoise [GGColor = White]");
    // 2.
    if (!image || !image->data || image->format != 0 || image->bitsPerPixel != 24 || s.height < kBandRows ||
        s.width < 1)
        return 0;
    // Rows at the record's own step (a step below three bytes a pixel is
    // not one this image can have).
    const int64_t stride = std::max<int64_t>(image->bytesPerLine, int64_t{3} * s.width);
    auto* pixels = static_cast<uint8_t*>(image->data);
    // 3.
    StreakMarks marks;
    int32_t rc = DetectStreakColumns(pixels, stride, &marks, &s);
    // Memory failure is not retried, since another band needs the same arrays.
    if (rc != 0 && rc != ONXIP_ERR_NO_MEMORY) {
        // The bottom band has the same shape as the top one, and its check row is the image's
        // last. At a height of exactly 33 both bands are the same rows.
        s.firstRow = s.height - kBandRows;
        s.lastRow = s.height - 3;
        rc = DetectStreakColumns(pixels, stride, &marks, &s);
    }
    // 4.
    *noiseCount = s.noiseCount;
    if (!marks.valid) return rc;
    InterpolateStreakColumns(marks, s, pixels, stride);
    return 0;
}
