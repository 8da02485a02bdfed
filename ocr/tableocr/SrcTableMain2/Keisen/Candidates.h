// The ruled-line candidate search: for each direction a class map of the
// search rectangle from the ruled-line binarisation (ink) and the
// direction-specific edge map (edges of faint or coloured lines), labelled
// into candidates (entries of an EkLabelMap whose map tells which candidate
// owns each pixel), then split, merged, rejected and checked for flatness.
// After both directions short verticals in the gaps between horizontal lines
// are dropped.
//
// A candidate's kind (the entry's value): bits 0-1 the direction (1
// horizontal, 2 vertical), 4 ink, 8 edge, 0x10 a rising edge (with 8). Its
// root link is -1 once rejected and -2 once found not flat.
#pragma once

#include "ocr/tableocr/SrcTableMain2/HrImageInfo.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/EkLabeling.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenArea.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenParam.h"
#include "ocr/tableocr/SrcTableMain2/SharedRecords.h"

#include <cstdint>

enum : int32_t { kCandInk = 4, kCandEdge = 8, kCandRising = 0x10, kCandClass = 0x0C };

// The planes of the search, carved out of one allocation.
struct CandWork {
    int32_t width, height;
    int32_t blockSize;
    uint8_t* block;
    uint8_t* classMap;
    uint8_t* edgeMap;
    uint8_t* freeMap;
    int16_t* smoothPlane;
    int32_t* linePlane;
    uint8_t* halfPlane;
};

// The along and across extents of a candidate of a direction.
inline int candAlong(const EkLabelRec& e, int direction) { return direction == 1 ? e.x1 - e.x0 : e.y1 - e.y0; }
inline int candAcross(const EkLabelRec& e, int direction) { return direction == 1 ? e.y1 - e.y0 : e.x1 - e.x0; }

// The whole search into hList and vList (zeroed records). 0 (also with
// fewer than two candidates of a direction: the lists then hold none), 1 out
// of memory, or a stage's code; on failure both lists are released.
int extractKeisenCandidates(HrImageInfo* info, const EkLabelMap* charLabels, EkLabelMap* hList, EkLabelMap* vList,
                            const KeisenLine* hDotted, int hDottedCount, const KeisenLine* vDotted, int vDottedCount,
                            const KeisenParam* param, const KeisenArea* tableArea, const uint8_t* lineFlags);
int makeDirCandidates(CandWork* work, HrImageInfo* info, const EkLabelMap* charLabels, EkLabelMap* list,
                      const KeisenLine* dotted, int dottedCount, const KeisenParam* param, int direction);
int allocCandWork(CandWork* work, int width, int height);
void clearCandWork(CandWork* work, int alsoFreeMap);
void freeCandWork(CandWork* work);
void initFreeMap(CandWork* work, const KeisenArea* tableArea, const EkLabelMap* charLabels, const uint8_t* lineFlags);
void clearCharArea(uint8_t* freeMap, int width, int height, const EkLabelMap* charLabels, const uint8_t* lineFlags,
                   int allKinds);
void clearRects(int width, int count, uint8_t* freeMap, const int32_t* rects);
void filterRuns(int width, const EkRect* rect, uint8_t* map, int minLen, int bridge, int classSensitive,
                int direction);
void combineClassMap(CandWork* work, const EkRect* rect);
void fillRegionClass(CandWork* work, const EkRect* rect);
void eraseSolidLineEdges(CandWork* work, const EkRect* rect, int minRunLen, int edgeBand, int direction);
void eraseDottedLineEdges(CandWork* work, const KeisenLine* dotted, int count, int edgeBand, int longLineLen,
                          int direction);
bool hasDoubleLine(int percent, const uint8_t* map, int stride, int first, int last, int from, int to, int direction);
void clearBox(uint8_t* map, int stride, int x0, int y0, int x1, int y1);
void bridgeAcrossGaps(CandWork* work, const EkRect* rect, int direction);
int labelCandidates(const EkRect* rect, const uint8_t* classMap, int width, int height, EkLabelMap* list,
                    const KeisenParam* param, int classBit, int direction);
int cmpCandH(const void* a, const void* b);
int cmpCandV(const void* a, const void* b);
void dropShortCandidates(const KeisenParam* param, EkLabelMap* list, int direction);
bool isLongCandidate(const EkLabelRec* entry, const KeisenParam* param, int direction);

// Splitting, merging and rejection.
int splitCandidates(const HrImageInfo* info, EkLabelMap* list, int direction);
// Two candidate boxes proposed by a split: the first and the second part.
struct CandSplit {
    EkLabelRec first, second;
};
int findCandidateNeck(int index, const HrImageInfo* info, EkLabelMap* list, int direction, CandSplit* parts);
int splitCandidate(const CandSplit* parts, int index, EkLabelMap* list);
bool inkRatio(const HrImageInfo* info, const EkLabelMap* list, const EkLabelRec* entry, int percent);
int32_t countInkInBox(const HrImageInfo* info, int y0, int y1, int x0, int x1, int black);
void mergeSameRoot(EkLabelMap* list, const KeisenParam* param, int direction);
bool isBesideAligned(const KeisenParam* param, const EkLabelRec* a, const EkLabelRec* b, int direction);
void mergeCollinear(EkLabelMap* list, const KeisenParam* param, int kindMask, int direction);
bool canJoinCollinear(const EkLabelRec* p, const EkLabelRec* q, const KeisenParam* param, int direction);
bool overlapsHalf(const EkLabelRec* a, const EkLabelRec* b, const KeisenParam* param, int direction);
int judgeContained(const EkLabelRec* p, const EkLabelRec* q, const KeisenParam* param, int direction);
void mergeCandidateBoxes(EkLabelRec* a, const EkLabelRec* b, int mode, int direction);
void mergeOverlapping(const HrImageInfo* info, EkLabelMap* list, const KeisenParam* param, int direction);
bool isNearCandidate(const EkLabelRec* a, const EkLabelRec* b, const KeisenParam* param, int direction);
int judgeOverlapMerge(const HrImageInfo* info, const EkLabelMap* list, const EkLabelRec* a, const EkLabelRec* b,
                      const KeisenParam* param, int direction);
void dropCharEdges(const KeisenParam* param, EkLabelMap* list, const HrImageInfo* info, const EkLabelMap* charLabels,
                   int direction);
void trimEdgeCandidates(EkLabelMap* list, int amount, int kindMask, int direction);
void dropThickEdges(EkLabelMap* list, const HrImageInfo* info, const KeisenParam* param, int direction);
bool isStrokeLike(const EkLabelRec* entry, const EkLabelMap* list, const HrImageInfo* info, const KeisenParam* param,
                  int direction);
void clearEntryPixelsInside(EkLabelRec* entry, EkLabelMap* list, int rightLimit, int bottomLimit, int leftLimit,
                            int topLimit);

// The flatness check: entries first .. first + count - 1 of the list whose
// root link is 0 or more and whose kind meets kindMask (0 any).
int checkFlatCandidates(int first, const HrImageInfo* info, EkLabelMap* list, int count, const KeisenParam* param,
                        int direction, int kindMask);

// Vertical candidates in gaps between horizontal lines. 0, or 1 out of memory.
int dropVerticalInGaps(EkLabelMap* vList, const HrImageInfo* info, EkLabelMap* hList, const KeisenLine* hDotted,
                       int hDottedCount, const KeisenParam* param);
