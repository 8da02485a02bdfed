#include "imaging/Tz4Crppr/CropState.h"
#include "imaging/Tz4Crppr/Detection.h"
#include "imaging/Tz4Crppr/EdgeRefinement.h"
#include "imaging/Tz4Crppr/HoughLines.h"
#include "imaging/Tz4Crppr/WorkImage.h"

#include "platform/base/Time.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace tz4 {

namespace {

// Milliseconds since start, into a slot of the times.
class StageTimer {
public:
    explicit StageTimer(uint32_t* slot) : slot_(slot), start_(plat::GetTickCount()) {}
    void Stop() { *slot_ = plat::GetTickCount() - start_; }

private:
    uint32_t* slot_;
    uint32_t start_;
};

// The scale from the working image back to the scan: the integer step of
// the decimation at 200 dpi and above, the exact ratio below.
double ScaleBack(int32_t resolution) {
    return resolution >= 200 ? static_cast<double>(resolution / 100) : resolution / 100.0;
}

}  // namespace

// Completes a missing side edge on the working image (second round, three
// lines: the lower flat one, a steep one and an upper flat one): the
// parallel to the side found through the column point farthest on the
// other side. false when the three are not there.
bool CompleteSideOnWork(const Tz4ImageInfo& work, const EdgePoints& columnPoints, EdgeLine lines[4], int32_t n) {
    int32_t iH = -1, iV = -1, iO = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (iH < 0 && IsLowerFlatLine(lines[i], work.height)) {
            iH = i;
        } else if (iV < 0 && IsSteepLine(lines[i])) {
            iV = i;
        }
    }
    for (int32_t i = 0; i < n && iO < 0; ++i)
        if (!IsLowerFlatLine(lines[i], work.height) && !IsSteepLine(lines[i])) iO = i;
    if (iH < 0 || iV < 0 || iO < 0 || n >= 4) return false;
    const int32_t cx = work.width / 2, cy = -(work.height / 2);
    CornerPoint largest{cx, cy}, smallest{cx, cy};
    for (const EdgePoint& p : columnPoints) {
        if (p.x > largest.x)
            largest = {p.x, -p.row};
        else if (p.x < smallest.x)
            smallest = {p.x, -p.row};
    }
    const EdgeLine& v = lines[iV];
    // The side found lies left of the centre when it crosses the top row
    // there: the missing one is then the right side.
    const bool foundLeft = v.vertical ? v.c < cx : -v.b / v.a < cx;
    lines[n] = ParallelThrough(v, foundLeft ? largest : smallest);
    return true;
}

// Completes a missing side edge on the scan from the bottom edge: the
// perpendicular to it through the bottom point farther from the one side
// found. Returns the new count.
int32_t CompleteSideOnScan(const Tz4ImageInfo& image, const Tz4ImageInfo& work, const EdgePoints& columnPoints,
                           double sx, double sy, EdgeLine lines[4], int32_t n) {
    int32_t iS1 = -1, iS2 = -1, iB = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (IsSteepLine(lines[i])) {
            if (iS1 < 0)
                iS1 = i;
            else if (iS2 < 0)
                iS2 = i;
        } else if (iB < 0 && IsLowerFlatLine(lines[i], image.height)) {
            iB = i;
        }
    }
    if (iB < 0) return n;
    const EdgeLine f = lines[iB];
    std::optional<EdgePoint> leftPoint, rightPoint;
    if (f.a == 0.0) {
        for (const EdgePoint& p : columnPoints) {
            if (!leftPoint || p.x < leftPoint->x) leftPoint = p;
            if (!rightPoint || p.x > rightPoint->x) rightPoint = p;
        }
    } else {
        std::optional<EdgePoint> low, high;
        double lowU = std::numeric_limits<double>::infinity(), highU = -lowU;
        for (const EdgePoint& p : columnPoints) {
            const double u = p.x / f.a + p.row;
            if (u < lowU) {
                lowU = u;
                low = p;
            }
            if (u > highU) {
                highU = u;
                high = p;
            }
        }
        leftPoint = f.a > 0 ? low : high;
        rightPoint = f.a > 0 ? high : low;
    }
    const auto scaled = [&](const EdgePoint& p) {
        return CornerPoint{TruncateToInt(p.x * sx + 0.5), TruncateToInt(-sy * p.row + 0.5)};
    };
    const CornerPoint pl = leftPoint && leftPoint->x < work.width / 2 ? scaled(*leftPoint)
                                                                       : CornerPoint{image.width / 2 - 1, -(image.height / 2)};
    const CornerPoint pr = rightPoint && rightPoint->x > work.width / 2
                               ? scaled(*rightPoint)
                               : CornerPoint{image.width / 2 + 1, -(image.height / 2)};
    if (iS1 >= 0 && iS2 < 0 && n < 4) {
        const double dl = PointLineDistance(pl.x, -pl.y, lines[iS1]);
        const double dr = PointLineDistance(pr.x, -pr.y, lines[iS1]);
        lines[n] = PerpendicularThrough(f, dr > dl ? pr : pl);
        ++n;
    }
    return n;
}

