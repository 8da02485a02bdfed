#include "plugins/OnxipDeskewCropping/gorbcrop/HoleMeasurement.h"

#include "plugins/OnxipDeskewCropping/gorbcrop/Conversions.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EdgePoints.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/EngineState.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/LineGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gorbcrop {

namespace {

constexpr int32_t kStrongEdge = 8192;
constexpr int32_t kEndMargin = 4;

// A measuring line and how it is walked: along columns or rows, over
// [from, to] around the start, with the length factor of a step.
struct Measure {
    LineRecord line;
    bool columns;
    int32_t from, to;
    double factor;
};

// Strong extremum of the gradient at i in any channel.
bool StrongAt(const HoleScanParams& p, int32_t i) {
    const int32_t planes = p.colour ? 3 : 1;
    for (int32_t ch = 0; ch < planes; ++ch) {
        const int32_t* g = p.gradient + static_cast<size_t>(ch) * p.length;
        if (std::abs(g[i]) > kStrongEdge && IsGradientPeak(i, g, p.length, nullptr)) return true;
    }
    return false;
}

// The measuring line through (x, y) with the given slope (vertical or flat
// for an axis-parallel edge); its walk reaches z pixels each way along the
// line, projected on the walking axis.
Measure MeasureLine(const LineRecord& line, int32_t x, int32_t y, int32_t z) {
    Measure m{};
    m.line = line;
    if (line.vertical) {
        m.columns = false;
        m.from = -y - z;
        m.to = -y + z;
        m.factor = 1;
    } else if (line.slope == 0) {
        m.columns = true;
        m.from = x - z;
        m.to = x + z;
        m.factor = 1;
    } else {
        const double phi = std::fabs(std::atan(line.slope));
        m.columns = std::fabs(line.slope) < 1;
        if (m.columns) {
            const int32_t w = TruncToInt(std::cos(phi) * z + 0.5);
            m.from = x - w;
            m.to = x + w;
            m.factor = 1 / std::cos(phi);
        } else {
            const int32_t w = TruncToInt(std::sin(phi) * z + 0.5);
            m.from = -y - w;
            m.to = -y + w;
            m.factor = 1 / std::sin(phi);
        }
    }
    return m;
}

// y of the line at column v, x of the line at row v (line coordinates).
double YAt(const LineRecord& l, double v) { return l.slope * v + l.intercept; }
double XAtRow(const LineRecord& l, double row) { return l.vertical ? l.x : (-row - l.intercept) / l.slope; }

// Samples the measuring line and finds the strong edges before and after
// the start: false when either side has none or the start is one itself.
bool FindEnds(const WorkImage& image, const Measure& m, int32_t start, HoleScanParams& p, int32_t* a, int32_t* b) {
    int32_t first = m.from, last = m.to;
    SampleAlongLine(image, m.line, &first, &last, p.profile);
    if (first < 0 || start < first || start > last) return false;
    ComputeGradient(p.gradient, p.profile, p.length, p.colour != 0);
    int32_t lo = start;
    while (lo >= first + 1 && !StrongAt(p, lo)) --lo;
    if (lo < first + 1) return false;
    int32_t hi = start;
    while (hi <= last - 1 && !StrongAt(p, hi)) ++hi;
    if (hi > last - 1) return false;
    if (lo == hi) return false;
    *a = lo;
    *b = hi;
    return true;
}

// The centre of [a, b] on the measuring line and its two ends moved four
// samples outward (line coordinates).
void CentreAndEnds(const Measure& m, int32_t a, int32_t b, Point* centre, double ends[2][2]) {
    const int32_t c = (a + b) >> 1;
    if (m.columns) {
        *centre = {c, TruncToInt(YAt(m.line, c) + 0.5)};
        ends[0][0] = a - kEndMargin;
        ends[0][1] = YAt(m.line, a);
        ends[1][0] = b + kEndMargin;
        ends[1][1] = YAt(m.line, b);
    } else {
        *centre = {m.line.vertical ? TruncToInt(m.line.x) : TruncToInt(XAtRow(m.line, c) + 0.5), -c};
        ends[0][0] = XAtRow(m.line, a - kEndMargin);
        ends[0][1] = -(a - kEndMargin);
        ends[1][0] = XAtRow(m.line, b + kEndMargin);
        ends[1][1] = -(b + kEndMargin);
    }
}

int32_t MeasureHole(HoleRecord* record, const WorkImage& image, int32_t x, int32_t row, HoleScanParams& p) {
    *record = HoleRecord{};
    const double pxmm = Engine().pixelsPerMm;
    const int32_t z = TruncToInt(pxmm * 10 + 0.5);
    const double mmPerSample = 25.4 / image.xResolution;
    const LineRecord& edge = p.line;

    // Across the edge, through the candidate.
    const LineRecord acrossLine = PerpendicularThrough(edge, x, -row);
    const Measure across = MeasureLine(acrossLine, x, -row, z);
    int32_t a, b;
    if (!FindEnds(image, across, across.columns ? x : row, p, &a, &b)) return 0;
    const double acrossMm = (b - a) * across.factor * mmPerSample;
    Point centre;
    double acrossEnds[2][2];
    CentreAndEnds(across, a, b, &centre, acrossEnds);

    // Along the edge, through the centre across.
    LineRecord alongLine;
    if (edge.vertical)
        alongLine = VerticalLine(centre.x);
    else if (edge.slope == 0)
        alongLine = SlopedLine(0, centre.y);
    else
        alongLine = SlopedLine(edge.slope, TruncToInt(centre.y - edge.slope * centre.x + 0.5));
    const Measure along = MeasureLine(alongLine, centre.x, centre.y, z);
    if (!FindEnds(image, along, along.columns ? x : row, p, &a, &b)) return 0;
    const double alongMm = (b - a) * along.factor * mmPerSample;
    Point hole;
    double alongEnds[2][2];
    CentreAndEnds(along, a, b, &hole, alongEnds);

    if (acrossMm < 2.0 || alongMm > 12.0 || acrossMm / alongMm > 1.5) return 0;
    record->axis = alongLine;
    record->centreX = hole.x;
    record->centreY = hole.y;
    record->along = alongMm;
    record->across = acrossMm;
    const LineRecord bounds[4] = {
        ParallelThrough(edge, acrossEnds[0][0], acrossEnds[0][1]),
        PerpendicularThrough(edge, alongEnds[0][0], alongEnds[0][1]),
        ParallelThrough(edge, acrossEnds[1][0], acrossEnds[1][1]),
        PerpendicularThrough(edge, alongEnds[1][0], alongEnds[1][1]),
    };
    Point corners[4] = {};
    CalcCornerPoints(bounds, corners);
    for (int32_t k = 0; k < 4; ++k) {
        record->corners[k][0] = corners[k].x;
        record->corners[k][1] = corners[k].y;
    }
    return 1;
}

// Drops the records whose rounded size lies more than the pixels per mm
// (truncated) from the mean of the list.
template <typename Size>
bool DropOutliers(HoleList* holes, int32_t patternCheck, Size size) {
    const auto n = static_cast<int32_t>(holes->size());
    if ((patternCheck == 1 && n < 2) || n == 0) return false;
    int64_t sum = 0;
    for (const HoleRecord& h : *holes) sum += TruncToInt(size(h) + 0.5);
    const int64_t mean = sum / n;
    const int32_t tolerance = TruncToInt(Engine().pixelsPerMm);
    std::erase_if(*holes, [&](const HoleRecord& h) { return std::llabs(TruncToInt(size(h) + 0.5) - mean) > tolerance; });
    return true;
}

}  // namespace

