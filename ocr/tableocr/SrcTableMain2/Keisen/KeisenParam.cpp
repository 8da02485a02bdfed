/*
 * Fills the parameter record of the ruled-line stages from the page resolution, the binarisation
 * values of the page and three library settings. Most lengths scale with the resolution, so the
 * stages work in pixels without knowing the scan density. Several fields are copies or products of
 * fields set earlier in the same function, so the order of the assignments matters.
 */
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenParam.h"

#include "ocr/tableocr/LibrarySettings.h"
#include "ocr/tableocr/SrcTableMain2/HrImageInfo.h"

#include <algorithm>

namespace {
// k / 2000 of an inch at resolution r, to the nearest pixel.
int32_t Scaled(int32_t k, int32_t r) { return (k * r + 1000) / 2000; }
}  // namespace

void initKeisenParam(const HrImageInfo* info, KeisenParam* p) {
    const int32_t r = info->resolution;
    const int32_t p4 = tableocr::ExtractParam(4), p5 = tableocr::ExtractParam(5), p6 = tableocr::ExtractParam(6);
    *p = KeisenParam{};
    p->resolution = r;
    p->edgeTrim = Scaled(70, r);
    p->niblackWeight = info->niblackWeight;
    p->window = info->window;
    p->binWindowA = info->window;
    p->binWindowB = info->window;
    p->contrastLimit = static_cast<int32_t>(info->contrastLimit);
    p->binConstant = 5;
    // With p5 = 10 and 300 dpi this is 15 pixels, and minRunLen is then 60.
    p->minLineLen = (5 * p5 * r + 500) / 1000;
    p->minRunLen = 4 * p->minLineLen;
    p->borderLen = Scaled(10 * p6, r);
    // p6 is halved in whole numbers before scaling, so 5 counts as 2.
    p->eraseRunLen = Scaled(10 * (p6 / 2), r);
    p->eraseBridgeLen = p->eraseRunLen / 2;
    p->charMaxLong = Scaled(3000, r);
    p->charMaxShort = (r + 1) * 1000 / 2000;
    p->thinMax = Scaled(50, r);
    // Pixel counts grow with the square of the resolution: 2250 at 300 dpi.
    p->charMaxPixels = r * r / 40;
    p->denseMinPixels = 3 * r * r / 400;
    p->charMinPixels = 3 * r * r / 40000;
    p->thinAspectPct = 12;
    p->longAspectPct = 25;
    p->sideMargin = Scaled(100, r);
    p->maxLineThick = Scaled(10 * (3 * p5 / 2), r);
    p->longLineLen = Scaled(10 * p6, r);
    p->edgeBand = Scaled(10 * p4, r);
    p->minGapLen = (r + 5) * 200 / 2000;
    p->maxGapDepth = (r + 2) * 500 / 2000;
    p->dotNeighbourCap = (r + 4) * 250 / 2000;
    p->farDist = Scaled(700, r);
    p->dotNeighbourLen = Scaled(150, r);
    p->maxGapDepth2 = p->maxGapDepth;
    p->nearDist = Scaled(20, r);
    p->alignTol = Scaled(50, r);
    p->joinLen = (r + 1) * 1000 / 2000;
    p->thickTol = Scaled(30, r);
    p->mergeGap = Scaled(60, r);
    p->crossTol = Scaled(40, r);
    // Both factors must already be set; at 300 dpi they are 5 and 6, which gives 30.
    p->bigBlackArea = p->thickTol * p->crossTol;
    p->minKeisenLen = p->maxLineThick;
    p->maxLineThick2 = p->maxLineThick;
    p->edgeBand2 = p->edgeBand;
    p->endAlignTol = Scaled(80, r);
    p->endZone = Scaled(100, r);
    p->gapTol = (r + 4) * 250 / 2000;
    p->thickTol2 = p->thickTol;
    p->nearDist2 = p->nearDist;
    p->crossTol2 = p->crossTol;
    p->pieceLen = Scaled(400, r);
    p->minGapLen2 = p->minGapLen;
    p->crossTol3 = p->crossTol;
    p->pseudoMinLen = Scaled(10 * p6, r);
    p->pseudoAlignTol = Scaled(300, r);
    p->pseudoSpreadTol = p->maxGapDepth;
    p->pseudoCoverTol = p->sideMargin;
    // Below 100 dpi the scaled value rounds to 0, so the floor of 1 is needed.
    p->dotMinThick = std::max(1, Scaled(10, r));
    p->dotMaxThick = p->mergeGap;
    p->dotMinLen = std::max(1, p->nearDist2);
    p->dotMaxLen = Scaled(160, r);
    p->dotMinGap = std::max(1, Scaled(10, r));
    p->dotGap = Scaled(120, r);
    p->dotMinCount = 3;
    p->crowdReach = p->mergeGap;
    p->dotSmallLen = p->thickTol;
}
