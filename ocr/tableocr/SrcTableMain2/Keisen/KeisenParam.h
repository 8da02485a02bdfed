// The resolution-scaled distances of the ruled-line stages, computed once per
// call of the ruled-line driver from the analysed page and the extract
// parameters. Fields that hold the same value are separate fields: each stage
// reads its own.
#pragma once

#include <cstdint>

struct HrImageInfo;

struct KeisenParam {
    int32_t resolution;
    int32_t edgeTrim;
    double niblackWeight;
    int32_t window;
    int32_t binWindowA;
    int32_t binWindowB;
    int32_t contrastLimit;
    int32_t binConstant;
    int32_t minLineLen;
    int32_t minRunLen;
    int32_t borderLen;
    int32_t eraseRunLen;
    int32_t eraseBridgeLen;
    int32_t charMaxLong;
    int32_t charMaxShort;
    int32_t thinMax;
    int32_t charMaxPixels;
    int32_t denseMinPixels;
    int32_t charMinPixels;
    int32_t thinAspectPct;
    int32_t longAspectPct;
    int32_t sideMargin;
    int32_t maxLineThick;
    int32_t longLineLen;
    int32_t edgeBand;
    int32_t minGapLen;
    int32_t maxGapDepth;
    int32_t dotNeighbourCap;
    int32_t farDist;
    int32_t dotNeighbourLen;
    int32_t maxGapDepth2;
    int32_t nearDist;
    int32_t alignTol;
    int32_t joinLen;
    int32_t bigBlackArea;
    int32_t minKeisenLen;
    int32_t thickTol;
    int32_t mergeGap;
    int32_t maxLineThick2;
    int32_t edgeBand2;
    int32_t crossTol;
    int32_t endAlignTol;
    int32_t endZone;
    int32_t gapTol;
    int32_t thickTol2;
    int32_t nearDist2;
    int32_t crossTol2;
    int32_t pieceLen;
    int32_t minGapLen2;
    int32_t crossTol3;
    int32_t pseudoMinLen;
    int32_t pseudoAlignTol;
    int32_t pseudoSpreadTol;
    int32_t pseudoCoverTol;
    int32_t dotMinThick;
    int32_t dotMaxThick;
    int32_t dotMinLen;
    int32_t dotMaxLen;
    int32_t dotMinGap;
    int32_t dotGap;
    int32_t dotMinCount;
    int32_t crowdReach;
    int32_t dotSmallLen;
};

// Fills every field from the analysed page (its resolution, Niblack weight,
// window and contrast limit) and the current extract parameters 4-6.
void initKeisenParam(const HrImageInfo* info, KeisenParam* param);
