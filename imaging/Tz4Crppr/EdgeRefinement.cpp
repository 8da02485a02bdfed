/*
 * Sharpens the edge points found by the scan lines once a first set of lines is known. Pruning
 * drops points far from their lines; each remaining point then gets a short profile across its
 * edge, which is turned into differences and searched for the step that marks the edge. The index
 * found counts from the window start, so the caller adds that start to get the new coordinate.
 * lineD, edgeBackgroundLevel and bottomFallback come from the shared state, and
 * RefineTopBottomEdgePoints must set bottomFallback before the bottom search reads it.
 */
#include "imaging/Tz4Crppr/EdgeRefinement.h"

#include "imaging/Tz4Crppr/CropState.h"
#include "imaging/Tz4Crppr/WorkImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace tz4 {

namespace {

// One extremum of a step profile. Records of all channels share a list, and index counts within
// the channel's own plane.
struct StepRecord {
    int32_t value;
    int32_t index;
    bool isMax;
};

// Plain extremum test: 1 maximum, -1 minimum, 0 none (or a flat triple).
int32_t Extremum(const int32_t* v, int32_t i) {
    // Without this test every pixel of an even area would count as a maximum. A plateau of two
    // still counts: 3, 5, 5 is a maximum at its middle.
    if (v[i - 1] == v[i] && v[i] == v[i + 1]) return 0;
    if (v[i] >= v[i - 1] && v[i] >= v[i + 1]) return 1;
    if (v[i] <= v[i - 1] && v[i] <= v[i + 1]) return -1;
    return 0;
}

// Signed extremum: a maximum of non-negative values or a minimum of
// non-positive ones.
int32_t SignedExtremum(const int32_t* v, int32_t i) {
    if (v[i - 1] == v[i] && v[i] == v[i + 1]) return 0;
    // All three values must have the sign, zero included: 0, 7, 0 is a maximum, -1, 7, 0 is not.
    if (v[i] >= v[i - 1] && v[i] >= v[i + 1] && v[i - 1] >= 0 && v[i] >= 0 && v[i + 1] >= 0) return 1;
    if (v[i] <= v[i - 1] && v[i] <= v[i + 1] && v[i - 1] <= 0 && v[i] <= 0 && v[i + 1] <= 0) return -1;
    return 0;
}

// Adds the extremum at i of plane v to the records; true when a strict
// search ends there (a signed maximum above 5).
bool Collect(const int32_t* v, int32_t i, bool strict, bool earlyReturn, std::vector<StepRecord>* records) {
    const int32_t kind = strict ? SignedExtremum(v, i) : Extremum(v, i);
    if (kind == 0) return false;
    // The value that ends the search is not recorded; the caller takes i as the position.
    if (strict && earlyReturn && v[i] > 5) return true;
    records->push_back({v[i], i, kind > 0});
    return false;
}

// The index of the record with the largest magnitude: among equals the
// larger index (forward) or the later record (backward) wins.
int32_t Strongest(const std::vector<StepRecord>& records, bool largerIndexWins) {
    // Starting at -1 lets a record of value 0 win when nothing stronger exists.
    int32_t best = -1, bestMagnitude = -1, position = -1;
    for (size_t k = 0; k < records.size(); ++k) {
        const int32_t m = std::abs(records[k].value);
        // With equal steps at 10 and 14 the forward search gives 14. The backward search meets 14
        // first and 10 later, so within one channel it gives 10.
        const bool wins = m > bestMagnitude ||
                          (m == bestMagnitude && (largerIndexWins ? records[k].index > position : true));
        if (wins) {
            bestMagnitude = m;
            best = static_cast<int32_t>(k);
            position = records[k].index;
        }
    }
    return best < 0 ? -1 : position;
}

// The window start t for a window of n pixels, kept within 1 .. limit - n - 1.
int32_t ClampWindow(int32_t t, int32_t n, int32_t limit) {
    if (t <= 0) t = 1;
    // Leaves one pixel beyond the window for the 3 x 3 mean: with limit 100 and n 20, a start of
    // 85 becomes 79 and the window covers 79 to 98. This clamp comes last and can push t below 1
    // when n nearly fills the limit, so callers rule that out beforehand.
    if (t + n >= limit - 1) t = limit - n - 1;
    return t;
}

}  // namespace

void PruneEdgePoints(EdgePoints* columnPoints, const EdgeLine lines[4], EdgePoints* rowPoints) {
    EdgeLine l[4] = {lines[0], lines[1], lines[2], lines[3]};
    // The kLeft to kTop indices below hold only after ordering; it works on a copy because the
    // caller's array is const.
    OrderEdgeLines(l);
    const int32_t d = State().lineD;
    const auto near = [d](const EdgePoint& p, const EdgeLine& line) {
        // The distance is truncated before comparing, so with d 15 a point 15.9 away is kept.
        return TruncateToInt(PointLineDistance(p.x, p.row, line)) <= d;
    };
    std::erase_if(*rowPoints, [&](const EdgePoint& p) { return !near(p, l[kLeft]) && !near(p, l[kRight]); });
    std::erase_if(*columnPoints, [&](const EdgePoint& p) { return !near(p, l[kBottom]) && !near(p, l[kTop]); });
}