bool CompleteEdgeFromReference(const Tz4ImageInfo& image, double refX, double refY, EdgeLine lines[4]) {
    int32_t steep = 0;
    for (int32_t i = 0; i < 3; ++i) steep += IsSteepLine(lines[i]) ? 1 : 0;
    if (steep != 2) return false;
    int32_t top = -1;
    for (int32_t i = 0; i < 3 && top < 0; ++i)
        if (!IsSteepLine(lines[i]) && -(lines[i].a * refX + lines[i].b) < image.height / 2) top = i;
    if (top < 0) return false;
    lines[3] = lines[top];
    lines[3].b = -refY - lines[3].a * refX;
    return true;
}

bool TooSmall(const Tz4ImageInfo& image) {
    return static_cast<int32_t>(image.resX * 10 / 25.4 + 0.5) >= image.width ||
           static_cast<int32_t>(image.resY * 10 / 25.4 + 0.5) >= image.height;
}

int64_t ShorterLeftOrTopSquared(const EdgeLine lines[4]) {
    CornerPoint c[4] = {};
    CalcCornerPoints(lines, c);
    for (CornerPoint& p : c) p.y = -p.y;
    SortCornerPoints(c);
    const auto squared = [](CornerPoint a, CornerPoint b) {
        const int64_t dx = static_cast<int64_t>(a.x) - b.x, dy = static_cast<int64_t>(a.y) - b.y;
        return dx * dx + dy * dy;
    };
    return std::min(squared(c[0], c[1]), squared(c[0], c[3]));
}

void WriteResult(TZ4CRPINFO* result, double skew, const CornerPoint corners[4]) {
    result->skew = skew;
    for (int32_t i = 0; i < 4; ++i) result->corner[i] = {corners[i].x, corners[i].y};
}

