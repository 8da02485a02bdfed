/*
 * Finds stretches of a scan line that look like punch holes: a strong edge, one flat stretch at
 * the backing's level, and a strong edge of the opposite kind. FindHoleRuns picks the grey or
 * colour scanner and the opening kind, the scanner pairs the edges and checks the length, and
 * SmoothRun and HasOnePlateau then judge the inside. Profiles are interleaved by channel while
 * gradients hold one plane after another. The smoothed buffers are scratch, overwritten for each
 * run examined.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/HoleRuns.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/EdgePoints.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"

#include <cstdlib>

namespace gorbcrop {

namespace {

constexpr int32_t kHoleRunsStrongEdge = 8192;
constexpr int32_t kFlat = 1280;
// These are grey levels 64 and 192 times 256, and both limits themselves count as plateau.
constexpr uint32_t kDarkPlateau = 16384;
constexpr uint32_t kLightPlateau = 49152;

// The kind of a strong extremum at i: +1 maximum, -1 minimum, 0 none.
int32_t StrongExtremum(const int32_t* g, int32_t n, int32_t i) {
    if (std::abs(g[i]) <= kHoleRunsStrongEdge) return 0;
    bool isMax = false;
    if (!IsGradientPeak(i, g, n, &isMax)) return 0;
    return isMax ? 1 : -1;
}

bool PlateauLevel(uint32_t v, bool light) { return light ? v >= kLightPlateau : v <= kDarkPlateau; }

// 5-point smoothing of the profile channels over [c, j) into the smoothed
// buffer, then the gradient of the whole smoothed buffer.
void SmoothRun(const HoleScanParams& p, int32_t c, int32_t j) {
    const int32_t planes = p.colour ? 3 : 1;
    const auto at = [&](int32_t i, int32_t ch) {
        // Indexes are clamped to the line and not to the run, so smoothing near c also reads
        // samples before it. At i = 1 the first sample of the line counts twice.
        const int32_t k = i < 0 ? 0 : i >= p.length ? p.length - 1 : i;
        return p.profile[static_cast<size_t>(k) * planes + ch];
    };
    for (int32_t i = c; i < j; ++i)
        for (int32_t ch = 0; ch < planes; ++ch)
            p.smoothed[static_cast<size_t>(i) * planes + ch] =
                (at(i - 2, ch) + at(i - 1, ch) + at(i, ch) + at(i + 1, ch) + at(i + 2, ch)) / 5;
    ComputeGradient(p.smoothedGradient, p.smoothed, p.length, p.colour != 0);
}

// The run rises out of its opening edge into exactly one flat stretch of the
// plateau level and leaves it into its closing edge.
bool HasOnePlateau(const HoleScanParams& p, int32_t c, int32_t j, bool light) {
    const int32_t planes = p.colour ? 3 : 1;
    const auto flatAt = [&](int32_t k) {
        for (int32_t ch = 0; ch < planes; ++ch)
            if (std::abs(p.smoothedGradient[static_cast<size_t>(ch) * p.length + k]) > kFlat) return false;
        return true;
    };
    bool flat = flatAt(c + 1);
    int32_t enter = 0, leave = 0, start = 0, end = 0;
    for (int32_t k = c + 2; k < j - 1; ++k) {
        const bool here = flatAt(k);
        if (!flat && here) {
            if (enter == 0) start = k;
            flat = true;
            ++enter;
        } else if (flat && !here) {
            if (leave == 0) end = k;
            ++leave;
            flat = false;
        }
    }
    // A run that is already flat at c + 1 is rejected too: leaving at 5 and entering at 9 gives
    // one of each, but start 9 is not before end 5.
    if (enter != 1 || leave != 1 || start >= end) return false;
    // The level is checked on the unsmoothed profile, so one sample off the level in one channel
    // rejects the run.
    for (int32_t i = start; i < end; ++i)
        for (int32_t ch = 0; ch < planes; ++ch)
            if (!PlateauLevel(p.profile[static_cast<size_t>(i) * planes + ch], light)) return false;
    return true;
}

bool LengthFits(const HoleScanParams& p, int32_t c, int32_t j) {
    // The scaled length is truncated before the comparison: 10 samples at a scale of 1.25 count as
    // 12.
    const auto len = static_cast<int32_t>((j - c) * p.scale);
    return len >= p.minLength && len <= p.maxLength;
}

// Grey runs: opening kind -1 (minimum) on a dark backing, +1 on a light one.
void FindGreyRuns(HoleRunList* runs, const HoleScanParams& p, int32_t openKind, bool light) {
    const int32_t* g = p.gradient;
    for (int32_t c = p.first + 1; c < p.last;) {
        if (StrongExtremum(g, p.length, c) != openKind) {
            ++c;
            continue;
        }
        int32_t j = c + 1;
        while (j < p.last && StrongExtremum(g, p.length, j) == 0) ++j;
        // No strong extremum remains before last, so no later run can open either.
        if (j >= p.last) return;
        if (StrongExtremum(g, p.length, j) == openKind || !LengthFits(p, c, j)) {
            // The edge at j is looked at again as a possible opening. With minima at 40 and 52 and
            // a maximum at 90 on a dark backing, 40 is dropped and 52 to 90 is tried.
            c = j;
            continue;
        }
        SmoothRun(p, c, j);
        if (HasOnePlateau(p, c, j, light)) runs->push_back({c, j});
        c = j;
    }
}

// The order in which the channels are tested for the closing edge after
// the opening channel.
constexpr int32_t kCloseOrder[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}};

void FindColourRuns(HoleRunList* runs, const HoleScanParams& p, int32_t openKind) {
    const auto plane = [&](int32_t ch) { return p.gradient + static_cast<size_t>(ch) * p.length; };
    for (int32_t c = p.first + 1; c < p.last;) {
        int32_t open = -1;
        for (int32_t ch = 0; ch < 3 && open < 0; ++ch)
            if (StrongExtremum(plane(ch), p.length, c) == openKind) open = ch;
        if (open < 0) {
            ++c;
            continue;
        }
        int32_t j = c + 1, closeKind = 0;
        for (; j < p.last; ++j) {
            // Directly after the opening, only the opening channel can close the run, so a
            // neighbouring peak of the same edge in another channel does not end it. From c + 2 on
            // all three are tested, and the first one with a strong extremum decides the kind.
            const int32_t tested = j >= c + 2 ? 3 : 1;
            for (int32_t t = 0; t < tested && closeKind == 0; ++t)
                closeKind = StrongExtremum(plane(kCloseOrder[open][t]), p.length, j);
            if (closeKind != 0) break;
        }
        if (j >= p.last) return;
        if (closeKind == openKind || !LengthFits(p, c, j)) {
            c = j;
            continue;
        }
        if (IsColourPlateauRun(c, p, j)) runs->push_back({c, j});
        c = j;
    }
}

}  // namespace

int32_t IsColourPlateauRun(int32_t open, const HoleScanParams& params, int32_t close) {
    // HasOnePlateau needs at least one sample between its margins: open 10 with close 13 is
    // refused, close 14 is accepted for testing.
    if (open + 2 >= close - 1) return 0;
    SmoothRun(params, open, close);
    // The plateau level comes from the engine state and not from the opening kind, so a direct
    // caller of the colour scanners must choose the one that matches whiteIsZero, as FindHoleRuns
    // does.
    return HasOnePlateau(params, open, close, Engine().whiteIsZero) ? 1 : 0;
}

void FindDarkRunsGrey(HoleRunList* runs, HoleScanParams params) { FindGreyRuns(runs, params, -1, false); }

void FindLightRunsGrey(HoleRunList* runs, HoleScanParams params) { FindGreyRuns(runs, params, 1, true); }

void FindDarkRunsColour(HoleRunList* runs, HoleScanParams params) { FindColourRuns(runs, params, -1); }

void FindLightRunsColour(HoleRunList* runs, HoleScanParams params) { FindColourRuns(runs, params, 1); }

void FindHoleRuns(HoleRunList* runs, const HoleScanParams& params) {
    // A negative bound means there is no range to scan. Found runs are appended; the list is not
    // emptied here.
    if (params.first < 0 || params.last < 0) return;
    const bool light = Engine().whiteIsZero;
    if (params.colour)
        light ? FindLightRunsColour(runs, params) : FindDarkRunsColour(runs, params);
    else
        light ? FindLightRunsGrey(runs, params) : FindDarkRunsGrey(runs, params);
}

}  // namespace gorbcrop
