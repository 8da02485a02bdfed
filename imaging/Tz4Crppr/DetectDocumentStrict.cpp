/*
 * Finds the document's corners from edge points collected on a full or half copy of the scan. A
 * coarse round of point collection and line search is followed by a finer one when its four lines
 * are missing or enclose too small a page. The points are then pruned to those lines, refined
 * along them and searched once more for the final lines. Whenever four lines cannot be had, or too
 * many points lie off them, the box around all points is reported instead, still with result 0.
 * The line distances go through the shared module state, so they are set before the steps that use
 * them.
 */
#include "imaging/Tz4Crppr/CropState.h"
#include "imaging/Tz4Crppr/Detection.h"
#include "imaging/Tz4Crppr/EdgeRefinement.h"
#include "imaging/Tz4Crppr/HoughLines.h"
#include "imaging/Tz4Crppr/WorkImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace tz4 {

namespace {

constexpr double kDetectDocumentStrictPi = 3.141592654;

// Rounds half away from zero.
int32_t DetectDocumentStrictRoundAway(double v) { return TruncateToInt(v < 0 ? v - 0.5 : v + 0.5); }

}  // namespace

void PruneAndCountMisfits(EdgePoints* columnPoints, const EdgeLine lines[4], EdgePoints* rowPoints,
                          int32_t* rowMisfits, int32_t* columnMisfits) {
    EdgeLine l[4] = {lines[0], lines[1], lines[2], lines[3]};
    OrderEdgeLines(l);
    const int32_t d = State().lineD;
    const auto near = [d](const EdgePoint& p, const EdgeLine& line) {
        // The distance is truncated before the test, so with d = 24 a point 24.9 pixels away still
        // counts as near.
        return TruncateToInt(PointLineDistance(p.x, p.row, line)) <= d;
    };
    *rowMisfits = 0;
    *columnMisfits = 0;
    // Row points are kept for the left and right edges only. One near just the top or bottom edge
    // is dropped too, but counted, so that it does not weigh as a stray. Near a corner the side
    // test comes first and the point stays.
    std::erase_if(*rowPoints, [&](const EdgePoint& p) {
        if (near(p, l[kLeft]) || near(p, l[kRight])) return false;
        if (near(p, l[kBottom]) || near(p, l[kTop])) ++*rowMisfits;
        return true;
    });
    std::erase_if(*columnPoints, [&](const EdgePoint& p) {
        if (near(p, l[kBottom]) || near(p, l[kTop])) return false;
        if (near(p, l[kLeft]) || near(p, l[kRight])) ++*columnMisfits;
        return true;
    });
}

bool PointFitIsPoor(const Tz4ImageInfo& work, const EdgePoints& rowPoints, const EdgePoints& rowsBefore,
                    const EdgePoints& columnsBefore, const EdgePoints& columnPoints, int32_t rowMisfits,
                    int32_t columnMisfits) {
    // Page height in millimetres; at 300 dpi the limit is passed from 4578 rows on.
    const bool isLong = work.height * 25.4 / work.resY > 387.6;
    // The share of the points that lie on no line at all.
    const auto share = [](size_t kept, int32_t misfits, size_t before) {
        // An empty list gives 0 and so never makes the fit poor. With 100 points before, 60 kept
        // and 10 misfits the share is 0.3: too much for a long page's row points, acceptable for a
        // shorter one's.
        return before == 0 ? 0.0 : 1.0 - static_cast<double>(kept + misfits) / static_cast<double>(before);
    };
    const double fA = share(rowPoints.size(), rowMisfits, rowsBefore.size());
    const double fB = share(columnPoints.size(), columnMisfits, columnsBefore.size());
    return fA > (isLong ? 0.2 : 1.0 / 3.0) || fB > 1.0 / 3.0;
}

void RotateEdgePoints(EdgePoints* rowPoints, EdgePoints* columnPoints, double degrees) {
    const double r = degrees * kDetectDocumentStrictPi / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    for (EdgePoints* list : {rowPoints, columnPoints}) {
        for (EdgePoint& p : *list) {
            // Rows grow downwards while the rotation works with y upwards, hence the negation here
            // and again when storing. By 90 degrees, x 10 in row 0 goes to x 0, row -10, so
            // rotated points may lie outside the image.
            const double y = -static_cast<double>(p.row);
            const int32_t x2 = DetectDocumentStrictRoundAway(c * p.x - s * y);
            const int32_t y2 = DetectDocumentStrictRoundAway(s * p.x + c * y);
            p = {x2, -y2};
        }
    }
}

CornerPoint RotatePoint(CornerPoint point, double degrees) {
    const double r = degrees * kDetectDocumentStrictPi / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    return {DetectDocumentStrictRoundAway(c * point.x - s * point.y), DetectDocumentStrictRoundAway(s * point.x + c * point.y)};
}

void BoundingBoxLines(const EdgePoints& rowPoints, const EdgePoints& columnPoints, double scale, EdgeLine lines[4]) {
    int32_t minX = std::numeric_limits<int32_t>::max(), maxX = std::numeric_limits<int32_t>::min();
    int32_t minRow = minX, maxRow = maxX;
    for (const EdgePoints* list : {&rowPoints, &columnPoints}) {
        for (const EdgePoint& p : *list) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minRow = std::min(minRow, p.row);
            maxRow = std::max(maxRow, p.row);
        }
    }
    // Without any point the extremes are still crossed; the box then collapses to the origin.
    if (minX > maxX) minX = maxX = minRow = maxRow = 0;
    std::memset(lines, 0, sizeof(EdgeLine) * 4);
    lines[0].vertical = 1;
    lines[0].c = scale * minX;
    lines[1].b = -(scale * maxRow);
    lines[2].vertical = 1;
    lines[2].c = scale * maxX;
    lines[3].b = -(scale * minRow);
}

