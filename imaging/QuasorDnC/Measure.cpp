// The measurement: detection image, edge points, edge lines and skew,
// corners (completed when fewer than four edges show), refined edges.
#include "imaging/QuasorDnC/DnC.h"

#include <algorithm>

namespace dnc {

namespace {

// Runs before the collectors, so points of an earlier page cannot mix in, and again after
// DetectLines, ahead of the no-edge return, so that no page's points stay in the state.
void ClearPoints() {
    DnCState& s = State();
    s.rowEdgePoints.clear();
    s.columnEdgePoints.clear();
}

}  // namespace

int32_t MeasureDocument(const uint8_t* image, const DnCImageInfo& info, const DnCZebraInfo& zebra,
                        DnCPoint corners[4], double* angle) {
    DnCState& s = State();
    if (!s.sinCos) return DNC_ERR_RESOURCE;
    if (info.width == 0 || info.height == 0) return DNC_ERR_RESOURCE;
    // Declared outside the branch because grey points into it until the detection image is built.
    GlobalImage greyCopy;
    DnCImageInfo greyInfo = info;
    const uint8_t* grey = image;
    if (info.kind == kDnCImageKindColour) {
        greyCopy.px = ColorToGray(image, info, zebra, &greyInfo);
        if (!greyCopy.px) return DNC_ERR_RESOURCE;
        grey = greyCopy.px;
    }
    DnCImageInfo detectionInfo{};
    GlobalImage detection(BuildDetectionImage(grey, greyInfo, zebra, &detectionInfo));
    if (!detection.px) return DNC_ERR_RESOURCE;

    ClearPoints();
    CollectRowEdgePoints(detection.px, detectionInfo);
    CollectColumnEdgePoints(detection.px, detectionInfo);
    s.resolution = info.resX;
    DnCLine lines[4] = {};
    double skew = 0.0;
    const int32_t edges =
        DetectLines(static_cast<int32_t>(std::max(info.width, info.height)), lines, &skew);
    ClearPoints();
    if (edges == 0) return DNC_ERR_NO_EDGE;

    DnCPoint found[4] = {};
    switch (edges) {
    case 1: CompleteFromOneLine(detection.px, detectionInfo, lines, found); break;
    case 2: CompleteFromTwoLines(detection.px, detectionInfo, lines, found); break;
    case 3: CompleteFromThreeLines(detection.px, detectionInfo, lines, found); break;
    default: CornersFromLines(lines, found); break;
    }
    // Refinement works on all four lines and moves them, so the corners from the switch are
    // replaced by those of the refined lines.
    RefineEdges(detection.px, detectionInfo, lines, ReadRefineSettings());
    CornersFromLines(lines, found);

    const int64_t lowest = 1 - static_cast<int64_t>(info.height);
    for (DnCPoint& p : found) {
        // Detection rows count from the first zebra row and y is minus the row, so subtracting
        // moves a corner down. On a page 1200 high with firstRow 2, -1199 becomes -1201 and is
        // held at -1199, the bottom row. The 64-bit casts keep the unsigned operands from
        // wrapping.
        const int64_t y = static_cast<int64_t>(p.y) - zebra.firstRow;
        p.y = static_cast<int32_t>(y <= -static_cast<int64_t>(info.height) ? lowest : y);
    }
    std::copy(found, found + 4, corners);
    *angle = skew;
    return DNC_SUCCESS;
}

}  // namespace dnc
