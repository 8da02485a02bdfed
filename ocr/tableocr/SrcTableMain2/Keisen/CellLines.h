// Cell lines: the ruled-line candidates cut where long perpendicular
// candidates cross them, each piece recording how it ends (at a crossing, at
// a corner formed by a perpendicular line that stops beside it, or free),
// measured against the page (type, centre, thickness), then joined and
// merged. Coordinates are pixels of the analysed page, boxes inclusive.
#pragma once

#include "ocr/tableocr/SrcTableMain2/HrImageInfo.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/EkLabeling.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenArea.h"
#include "ocr/tableocr/SrcTableMain2/Keisen/KeisenParam.h"

#include <cstdint>

// Cell-line types.
enum : int32_t { kCellUndecided = 0, kCellSolid = 1, kCellBanded = 3, kCellEdge = 4, kCellNoLine = 5 };

struct CellLine {
    int32_t candidate;  // 1-based candidate number; -1 once merged into another
    int32_t x0, y0, x1, y1;
    int32_t startX, startY, endX, endY;  // the centre segment
    int32_t type;
    int32_t secondType;
    int32_t pendingType;
    double thickness;
    int32_t direction;  // 1 horizontal, 2 vertical
    int32_t fewCrossings;
    int32_t wholeCandidate;
    int32_t startCross, endCross;
    int32_t startLinked, endLinked;
    int32_t startSideA, startSideB;
    int32_t endSideA, endSideB;
    int32_t lightLine;
};

struct CellLineList {
    EkLabelMap* candidates;  // not owned
    int32_t count;
    CellLine* items;
    int32_t capacity;
};

// Cuts both candidate lists into cell lines, measures and tidies them. 0, or
// 1 out of memory (the lists may hold part of the result).
int makeCellLines(const HrImageInfo* info, CellLineList* hLines, CellLineList* vLines, const KeisenArea* area,
                  const KeisenParam* param);
void freeCellLineList(CellLineList* list);
int appendCellLine(CellLineList* list, const CellLine* line);
int splitAllCandidates(CellLineList* hLines, CellLineList* vLines, const KeisenParam* param);
int cutCandidateAtCrossings(const EkLabelRec* candidate, const EkLabelMap* crossing, int crossingCount,
                            CellLineList* list, const KeisenParam* param, int direction);
void tidyCellLines(const KeisenParam* param, CellLineList* list, int direction);
void joinSegments(CellLineList* list, const KeisenParam* param);
void mergeEdgeLines(CellLineList* list, const KeisenParam* param, int direction);
void mergeDuplicateLines(CellLineList* list, const KeisenParam* param);
void mergeCellLine(CellLine* target, CellLine* other, int along, int typeNow);
int isStackedPair(const KeisenParam* param, const CellLine* q, const CellLine* p, int direction);
int isParallelPair(const CellLine* q, const CellLine* p, const KeisenParam* param, int direction);
int isJoinablePair(const CellLine* a, const CellLine* b, int sameCandidate, int allowFar, int endTol, int gapTol);

// Measurement.
void measureCellLines(uint8_t* bandBitmap, const KeisenArea* area, CellLineList* list, const HrImageInfo* info,
                      const KeisenParam* param, int direction);
void checkEndLinks(CellLine* line, const HrImageInfo* info, int gapTol, int direction);
// Follows pixels from along position `from` to `to` inside the across window:
// 1 when a connected path of black (light 0) or white pixels reaches it.
int traceEndLink(int count, const HrImageInfo* info, int from, int to, int windowFrom, int windowTo, int light,
                 int direction);
