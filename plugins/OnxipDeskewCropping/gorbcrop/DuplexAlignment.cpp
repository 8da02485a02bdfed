/*
 * Reconciles the document outlines found on the front and back of one sheet. Each outline is
 * mirrored into the other image's view, the offset between the two views is measured when both
 * have four sides, and the mirrored outlines are then shifted by it. Sides that lie farther out in
 * the other view replace a document's own, or a complete outline is copied to a side that has
 * none. The offset is kept in the engine state in tenths of a millimetre and serves as the
 * starting value for the next sheet. Line coordinates have y pointing up, so image rows are
 * negative y.
 */
#include "plugins/OnxipDeskewCropping/gorbcrop/DuplexAlignment.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Settings.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace gorbcrop {

namespace {

// The line through two points (line coordinates).
LineRecord LineThrough(const Point& p, const Point& q) {
    if (p.x == q.x) return VerticalLine(p.x);
    const double slope = static_cast<double>(q.y - p.y) / static_cast<double>(q.x - p.x);
    return SlopedLine(slope, p.y - slope * p.x);
}

// Moves two points of each side and draws the line again through them. The result is built in a
// local array, so out may be the same array as sides.
void ReflectSides(const LineRecord sides[4], int32_t height, int32_t width, int32_t gapX, int32_t gapY,
                  LineRecord out[4]) {
    LineRecord result[4];
    for (int i = 0; i < 4; ++i) {
        const LineRecord& side = sides[i];
        if (side.vertical) {
            // A vertical side moves in x alone: with width 1000 and gapX 4, x = 100 becomes 896.
            result[i] = VerticalLine(width - side.x - gapX);
            continue;
        }
        Point p, q;
        // Flat lines are cut with the image's left and right borders, steep ones with its top and
        // bottom, so the two points lie well apart and a near-parallel intersection is avoided.
        if (std::fabs(side.slope) < 1.0) {
            Intersect(&p, side, VerticalLine(0));
            Intersect(&q, side, VerticalLine(width));
        } else {
            Intersect(&p, SlopedLine(0, 0), side);
            Intersect(&q, SlopedLine(0, -height), side);
        }
        p = {width - p.x - gapX, p.y + gapY};
        q = {width - q.x - gapX, q.y + gapY};
        result[i] = LineThrough(p, q);
    }
    std::copy(result, result + 4, out);
}

// Corners top-left, bottom-left, bottom-right, top-right of four sides
// given by role index.
void RoleCorners(const LineRecord sides[4], const int32_t role[4], Point corners[4]) {
    Intersect(&corners[0], sides[role[kSideTop]], sides[role[kSideLeft]]);
    Intersect(&corners[1], sides[role[kSideBottom]], sides[role[kSideLeft]]);
    Intersect(&corners[2], sides[role[kSideBottom]], sides[role[kSideRight]]);
    Intersect(&corners[3], sides[role[kSideTop]], sides[role[kSideRight]]);
}

// Tenths of a millimetre in pixels, truncated, and back, rounded half away
// from zero.
int32_t GapPixels(int32_t tenths, int32_t dpi) { return static_cast<int32_t>(dpi * (tenths / 10.0) / 25.4); }
// Going to pixels truncates and coming back rounds: 12 tenths at 300 dpi become 14 pixels, and
// these become 12 tenths again. A resolution of zero or less gives 0 instead of a division by
// zero.
int32_t GapTenths(int32_t pixels, int32_t dpi) {
    return dpi > 0 ? static_cast<int32_t>(std::lround(pixels * 254.0 / dpi)) : 0;
}
// Rounds to the nearest pixel: 20 tenths at 300 dpi are 23.6 and give 24.
int32_t SlicePixels(int32_t tenths, int32_t dpi) { return static_cast<int32_t>(dpi * tenths / 254.0 + 0.5); }

void ReplaceFlagged(LineRecord sides[4], const LineRecord other[4], const int32_t flags[4]) {
    for (int i = 0; i < 4; ++i)
        if (flags[i]) sides[i] = other[i];
}

}  // namespace

void MirrorSides(const LineRecord sides[4], int32_t height, int32_t width, LineRecord out[4]) {
    ReflectSides(sides, height, width, 0, 0, out);
}