void ForwardDifferences(int32_t* out, const uint8_t* profile, int32_t n, bool colour) {
    for (int32_t c = 0; c < (colour ? 3 : 1); ++c) {
        const uint8_t* p = profile + static_cast<std::ptrdiff_t>(c) * n;
        int32_t* o = out + static_cast<std::ptrdiff_t>(c) * n;
        o[0] = 0;
        for (int32_t i = 1; i <= n - 2; ++i) o[i] = static_cast<int32_t>(p[i + 1]) - p[i - 1];
        o[n - 1] = 0;
    }
}

// The reversed sign makes a rise in brightness toward the inside of the document positive at right
// and bottom edges, as ForwardDifferences does at left and top ones. The middle of 10, 20, 60
// gives -50.
void BackwardDifferences(int32_t n, const uint8_t* profile, int32_t* out, bool colour) {
    for (int32_t c = 0; c < (colour ? 3 : 1); ++c) {
        const uint8_t* p = profile + static_cast<std::ptrdiff_t>(c) * n;
        int32_t* o = out + static_cast<std::ptrdiff_t>(c) * n;
        o[0] = 0;
        for (int32_t i = 1; i <= n - 2; ++i) o[i] = static_cast<int32_t>(p[i - 1]) - p[i + 1];
        o[n - 1] = 0;
    }
}

int32_t FindStepForward(int32_t n, const int32_t* steps, bool colour, int32_t* position, bool strict) {
    std::vector<StepRecord> records;
    for (int32_t c = 0; c < (colour ? 3 : 1); ++c) {
        const int32_t* v = steps + static_cast<std::ptrdiff_t>(c) * n;
        // Starts at 2 and ends at n - 3 so that the zeros written at both ends never serve as
        // neighbours and make up an extremum.
        for (int32_t i = 2; i <= n - 3; ++i) {
            // Channels are searched one after another, so a strict hit in an early channel leaves
            // the later ones unread.
            if (Collect(v, i, strict, true, &records)) {
                *position = i;
                return 1;
            }
        }
    }
    *position = Strongest(records, true);
    return 1;
}

int32_t FindStepBackward(int32_t n, const int32_t* steps, bool colour, bool side, int32_t* position, bool strict) {
    std::vector<StepRecord> records;
    for (int32_t c = 0; c < (colour ? 3 : 1); ++c) {
        const int32_t* v = steps + static_cast<std::ptrdiff_t>(c) * n;
        for (int32_t i = n - 3; i >= 2; --i) {
            // side also switches the early end: a bottom edge needs the full list of records for
            // the tests below.
            if (Collect(v, i, strict, side, &records)) {
                *position = i;
                return 1;
            }
        }
    }
    *position = Strongest(records, false);
    if (side) return 1;

    // A bottom edge: there must be a brightening below the edge-background
    // level (the bright backing beyond the page).
    const int32_t level = State().edgeBackgroundLevel;
    bool brightening = false;
    // Records run channel by channel here, each from its end upward. In a strict search a rise
    // above 5 that comes before any value under the level settles the position at once.
    for (const StepRecord& r : records) {
        // Brightening downward is negative in these differences: 100 above and 120 below give -20.
        if (r.value < level) {
            brightening = true;
            break;
        }
        if (strict && r.value > 5) {
            *position = r.index;
            return 1;
        }
    }
    if (!brightening) return 0;
    // Merges the channels into one walk from the window's end upward; the stable sort keeps the
    // channel order at equal indices.
    std::stable_sort(records.begin(), records.end(),
                     [](const StepRecord& a, const StepRecord& b) { return a.index > b.index; });
    int32_t i0 = 0;
    bool below = false;
    for (const StepRecord& r : records) {
        // First finds the brightening, then the nearest positive maximum above it: with -40 at
        // index 30 and a maximum of 12 at 24, the position is 24. isMax is needed because a
        // minimum can be positive as well.
        if (!below) {
            if (r.value < level) {
                below = true;
                i0 = r.index;
            }
        } else if (r.value > 0 && r.isMax) {
            *position = r.index;
            return 1;
        }
    }
    *position = i0 - State().bottomFallback;
    return 1;
}

bool ColumnHasStep(int32_t n, const uint8_t* profile, bool colour) {
    const uint8_t* p = colour ? profile + n : profile;
    for (int32_t i = n - 2; i >= 1; --i)
        if (std::abs(static_cast<int32_t>(p[i - 1]) - p[i + 1]) > 16) return true;
    return false;
}

