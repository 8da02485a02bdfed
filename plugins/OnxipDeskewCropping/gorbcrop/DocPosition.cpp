/*
 * Turns a work image into document side lines and a skew angle. Row and column scans collect edge
 * points, a line transform groups them into at most four lines, and missing sides are completed
 * from the lines found. Both public searches run the same sequence and differ in the line
 * grouping, the copy of the points and the place for the timings. The scans also leave
 * missing-side flags in the shared engine state.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/DocPosition.h"

#include "pipeline/include/OnxLog.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EdgePoints.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/HoughLines.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/SideCompletion.h"

#include <cmath>

namespace gorbcrop {

namespace {

constexpr uint32_t kLogImageLevel = 0x800000;

// A lone line is completed only when it lies within 1 degree of an axis.
bool NearAxis(const LineRecord& line) {
    if (line.vertical || line.slope == 0) return true;
    // A slope of 0.01 is 0.57 degrees and passes, while 0.02 is 1.15 degrees and fails; steep
    // lines are measured against 90 degrees in the same way.
    const double a = std::fabs(std::atan(line.slope));
    return a < kGorbPi / 180 || std::fabs(kGorbPi / 2 - a) < kGorbPi / 180;
}

int32_t FindDocument(LineRecord lines[4], const WorkImage& work, uint32_t* profile, int32_t* gradient,
                     int32_t diagonal, double* angle, int32_t* count, bool strict, PointList* copy,
                     _PRFMDATA* timing) {
    EngineState& e = Engine();
    *count = 0;
    uint32_t t0 = Ticks();
    PointList rowPoints, columnPoints;
    // The flags outlive a search in the engine state, so those of the previous image must be
    // cleared before the scans report theirs.
    for (bool& flag : e.sideMissing) flag = false;
    ScanRowsForEdges(work, profile, gradient, &rowPoints, &e.sideMissing[kMissingLeft],
                     &e.sideMissing[kMissingRight]);
    ScanColumnsForEdges(work, profile, gradient, &columnPoints, &e.sideMissing[kMissingTop],
                        &e.sideMissing[kMissingBottom]);
    if (timing) timing->dwGetEdges = TicksSince(t0);
    // One empty list is acceptable; the search gives up only when neither direction produced a
    // point.
    if (rowPoints.empty() && columnPoints.empty()) return kGorbNoOutline;
    if (copy) {
        // Appended to what the caller's list already holds, and before the line search, so the
        // points are available even when that search fails.
        copy->insert(copy->end(), rowPoints.begin(), rowPoints.end());
        copy->insert(copy->end(), columnPoints.begin(), columnPoints.end());
    }

    t0 = Ticks();
    int32_t n = strict ? HoughLinesStrict(diagonal, rowPoints, columnPoints, lines)
                       : HoughLines(diagonal, rowPoints, columnPoints, lines);
    if (timing) timing->dwGetSLs = TicksSince(t0);
    *count = n;
    if (n == 0) return kGorbNoOutline;

    t0 = Ticks();
    bool completed = true;
    // A single line gains its second side here and then counts as two. Sides added by
    // CompleteMissingSides below are not counted, so a successful search can report 2 or 3.
    if (n == 1) {
        completed = NearAxis(lines[0]) && CompleteFromOneSide(profile, work, lines, gradient, diagonal);
        if (completed) *count = n = 2;
    }
    if (completed && n < 4) completed = CompleteMissingSides(lines, n, work, profile, gradient, diagonal);
    if (timing) timing->dwSetVrtlSLs = TicksSince(t0);
    // The count may already be nonzero on this path; callers must go by the return code.
    if (!completed) return kGorbNoOutline;
    *angle = SkewFromLine(lines[0]);
    return kGorbOk;
}

}  // namespace

// Folds the line's angle into the range around the nearest axis, so that perpendicular sides
// agree: lines at 10 and at -80 degrees both give -10. A vertical line gives 0.
double SkewFromLine(const LineRecord& line) {
    const double a = line.vertical ? 0 : std::atan(line.slope);
    if (a > kGorbPi / 4) return kGorbPi / 2 - a;
    if (a > -kGorbPi / 4) return -a;
    return -kGorbPi / 2 - a;
}

int32_t GetDocPos(LineRecord lines[4], const WorkImage& work, uint32_t* profile, int32_t* gradient,
                  int32_t diagonal, double* angle, int32_t* count) {
    OnxLogImageRaw(kLogImageLevel, static_cast<uint32_t>(work.height), static_cast<uint32_t>(work.width),
                   static_cast<uint32_t>(work.stride), static_cast<uint32_t>(work.bitsPerPixel),
                   static_cast<uint32_t>(work.xResolution), work.data, "GetDocPos");
    return FindDocument(lines, work, profile, gradient, diagonal, angle, count, false, nullptr, &Engine().perf);
}

int32_t GetDocPosForCheck(PointList* points, const WorkImage& work, uint32_t* profile, int32_t* gradient,
                          int32_t diagonal, LineRecord lines[4], double* angle, int32_t* count, _PRFMDATA* timing) {
    return FindDocument(lines, work, profile, gradient, diagonal, angle, count, true, points, timing);
}

}  // namespace gorbcrop