void MirrorAndShiftSides(const LineRecord sides[4], int32_t height, int32_t width, int32_t gapX, int32_t gapY,
                         LineRecord out[4]) {
    ReflectSides(sides, height, width, gapX, gapY, out);
}

// Compares corners by role, not by array index, because mirroring has put the left line on the
// right. The aligned copies serve only to find the roles; the corners come from the lines as
// given.
int32_t MeasureGap(int32_t* gapX, int32_t* gapY, const LineRecord a[4], const LineRecord b[4], int32_t sliceX,
                   int32_t sliceY) {
    LineRecord alignedA[4], alignedB[4];
    std::copy(a, a + 4, alignedA);
    std::copy(b, b + 4, alignedB);
    AlignRectangle(alignedA);
    AlignRectangle(alignedB);
    int32_t roleA[4], roleB[4];
    MatchLines(a, alignedA, roleA);
    MatchLines(b, alignedB, roleB);
    Point ca[4], cb[4];
    RoleCorners(a, roleA, ca);
    RoleCorners(b, roleB, cb);
    // Four corner differences are summed and divided by a shift, which rounds down: a sum of 5
    // gives 1 and -5 gives -2.
    int64_t sumX = 0, sumY = 0;
    for (int i = 0; i < 4; ++i) {
        // One corner outside the slices rejects the whole pair; the outputs are written after the
        // loop, so the stored gap survives.
        if (std::abs(cb[i].x - ca[i].x) > sliceX || std::abs(cb[i].y - ca[i].y) > sliceY) return 0;
        sumX += cb[i].x - ca[i].x;
        sumY += cb[i].y - ca[i].y;
    }
    *gapX = static_cast<int32_t>(sumX >> 2);
    *gapY = static_cast<int32_t>(sumY >> 2);
    return 1;
}

bool PointInsideSides(const LineRecord sides[4], int32_t x, int32_t y) {
    // Upright outlines are tested as a pixel rectangle: the left column and top row belong to it,
    // the right column and bottom row do not.
    if (sides[0].vertical || sides[0].slope == 0) {
        Point topLeft, bottomRight;
        Intersect(&topLeft, sides[kSideTop], sides[kSideLeft]);
        Intersect(&bottomRight, sides[kSideBottom], sides[kSideRight]);
        const int32_t row = -y;
        return x >= topLeft.x && x < bottomRight.x && row >= -topLeft.y && row < -bottomRight.y;
    }
    const auto between = [](double v, double p, double q) { return v >= std::min(p, q) && v <= std::max(p, q); };
    // For a skewed outline, u is the intercept of the line through the point parallel to side 0
    // and must lie between those of sides 0 and 2; v does the same for sides 1 and 3. With slope
    // 0.1, the point (100, -50) gives u = -60. Opposite sides are taken as parallel, and the
    // borders count as inside.
    const double u = y - x * sides[0].slope;
    const double v = y - x * sides[3].slope;
    return between(u, sides[0].intercept, sides[2].intercept) && between(v, sides[1].intercept, sides[3].intercept);
}

int32_t MergeSides(int32_t flags[4], const LineRecord a[4], const LineRecord b[4], double limit) {
    const double angleLimit = Engine().slices.bigThGap / 10.0;
    bool stopped = false;
    for (int i = 0; i < 4 && !stopped; ++i) {
        double da, ta, db, tb;
        LineNormalForm(a[i], &da, &ta);
        LineNormalForm(b[i], &db, &tb);
        // A side whose direction differs too much ends the comparison by role; the flags set so
        // far are then overwritten by the corner test below.
        if (std::fabs(ta - tb) > angleLimit) {
            stopped = true;
            break;
        }
        if (std::fabs(da - db) <= limit) {
            flags[i] = 0;
        } else {
            // The normal distance grows towards the right and bottom, so farther out means larger
            // there and smaller for left and top. With limit 10, a left side at 100 is replaced by
            // one at 85 but kept against one at 115.
            const bool outward = (i == kSideBottom || i == kSideRight) ? da < db : db < da;
            flags[i] = outward ? 1 : 0;
        }
    }
    if (!stopped) return 1;
    Point corners[4];
    Intersect(&corners[0], a[kSideTop], a[kSideLeft]);
    Intersect(&corners[1], a[kSideLeft], a[kSideBottom]);
    Intersect(&corners[2], a[kSideBottom], a[kSideRight]);
    Intersect(&corners[3], a[kSideRight], a[kSideTop]);
    // Fallback when the directions disagree: if all of a's corners lie within b, the whole of b is
    // taken and counts as agreement. Otherwise nothing is replaced.
    bool inside = true;
    for (const Point& c : corners) inside = inside && PointInsideSides(b, c.x, c.y);
    std::fill(flags, flags + 4, inside ? 1 : 0);
    return inside ? 1 : 0;
}

