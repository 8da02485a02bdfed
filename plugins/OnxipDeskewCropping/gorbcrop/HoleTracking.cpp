/*
 * Walks a scan line outward from the line the caller has already searched, one pixel per step, and
 * on each line samples the profile, takes its gradient, finds runs and measures holes. The walk
 * stops at the first line that leaves the image, has no run or has no measured hole, so the
 * collected sightings come from consecutive lines. They are then merged with the caller's holes,
 * optionally checked against a punch pattern, and handed back through the in-out arguments.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/HoleTracking.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/EdgePoints.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/HoleMeasurement.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/HoleRuns.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/PunchPattern.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"

#include <cmath>

namespace gorbcrop {

namespace {

// Whether the scan line's crossings with its neighbouring sides lie outside
// the image on the side's own side.
bool LeftTheImage(int32_t role, const Point ends[2], const WorkImage& image) {
    // Y is minus the row: with a height of 100 the last row, 99, has y -99 and is still inside,
    // while -100 is out.
    switch (role) {
    case kSideLeft: return ends[0].x < 0 || ends[1].x < 0;
    case kSideRight: return ends[0].x >= image.width || ends[1].x >= image.width;
    case kSideTop: return ends[0].y > 0 || ends[1].y > 0;
    default: return ends[0].y <= -image.height || ends[1].y <= -image.height;
    }
}

}  // namespace

int32_t TrackHolesToEdge(const WorkImage& image, const LineRecord sides[4], int32_t side, int32_t patternCheck,
                         int32_t* offset, HoleList* holes, HoleScanParams params) {
    const LineRecord& edge = sides[side];
    const double theta = edge.vertical || edge.slope == 0 ? 0 : std::fabs(std::atan(edge.slope));
    const int32_t mode = side == kSideLeft || side == kSideRight ? 0 : 1;
    const bool colour = params.colour != 0;
    std::vector<HoleList> seen;
    HoleRunList runs;
    int32_t cur = *offset;
    // Each step moves a pixel out; the image's extent bounds the walk.
    for (int32_t steps = 0; steps <= image.width + image.height; ++steps) {
        // Stepping comes before scanning, so the caller's own line is not searched again: an
        // offset of 12 makes 11 the first line.
        --cur;
        const LineRecord scan = ScanLineInside(edge, side, cur, theta);
        int32_t first, last;
        Point ends[2];
        ScanLineRange(sides, side, scan, &first, &last, ends);
        if (LeftTheImage(side, ends, image)) break;
        SampleAlongLine(image, scan, &first, &last, params.profile);
        ComputeGradient(params.gradient, params.profile, params.length, colour);
        params.first = first;
        params.last = last;
        params.line = scan;
        runs.clear();
        FindHoleRuns(&runs, params);
        if (runs.empty()) break;
        HoleList found;
        MeasureHoles(image, mode, patternCheck, runs, params, &found);
        if (found.empty()) break;
        seen.push_back(std::move(found));
    }
    if (seen.empty()) return 0;

    // The first sighting of each hole stands for it; later lines add only
    // holes not seen before.
    HoleList merged;
    // The caller's holes go in first, so their records win over later sightings of the same hole.
    for (const HoleRecord& h : *holes)
        if (IsNewHoleCentre(merged, h)) merged.push_back(h);
    for (const HoleList& list : seen)
        for (const HoleRecord& h : list)
            if (IsNewHoleCentre(merged, h)) merged.push_back(h);
    if (patternCheck == 1 && ReadForcedHoleRemove() == 0)
        CheckPunchPattern(&merged, 0, side & 1, Engine().pixelsPerMm);
    *offset = cur;
    *holes = std::move(merged);
    // Offset and holes are already replaced here, even when the merged list is empty and the
    // result is 0.
    return holes->empty() ? 0 : 1;
}

}  // namespace gorbcrop