int32_t DetectDocument(TZ4CRPINFO* result, const Tz4ImageInfo& image, const CropSettings& settings) {
    CropState& state = State();
    uint32_t* times = state.times.ms;
    if (TooSmall(image)) return -8;

    OwnedImage work;
    Tz4ImageInfo& w = work.info;
    w.bitsPerPixel = image.bitsPerPixel == 24 ? 24 : 8;
    w.kind = image.kind;
    w.resX = w.resY = 100;
    StageTimer reduce(&times[0]);
    int32_t rc = ReduceToWorkImage(&work, image);
    reduce.Stop();
    if (rc != 0) return rc;
    if (settings.applyToneTable) {
        StageTimer tone(&times[1]);
        ApplyToneTable(&w);
        tone.Stop();
    }
    StageTimer referenceTimer(&times[2]);
    std::vector<uint8_t> reference(static_cast<size_t>(w.width) * Channels(w));
    BackgroundReference(w, reference.data());
    referenceTimer.Stop();
    state.lineT = 100;
    state.lineQ = 25;
    state.lineD = 8;

    const int32_t larger = std::max(w.width, w.height);
    EdgePoints rows, columns;
    EdgeLine lines[4];
    int32_t n = 0;
    for (int32_t round = 0; round < 2; ++round) {
        const bool coarse = round == 0;
        rows.clear();
        columns.clear();
        StageTimer scan(&times[3 + round]);
        rc = CollectRowEdges(w, reference.data(), coarse, &rows, false);
        if (rc == 0) rc = CollectColumnEdges(w, reference.data(), coarse, &columns, false);
        scan.Stop();
        if (rc != 0) return rc;
        if (rows.empty() && columns.empty()) return -3;
        std::memset(lines, 0, sizeof(lines));
        StageTimer search(&times[5 + round]);
        n = HoughEdgeLines(larger, columns, !coarse, lines, false, 1.0, rows);
        search.Stop();
        if (n < 0) return n;
        if (coarse) {
            // A large, clearly bordered page is taken after the coarse round.
            if (n >= 4 && ShorterLeftOrTopSquared(lines) >= int64_t{300} * 300) break;
            continue;
        }
        if (n < 4 && !CompleteSideOnWork(w, columns, lines, n)) return -4;
    }

    StageTimer refine(&times[7]);
    PruneEdgePoints(&columns, lines, &rows);
    OrderEdgeLines(lines);
    rc = RefineSideEdgePoints(w, &rows, false, lines[kLeft], lines[kRight]);
    if (rc == 0) rc = RefineTopBottomEdgePoints(w, &columns, false, lines[kTop], lines[kBottom]);
    refine.Stop();
    if (rc != 0) return rc;

    StageTimer fine(&times[8]);
    const double sx = ScaleBack(image.resX), sy = ScaleBack(image.resY);
    std::memset(lines, 0, sizeof(lines));
    // The lines are searched among the working image's points, so the
    // cluster distances (one inch, a quarter inch) are the working image's
    // pixels, not the scan's: an inch of the scan (300 px at 300 dpi) would
    // be three inches here and merge the two edges of a cheque under three
    // inches into one cluster. The 2 mm of the bottom-edge check are the
    // scan's, where that check works.
    state.lineT = static_cast<int32_t>(image.resX / sx + 0.5);
    state.lineQ = state.lineT >> 2;
    state.lineD = static_cast<int32_t>(image.resX * 2 / 25.4 + 0.5);
    state.twoHorizontalEdges = false;
    n = HoughEdgeLines(larger, columns, true, lines, false, sx, rows);
    double skew = 0.0;
    if (n >= 1) skew = SkewFromSlope(lines[0].a);
    if (n < 2) {
        fine.Stop();
        return n < 0 ? n : -4;
    }
    if (!settings.strictCorners) n = CompleteSideOnScan(image, w, columns, sx, sy, lines, n);
    fine.Stop();

    if (n < 3) return -4;
    const double refX = image.resX * settings.topRefXmm / 25.4;
    const double refY = image.resY * settings.topRefYmm / 25.4;
    if (n == 3) {
        if (!CompleteEdgeFromReference(image, refX, refY, lines)) return -4;
        OrderEdgeLines(lines);
    } else {
        OrderEdgeLines(lines);
        if (state.replaceTopEdge && RefXWithinTopEdge(lines, TruncateToInt(refX))) {
            const EdgeLine& top = lines[kTop];
            const bool far = std::fabs(-(top.a * refX + top.b) - refY) >= image.resY / 25.4;
            if (!state.twoHorizontalEdges || far) {
                lines[kTop] = lines[kBottom];
                lines[kTop].b = -refY - lines[kBottom].a * refX;
            }
        }
    }

    CornerPoint corners[4] = {};
    CalcCornerPoints(lines, corners);
    if (settings.strictCorners) {
        for (const CornerPoint& c : corners) {
            if (c.x < 0 || c.x >= image.width || c.y > 0 || -c.y >= image.height) {
                WriteResult(result, skew, corners);
                return -9;
            }
        }
    }
    if (sy != 1.0) {
        for (EdgePoint& p : columns) {
            p.x = TruncateToInt(p.x * sx + 0.5);
            p.row = TruncateToInt(p.row * sy + 0.5);
        }
    }
    CornerPoint p1{}, p2{};
    const int32_t check = CheckBottomEdgeExtent(lines, columns, image, corners, &p1, &p2);
    if (check == -2) return -2;
    if (check == -10 || check == -6) lines[kLeft] = PerpendicularThrough(lines[kBottom], {p1.x, -p1.y});
    if (check == -10 || check == -7) lines[kRight] = PerpendicularThrough(lines[kBottom], {p2.x, -p2.y});
    if (check == -1 || check == -6 || check == -7 || check == -10) CalcCornerPoints(lines, corners);
    WriteResult(result, skew, corners);
    return 0;
}

}  // namespace tz4