void BoundingBoxResult(double scale, EdgeLine lines[4], EdgePoints rowPoints, EdgePoints columnPoints, int32_t n,
                       TZ4CRPINFO* result) {
    double skew = 0.0;
    if (n != 0) {
        // Must be read before BoundingBoxLines overwrites the lines. The point lists are the
        // function's own copies, so turning them does not touch the caller's.
        skew = SkewFromSlope(lines[0].a);
        RotateEdgePoints(&rowPoints, &columnPoints, skew);
    }
    BoundingBoxLines(rowPoints, columnPoints, scale, lines);
    CornerPoint corners[4] = {CrossPoint(lines[0], lines[1]), CrossPoint(lines[1], lines[2]),
                              CrossPoint(lines[2], lines[3]), CrossPoint(lines[3], lines[0])};
    // Turns the upright box back to the page's slant. The corners are already scaled, which does
    // no harm because both rotations are about the origin.
    if (n != 0)
        for (CornerPoint& c : corners) c = RotatePoint(c, -skew);
    WriteResult(result, skew, corners);
}

int32_t DetectDocumentStrict(const Tz4ImageInfo& image, const CropSettings& settings, TZ4CRPINFO* result) {
    CropState& state = State();
    if (TooSmall(image)) return -8;

    OwnedImage work;
    int32_t rc = image.resX <= 300 ? CopyImage(&work, image) : HalveImage(image, &work);
    if (rc != 0) return rc;
    Tz4ImageInfo& w = work.info;
    if (settings.applyToneTable) ApplyToneTable(&w);
    std::vector<uint8_t> reference(static_cast<size_t>(w.width) * Channels(w));
    BackgroundReference(w, reference.data());
    // PruneAndCountMisfits reads lineD from here. For a 300 dpi copy the three values are 300, 75
    // and 24.
    state.lineT = w.resX;
    state.lineQ = w.resX >> 2;
    state.lineD = static_cast<int32_t>(w.resX * 2 / 25.4 + 0.5);

    const double scale = static_cast<double>(image.resX) / w.resX;
    const int32_t larger = std::max(w.width, w.height);
    EdgePoints rows, columns;
    EdgeLine lines[4];
    int32_t n = 0;
    for (int32_t round = 0; round < 2; ++round) {
        const bool coarse = round == 0;
        rows.clear();
        columns.clear();
        rc = CollectRowEdges(w, reference.data(), coarse, &rows, true);
        if (rc == 0) rc = CollectColumnEdges(w, reference.data(), coarse, &columns, true);
        if (rc != 0) return rc;
        if (rows.empty() && columns.empty()) return -3;
        std::memset(lines, 0, sizeof(lines));
        n = HoughEdgeLines(larger, columns, !coarse, lines, true, 1.0, rows);
        if (n < 0) return n;
        if (coarse) {
            // Compared as squares in 64 bits, which needs no root: at 300 dpi the shorter side
            // must reach 600 pixels, or 360000 squared.
            const int64_t twoInches = int64_t{2} * w.resX;
            if (n >= 4 && ShorterLeftOrTopSquared(lines) >= twoInches * twoInches) break;
            continue;
        }
        // Reached in the fine round only; past the loop there are therefore at least four lines.
        if (n < 4) {
            BoundingBoxResult(scale, lines, rows, columns, n, result);
            return 0;
        }
    }

    // Taken before pruning, because both later fallbacks box all the points, not just those near a
    // line.
    const EdgePoints rowsBefore = rows, columnsBefore = columns;
    int32_t rowMisfits = 0, columnMisfits = 0;
    PruneAndCountMisfits(&columns, lines, &rows, &rowMisfits, &columnMisfits);
    if (PointFitIsPoor(w, rows, rowsBefore, columnsBefore, columns, rowMisfits, columnMisfits)) {
        BoundingBoxResult(scale, lines, rowsBefore, columnsBefore, n, result);
        return 0;
    }
    OrderEdgeLines(lines);
    rc = RefineSideEdgePoints(w, &rows, true, lines[kLeft], lines[kRight]);
    if (rc == 0) rc = RefineTopBottomEdgePoints(w, &columns, true, lines[kTop], lines[kBottom]);
    if (rc != 0) return rc;

    std::memset(lines, 0, sizeof(lines));
    // The distances between lines are the copy's pixels, where the points
    // are (one inch, a quarter).
    state.lineT = w.resX;
    state.lineQ = w.resX >> 2;
    state.lineD = static_cast<int32_t>(image.resX * 2 / 25.4 + 0.5);
    n = HoughEdgeLines(larger, columns, true, lines, true, scale, rows);
    if (n < 0) return n;
    // The skew comes from a slope, which a uniform scale does not change, whereas the saved points
    // are still in the copy's pixels and need scale.
    if (n < 4) {
        BoundingBoxResult(scale, lines, rowsBefore, columnsBefore, n, result);
        return 0;
    }
    // Read before ordering, which may put another line in place 0. The corners below are written
    // without scaling, so the lines have to be in the scan's pixels by now.
    const double skew = SkewFromSlope(lines[0].a);
    OrderEdgeLines(lines);
    CornerPoint corners[4] = {};
    CalcCornerPoints(lines, corners);
    WriteResult(result, skew, corners);
    return 0;
}

}  // namespace tz4