int32_t RefineSideEdgePoints(const Tz4ImageInfo& work, EdgePoints* rowPoints, bool strict, const EdgeLine& left,
                             const EdgeLine& right) {
    // 6 mm, truncated: 47 pixels at 200 dpi.
    const int32_t n = static_cast<int32_t>(work.resX * 6 / 25.4);
    const bool colour = Channels(work) == 3;
    // Below 5 values the searches have no index to test, and a width too small leaves no valid
    // window start. The points then stay where they are and the call still succeeds.
    if (n < 5 || work.width - n - 1 < 1) return 0;
    std::vector<uint8_t> profile(static_cast<size_t>(n) * 3);
    std::vector<int32_t> steps(static_cast<size_t>(n) * 3);
    for (EdgePoint& p : *rowPoints) {
        int32_t position = -1;
        // The nearer line tells which side the point belongs to; at equal distance it is treated
        // as a right edge.
        if (PointLineDistance(p.x, p.row, right) > PointLineDistance(p.x, p.row, left)) {
            // With n 47 the window starts 11 pixels left of the point, which leaves about three
            // quarters of it inside the document.
            const int32_t t = ClampWindow(p.x - (n >> 2), n, work.width);
            HorizontalProfile3x3(work, p.row, t, n, profile.data());
            ForwardDifferences(steps.data(), profile.data(), n, colour);
            FindStepForward(n, steps.data(), colour, &position, strict);
            p.x = t + position;
        } else {
            // The mirror image of the left case: with n 47 it runs from 36 pixels left of the
            // point to 10 right of it.
            const int32_t t = ClampWindow((n >> 2) + p.x - n, n, work.width);
            HorizontalProfile3x3(work, p.row, t, n, profile.data());
            BackwardDifferences(n, profile.data(), steps.data(), colour);
            FindStepBackward(n, steps.data(), colour, true, &position, strict);
            p.x = t + position;
        }
    }
    return 0;
}

int32_t RefineTopBottomEdgePoints(const Tz4ImageInfo& work, EdgePoints* columnPoints, bool strict,
                                  const EdgeLine& top, const EdgeLine& bottom) {
    CropState& state = State();
    // Read by FindStepBackward through the shared state, hence set before the loop.
    state.bottomFallback = static_cast<int32_t>(work.resX * 1.5 / 25.4);
    const int32_t topLength = static_cast<int32_t>(work.resY * 4.8 / 25.4);
    const int32_t bottomLength = static_cast<int32_t>(work.resY * 6.5 / 25.4);
    const bool colour = Channels(work) == 3;
    // bottomLength is never shorter than topLength, so one height test covers both windows.
    if (topLength < 5 || work.height - bottomLength - 1 < 1) return 0;
    const size_t longest = static_cast<size_t>(std::max(topLength, bottomLength)) * 3;
    std::vector<uint8_t> profile(longest);
    std::vector<int32_t> steps(longest);
    EdgePoints kept;
    kept.reserve(columnPoints->size());
    for (EdgePoint p : *columnPoints) {
        int32_t position = -1;
        if (PointLineDistance(p.x, p.row, bottom) > PointLineDistance(p.x, p.row, top)) {
            const int32_t n = topLength;
            const int32_t t = ClampWindow(p.row - (n >> 2), n, work.height);
            VerticalProfile3x3(work, p.x, t, n, profile.data());
            ForwardDifferences(steps.data(), profile.data(), n, colour);
            FindStepForward(n, steps.data(), colour, &position, strict);
            p.row = t + position;
        } else {
            const int32_t n = bottomLength;
            const int32_t t = ClampWindow((n >> 2) + p.row - n, n, work.height);
            VerticalProfile3x3(work, p.x, t, n, profile.data());
            BackwardDifferences(n, profile.data(), steps.data(), colour);
            bool found = FindStepBackward(n, steps.data(), colour, false, &position, strict) != 0;
            // With side set the search returns 1 whatever it finds, so a strict run drops no
            // bottom point.
            if (!found && strict) found = FindStepBackward(n, steps.data(), colour, true, &position, strict) != 0;
            if (!found) continue;  // no step to the backing: not a bottom point
            p.row = t + position;
        }
        kept.push_back(p);
    }
    columnPoints->swap(kept);
    return 0;
}

bool RefXWithinTopEdge(const EdgeLine lines[4], int32_t x) {
    const uint32_t from = static_cast<uint32_t>(CrossPoint(lines[kLeft], lines[kTop]).x);
    const uint32_t to = static_cast<uint32_t>(CrossPoint(lines[kRight], lines[kTop]).x);
    // A negative x wraps to a huge value, -1 to 4294967295, and so fails the upper test against a
    // right crossing at column 0 or beyond.
    const uint32_t ux = static_cast<uint32_t>(x);
    return from <= ux && ux <= to;
}

}  // namespace tz4