int32_t AlignDuplexSides(const WorkImage& front, SideDocument* frontDoc, const WorkImage& back,
                         SideDocument* backDoc) {
    EngineState& e = Engine();
    LineRecord mirroredFront[4], mirroredBack[4];
    MirrorSides(frontDoc->lines, front.height, front.width, mirroredFront);
    MirrorSides(backDoc->lines, back.height, back.width, mirroredBack);

    // The stored gaps are the defaults; a measurement below overwrites them only when the corners
    // agree.
    int32_t gapXAB = GapPixels(e.gaps.xAB, front.xResolution);
    int32_t gapYAB = GapPixels(e.gaps.yAB, front.xResolution);
    int32_t gapXBA = GapPixels(e.gaps.xBA, back.xResolution);
    int32_t gapYBA = GapPixels(e.gaps.yBA, back.xResolution);
    // Outlines with four sides are needed for a measurement, and the back-to-front gap is measured
    // only after the front-to-back one succeeded.
    if (frontDoc->count == 4 && backDoc->count == 4) {
        const int32_t sliceX = SlicePixels(e.slices.gapSliceX, front.xResolution);
        const int32_t sliceY = SlicePixels(e.slices.gapSliceY, front.yResolution);
        if (MeasureGap(&gapXAB, &gapYAB, frontDoc->lines, mirroredBack, sliceX, sliceY))
            MeasureGap(&gapXBA, &gapYBA, backDoc->lines, mirroredFront, sliceX, sliceY);
    }
    e.gaps.xAB = GapTenths(gapXAB, front.xResolution);
    e.gaps.yAB = GapTenths(gapYAB, front.yResolution);
    e.gaps.xBA = GapTenths(gapXBA, back.xResolution);
    e.gaps.yBA = GapTenths(gapYBA, front.yResolution);

    LineRecord shiftedFront[4], shiftedBack[4];
    MirrorAndShiftSides(frontDoc->lines, front.height, front.width, gapXAB, gapYAB, shiftedFront);
    MirrorAndShiftSides(backDoc->lines, back.height, back.width, gapXBA, gapYBA, shiftedBack);
    // Mirrored, the left side lies on the right: exchanged, the roles match.
    std::swap(shiftedFront[kSideLeft], shiftedFront[kSideRight]);
    std::swap(shiftedBack[kSideLeft], shiftedBack[kSideRight]);

    if (frontDoc->count > 0 && backDoc->count > 0) {
        const double limit = SlicePixels(e.slices.bigRhGap, front.xResolution);
        int32_t flags[4] = {};
        const int32_t frontMerged = MergeSides(flags, frontDoc->lines, shiftedBack, limit);
        ReplaceFlagged(frontDoc->lines, shiftedBack, flags);
        // shiftedFront was built before the front's lines were replaced, so the back is compared
        // with the front as it was found, not with sides borrowed from the back. MergeSides sets
        // all four flags again, so the array can be reused.
        const int32_t backMerged = MergeSides(flags, backDoc->lines, shiftedFront, limit);
        ReplaceFlagged(backDoc->lines, shiftedFront, flags);
        return frontMerged && backMerged ? 1 : 0;
    }
    // An outline is handed over only when it is complete; in the remaining cases the documents
    // stay as they are and the result is still 1.
    if (frontDoc->count == 4 && backDoc->count == 0) {
        std::copy(shiftedFront, shiftedFront + 4, backDoc->lines);
        backDoc->count = 4;
    } else if (frontDoc->count == 0 && backDoc->count == 4) {
        std::copy(shiftedBack, shiftedBack + 4, frontDoc->lines);
        frontDoc->count = 4;
    }
    return 1;
}

}  // namespace gorbcrop
