/*
 * Finds punch holes by moving a scan line from inside the page towards each of the four sides.
 * DetectPHs sorts the lines into side roles, and for each position ScanLineInside shifts the side,
 * ScanLineRange limits it to the page, and the sampled profile and gradient go to the run finder
 * and the measurement. Holes that can be followed to the edge are collected by side and merged
 * through IsNewHoleCentre. The profile and gradient belong to the caller and are overwritten at
 * each scan line, and Engine().pixelsPerMm must match the work image.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/PunchHoleDetection.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/Conversions.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EdgePoints.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/HoleMeasurement.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/HoleRuns.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/HoleTracking.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/ScanBuffers.h"

#include <cmath>

namespace gorbcrop {

namespace {

// Counted in work-image pixels, so the distance on paper depends on the resolution: about 3 mm at
// 200 dpi.
constexpr int32_t kSameHole = 24;

// The two work buffers of the run finders, freed when they go.
struct SmoothBuffers {
    uint32_t* smoothed = nullptr;
    int32_t* gradient = nullptr;
    SmoothBuffers() = default;
    SmoothBuffers(const SmoothBuffers&) = delete;
    SmoothBuffers& operator=(const SmoothBuffers&) = delete;
    ~SmoothBuffers() { FreeScanBuffers(&smoothed, &gradient); }
};

}  // namespace

bool IsNewHoleCentre(const HoleList& list, const HoleRecord& record) {
    for (const HoleRecord& r : list) {
        const int64_t dx = static_cast<int64_t>(record.centreX) - r.centreX;
        const int64_t dy = static_cast<int64_t>(record.centreY) - r.centreY;
        // Offsets of 15 and 19 give 24.2, rounded to 24, and count as the same hole; 15 and 20
        // give 25 and count as a new one.
        if (TruncToInt(std::sqrt(static_cast<double>(dx * dx + dy * dy)) + 0.5) <= kSameHole) return false;
    }
    return true;
}

LineRecord ScanLineInside(const LineRecord& side, int32_t role, int32_t m, double theta) {
    LineRecord s = side;
    // Turns the distance m at right angles to the side into a shift of the intercept, m /
    // cos(theta): 10 pixels at 45 degrees become 14.1.
    const double d = m / std::sin(1.570796327 - theta);
    // The slope is truncated first, so it has to be 1 or more to count as rising. Moving a rising
    // line to the right lowers its intercept, moving a falling one raises it.
    const bool rising = TruncToInt(side.slope) > 0;
    switch (role) {
    case kSideLeft:
        if (side.vertical)
            s.x += m;
        else
            s.intercept += rising ? -d : d;
        break;
    case kSideRight:
        if (side.vertical)
            s.x -= m;
        else
            s.intercept += rising ? d : -d;
        break;
    // With y = -row, inward is up and adds for the bottom side, and subtracts for the top side.
    case kSideBottom: s.intercept += side.slope == 0 ? m : d; break;
    default: s.intercept -= side.slope == 0 ? m : d; break;
    }
    return s;
}

void ScanLineRange(const LineRecord sides[4], int32_t role, const LineRecord& scanLine, int32_t* first,
                   int32_t* last, Point ends[2]) {
    Point a, b;
    if (role == kSideLeft || role == kSideRight) {
        Intersect(&a, scanLine, sides[kSideTop]);
        Intersect(&b, scanLine, sides[kSideBottom]);
        *first = -a.y;
        *last = -b.y;
    } else {
        Intersect(&a, scanLine, sides[kSideLeft]);
        Intersect(&b, scanLine, sides[kSideRight]);
        *first = a.x;
        *last = b.x;
    }
    if (ends) {
        ends[0] = a;
        ends[1] = b;
    }
}

int32_t DetectPHs(const LineRecord lines[4], uint32_t* profile, const WorkImage& image, int32_t* gradient, int32_t n,
                  int32_t patternCheck, HoleList* out) {
    LineRecord aligned[4] = {lines[0], lines[1], lines[2], lines[3]};
    AlignRectangle(aligned);
    int32_t index[4];
    MatchLines(lines, aligned, index);
    LineRecord sides[4];
    // The aligned copies only serve to tell which line has which role; the scan uses the lines as
    // found, with their real slopes.
    for (int32_t k = 0; k < 4; ++k) sides[k] = lines[index[k]];

    const bool colour = image.bitsPerPixel == 24;
    SmoothBuffers buffers;
    if (!AllocScanBuffers(n, colour, &buffers.smoothed, &buffers.gradient)) return kGorbNoMemory;

    const double pxmm = Engine().pixelsPerMm;
    const int32_t dpi = image.xResolution;
    HoleScanParams params{};
    params.colour = colour ? 1 : 0;
    params.profile = profile;
    params.gradient = gradient;
    params.length = n;
    // Hole lengths from 2.5 to 10.5 mm are accepted, which is 20 to 83 pixels at 200 dpi.
    params.minLength = TruncToInt(dpi * 2.5 / 25.4 + 0.5);
    params.maxLength = TruncToInt(dpi * 10.5 / 25.4 + 0.5);
    params.smoothed = buffers.smoothed;
    params.smoothedGradient = buffers.gradient;
    int32_t step = TruncToInt(pxmm * 0.5 + 0.5);
    // A step of 0 at low resolution would keep the scan loop below from ending.
    if (step == 0) step = 1;

    HoleList sideHoles[4];
    HoleRunList runs;
    HoleList lineHoles;
    double theta = 0;
    for (int32_t k = 0; k < 4; ++k) {
        const LineRecord& side = sides[k];
        const bool axis = side.vertical || side.slope == 0;
        if (!axis) theta = std::fabs(std::atan(side.slope));
        // One sample step is a column on a flat side and a row on a steep one, so the length along
        // a sloped side is longer than 1: about 1.41 at 45 degrees.
        params.scale = axis ? 1.0 : std::fabs(side.slope) < 1 ? 1 / std::cos(theta) : 1 / std::sin(theta);
        const bool leftOrRight = k == kSideLeft || k == kSideRight;
        // Both start about 20 mm inside; at 200 dpi the step is 4, so left and right begin at 157
        // and bottom and top at 160.
        int32_t m = leftOrRight ? TruncToInt(pxmm * 20 + 0.5) : 40 * step;
        while (m > 0) {
            const LineRecord scan = ScanLineInside(side, k, m, theta);
            int32_t first, last;
            ScanLineRange(sides, k, scan, &first, &last);
            SampleAlongLine(image, scan, &first, &last, profile);
            ComputeGradient(gradient, profile, n, colour);
            params.first = first;
            params.last = last;
            params.line = scan;
            runs.clear();
            FindHoleRuns(&runs, params);
            lineHoles.clear();
            if (!runs.empty()) MeasureHoles(image, leftOrRight ? 0 : 1, patternCheck, runs, params, &lineHoles);
            // The tracking receives m by address and can move the scan position itself; the step
            // below is then taken from the value it leaves.
            if (lineHoles.size() >= (patternCheck == 1 ? 2u : 1u) &&
                TrackHolesToEdge(image, sides, k, patternCheck, &m, &lineHoles, params) != 0)
                sideHoles[k].insert(sideHoles[k].end(), lineHoles.begin(), lineHoles.end());
            m -= step;
        }
    }

    out->clear();
    for (const HoleList& list : sideHoles)
        for (const HoleRecord& h : list)
            if (IsNewHoleCentre(*out, h)) out->push_back(h);
    return kGorbOk;
}

}  // namespace gorbcrop
