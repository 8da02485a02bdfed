// The cell extraction of the second generation: from the horizontal and
// vertical ruled lines of one table region to cells, cell areas and the grid
// record. The lines are sorted into row and column coordinates; each crossing
// of a row and a column is a node that knows which line segments meet there
// and how sure each is; closed contours through the nodes are the cell
// candidates, of which a non-overlapping set is chosen and turned into cells.
//
// Grid terms: a column indexes the column coordinates (x), a row the row
// coordinates (y); a node is a (column, row) crossing; a unit is the
// rectangle right of and below a node, named by that node.
#pragma once

#include "ocr/tableocr/SrcTableMain2/SharedRecords.h"

#include <cstdint>

// The tolerances of one call, from the resolution and the extract parameters.
struct CellParam {
    int32_t nodeReach;
    int32_t endTol;
    int32_t looseEndTol;
    int32_t clusterDist;
    int32_t overlapMargin;
    int32_t maxStartCandidates;
    int32_t busyRowCandidates;
    int32_t thinLineLimit;
    int32_t innerMargin;
    int32_t tinyLineLen;
    int32_t overhangMin;
    int32_t maxCorners;
};

// One input line in the sorted order of its direction.
struct LineSortEntry {
    KeisenLine* line;
    int32_t horizontal;
    int32_t index;
    int32_t centre;
    int32_t coordinate;  // -1 for an ignored line
};

struct GridCoord {
    int32_t position;
    int32_t index;
};

// Node flags: corners (a cell's top-left .. bottom-left), counter-clockwise
// turns, passes, and the four segments.
enum : uint32_t {
    kNodeTopLeft = 0x0001,
    kNodeTopRight = 0x0002,
    kNodeBottomRight = 0x0004,
    kNodeBottomLeft = 0x0008,
    kNodeTurnLeftUp = 0x0010,
    kNodeTurnUpRight = 0x0020,
    kNodeTurnRightDown = 0x0040,
    kNodeTurnDownLeft = 0x0080,
    kNodePassVertRight = 0x0100,
    kNodePassHorzDown = 0x0200,
    kNodePassVertLeft = 0x0400,
    kNodePassHorzUp = 0x0800,
    kSegRight = 0x1000,
    kSegDown = 0x2000,
    kSegLeft = 0x4000,
    kSegUp = 0x8000,
    kSegHorizontal = kSegRight | kSegLeft,
    kSegVertical = kSegDown | kSegUp,
};

// Directions in the order of the four per-direction fields of a node.
enum { kRight = 0, kDown = 1, kLeft = 2, kUp = 3 };

struct GridNode {
    uint32_t flags;
    int8_t confidence[12];  // of flag bits 0x0001 .. 0x0800
    int32_t score[4];       // right, down, left, up
    int32_t run[4];
    int32_t line[4];
    int32_t kind[4];
    int32_t centre[4];
    int32_t x, y;
    int32_t vPresent;
    int32_t hPresent;
    uint8_t visited;
};

// The node grid: columnCount columns of rowCount nodes.
using NodeGrid = GridNode**;

// A corner of a contour and the flag bit through which the contour turned.
struct ContourCorner {
    int32_t column, row, kind;
};

struct CandidateUnit {
    int32_t column, row, onBoundary;
};

// One closed contour through the node grid.
struct CellCandidate {
    int32_t corners;
    ContourCorner* cornerList;
    int32_t passes;
    int32_t score;
    int32_t meanScore;
    int32_t perimeter;
    int32_t unitCount;
    CandidateUnit* units;
    int32_t minColumn, maxColumn, minRow, maxRow;
    int32_t group;
};

// The candidates of one start node.
struct CandidateSlot {
    int32_t inUse;
    int32_t allocated;
    CellCandidate* candidates;
};

// Candidate slots: one per node, [column][row].
using SlotGrid = CandidateSlot**;

// Entry of the extraction (see the file comment). hLines and vLines are
// modified (stretched, merged, numbered). The four out-values get the cell
// and area lists (caller releases them with releaseTableCells and
// freeCellAreas); grid is filled (or null). 0 (also without a cell), 1 out
// of memory, or the grid building's code; on failure the outputs are
// released and the grid cleared.
int extractCells(int hCount, KeisenLine* hLines, int vCount, KeisenLine* vLines, int* cellCount, TableCell** cells,
                 int* areaCount, CellArea** areas, GridInfo* grid, int resolution);

// Grid and corner nodes.
void initCellParam(CellParam* param, int resolution);
int sortKeisenLines(int hCount, int vCount, LineSortEntry** hEntries, LineSortEntry** vEntries, KeisenLine* hLines,
                    KeisenLine* vLines);
int compareLineEntries(const void* a, const void* b);
int makeGridCoords(LineSortEntry* entries, int count, GridCoord** coords, int* coordCount, const CellParam* param);
int startsNewCoord(int k, const LineSortEntry* entries, int clusterDist, int overlapMargin);
int isTinyLine(const KeisenLine* line, const CellParam* param);
int allocNodeGrid(NodeGrid* grid, int rowCount, int columnCount);
void freeNodeGrid(NodeGrid grid, int columnCount);
void markLinePresence(const LineSortEntry* entries, int count, NodeGrid grid, const GridCoord* other, int otherCount,
                      const CellParam* param);
void attachHorizontalSegments(const LineSortEntry* entries, int count, NodeGrid grid, const GridCoord* columns,
                              int columnCount, const CellParam* param);