int32_t MeasureHoleGrey(HoleRecord* record, const WorkImage& image, int32_t x, int32_t row, HoleScanParams params,
                        int32_t, int32_t) {
    params.colour = 0;
    return MeasureHole(record, image, x, row, params);
}

int32_t MeasureHoleColour(HoleRecord* record, const WorkImage& image, int32_t x, int32_t row,
                          HoleScanParams params, int32_t, int32_t) {
    params.colour = 1;
    return MeasureHole(record, image, x, row, params);
}

void MeasureHoles(const WorkImage& image, int32_t mode, int32_t patternCheck, const HoleRunList& runs,
                  HoleScanParams params, HoleList* holes) {
    holes->clear();
    const LineRecord& l = params.line;
    for (const HoleRun& run : runs) {
        const int32_t mid = (run.open + run.close) >> 1;
        int32_t x, row;
        if (mode == 0) {
            row = mid;
            x = l.vertical ? TruncToInt(0.5 + l.x) : TruncToInt(0.5 + (-mid - l.intercept) / l.slope);
        } else {
            x = mid;
            row = l.slope == 0 ? -TruncToInt(0.5 + l.intercept) : -TruncToInt(0.5 + l.slope * mid + l.intercept);
        }
        HoleRecord record;
        const int32_t ok = params.colour ? MeasureHoleColour(&record, image, x, row, params, run.open, run.close)
                                         : MeasureHoleGrey(&record, image, x, row, params, run.open, run.close);
        if (ok) holes->push_back(record);
    }
    DropSizeOutliers(holes, patternCheck);
}

void DropSizeOutliers(HoleList* holes, int32_t patternCheck) {
    if (DropOutliers(holes, patternCheck, [](const HoleRecord& h) { return h.along; }))
        DropOutliers(holes, patternCheck, [](const HoleRecord& h) { return h.across; });
}

}  // namespace gorbcrop