void attachVerticalSegments(const LineSortEntry* entries, int count, NodeGrid grid, const GridCoord* rows,
                            int rowCount, const CellParam* param);
void extendHorizontalSegments(const LineSortEntry* entries, int count, NodeGrid grid, const GridCoord* columns,
                              int columnCount, const CellParam* param);
void extendVerticalSegments(const LineSortEntry* entries, int count, NodeGrid grid, const GridCoord* rows, int rowCount,
                            const CellParam* param);
void pruneDanglingSegments(NodeGrid grid, int columnCount, int rowCount);
int pruneDanglingStep(NodeGrid grid, int columnCount, int rowCount, int* column, int* row);
void placeNodes(NodeGrid grid, const GridCoord* columns, const GridCoord* rows, int columnCount, int rowCount);
void measureRuns(NodeGrid grid, int columnCount, int rowCount);
void classifyNodes(int columnCount, NodeGrid grid, int rowCount);

// Contour search and candidate choice.
int findCellCandidates(NodeGrid grid, int startColumn, int startRow, int columnCount, int rowCount,
                       CellCandidate** list, int* count, const CellParam* param);
int traceCellContour(ContourCorner* path, int depth, int passes, int turn, NodeGrid grid, int column, int row,
                     int columnCount, int rowCount, CellCandidate** list, int* count, int startColumn, int startRow,
                     int score, int maxCorners);
int compareCandidatesByScore(const void* a, const void* b);
int compareCandidatesByExtent(const void* a, const void* b);
// The lines at a corner node for the flag bit the contour turned through: 1
// with the vertical and horizontal line index and their centres, 0 for a
// kind without lines.
int cornerLinesOfNode(const GridNode& node, int kind, int* vLine, int* hLine, int* x, int* y);
void stretchLinesToCandidates(int count, const CellCandidate* candidates, NodeGrid grid, KeisenLine* hLines,
                              KeisenLine* vLines);
int chooseCandidates(int columnCount, int rowCount, SlotGrid slots, const CellParam* param);
void moveSimplestFirst(CellCandidate* candidates, int count);
int allocSlotGrid(SlotGrid* slots, int columnCount, int rowCount);
void freeCandidateSlots(int columnCount, SlotGrid slots, int rowCount);

// Cells, line numbering, areas and the grid record.
int buildTableCells(NodeGrid grid, int columnCount, int rowCount, int vCount, int hCount, const KeisenLine* vLines,
                    const KeisenLine* hLines, SlotGrid slots, int* cellCount, TableCell** cells,
                    const CellParam* param);
int makeTableCell(const CellCandidate& candidate, TableCell* cell, const KeisenLine* vLines, const KeisenLine* hLines,
                  NodeGrid grid, int startColumn, int startRow, int candidateIndex, int* made);
void mergeBrokenEdges(NodeGrid grid, int columnCount, int rowCount, int cellCount, TableCell* cells,
                      KeisenLine* hLines, KeisenLine* vLines);
int hLinesMeetAtNode(const TableCell* cells, NodeGrid grid, int cellCount, int a, int b);
int vLinesMeetAtNode(const TableCell* cells, NodeGrid grid, int cellCount, int a, int b);
void mergeHorizontalPair(KeisenLine* hLines, int a, int b, NodeGrid grid, int columnCount, int rowCount,
                         int cellCount, TableCell* cells);
void mergeVerticalPair(KeisenLine* vLines, int a, int b, NodeGrid grid, int columnCount, int rowCount, int cellCount,
                       TableCell* cells);
void renumberUsedLines(KeisenLine* vLines, KeisenLine* hLines, int cellCount, const TableCell* cells, int hCount,
                       int vCount);
void growCellArea(const TableCell& cell, CellArea* area, const KeisenLine* hLines, const KeisenLine* vLines);
int makeTableArea(const KeisenLine* vLines, CellArea** areas, const KeisenLine* hLines, int cellCount,
                  const TableCell* cells, int* areaCount, const CellParam* param);
int fillGridInfo(int columnCount, int rowCount, const GridCoord* rows, const GridCoord* columns, int hCount,
                 const LineSortEntry* hEntries, int vCount, const LineSortEntry* vEntries, int cellCount,
                 const TableCell* cells, NodeGrid grid, SlotGrid slots, GridInfo* gridInfo);
int reorderCells(GridInfo* gridInfo, int cellCount, TableCell* cells);
int makeBlockAreas(const CellParam* param, const GridInfo* gridInfo, int* areaCount, CellArea** areas, int cellCount,
                   const TableCell* cells, const KeisenLine* hLines, const KeisenLine* vLines);

// Cells for enclosed gaps.
int fillEnclosedGaps(int* cellCount, TableCell** cells, GridInfo* gridInfo, NodeGrid grid, const KeisenLine* hLines,
                     const KeisenLine* vLines);

// Releases.
void clearTableCell(TableCell* cell);
void releaseTableCells(int count, TableCell* cells);
void releaseTableCellList(int* count, TableCell** cells);
void freeCellAreas(int count, CellArea* areas);
void releaseCellAreaList(int* count, CellArea** areas);
void freeLineLists(KeisenLine* hLines, KeisenLine* vLines);
void releaseGridInfo(GridInfo* gridInfo);
void freeGridInfo(GridInfo* gridInfo);
