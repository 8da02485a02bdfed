/*
 * Runs the steps of one extraction in the order their data needs: sorted lines give coordinates,
 * coordinates give the node grid, nodes give candidate contours, and the chosen contours give
 * cells, areas and the grid record. The scratch data lives in one work record whose destructor
 * releases it, while results go straight into the caller's out-values. A step that reports an
 * error leaves through one shared exit that releases those out-values and the grid record. Too few
 * lines or coordinates, or no cell at all, end the call early with 0.
 */
#include "ocr/tableocr/SrcTableMain2/CellExtract.h"

#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcTableMain2/GridInfo.h"

namespace {

constexpr const char* kCellExtractUnit = "SrcTableMain2/CellExtract";

// The work buffers of one call, freed on every path.
struct CellWork {
    LineSortEntry* hEntries = nullptr;
    LineSortEntry* vEntries = nullptr;
    GridCoord* rows = nullptr;
    GridCoord* columns = nullptr;
    int rowCount = 0, columnCount = 0;
    NodeGrid grid = nullptr;
    SlotGrid slots = nullptr;
    GridInfo local{};
    ~CellWork() {
        freeCandidateSlots(columnCount, slots, rowCount);
        freeNodeGrid(grid, columnCount);
        tracked_free(hEntries, kCellExtractUnit, __LINE__);
        tracked_free(vEntries, kCellExtractUnit, __LINE__);
        tracked_free(rows, kCellExtractUnit, __LINE__);
        tracked_free(columns, kCellExtractUnit, __LINE__);
        releaseGridInfo(&local);
    }
};

}  // namespace

int extractCells(int hCount, KeisenLine* hLines, int vCount, KeisenLine* vLines, int* cellCount, TableCell** cells,
                 int* areaCount, CellArea** areas, GridInfo* grid, int resolution) {
    if (hCount < 2 || vCount < 2) return 0;
    CellParam p;
    initCellParam(&p, resolution);
    CellWork w;
    // Later steps need a grid record even if the caller wants none, so a null grid selects the
    // local one, which the destructor releases.
    GridInfo* gi = grid ? grid : &w.local;
    const auto fail = [&](int rc) {
        releaseTableCellList(cellCount, cells);
        releaseCellAreaList(areaCount, areas);
        releaseGridInfo(gi);
        return rc;
    };
    if (sortKeisenLines(hCount, vCount, &w.hEntries, &w.vEntries, hLines, vLines)) return fail(1);
    if (makeGridCoords(w.hEntries, hCount, &w.rows, &w.rowCount, &p)) return fail(1);
    if (makeGridCoords(w.vEntries, vCount, &w.columns, &w.columnCount, &p)) return fail(1);
    if (w.rowCount < 2 || w.columnCount < 2) return 0;
    const int C = w.columnCount, R = w.rowCount;
    if (allocNodeGrid(&w.grid, R, C)) {
        w.grid = nullptr;
        return fail(1);
    }
    // The attach steps look for crossings through these presence marks, so both directions must be
    // marked before either is attached. Pruning follows the extensions, so a segment that an
    // extension connects is not cut off first.
    markLinePresence(w.hEntries, hCount, w.grid, w.columns, C, &p);
    markLinePresence(w.vEntries, vCount, w.grid, w.rows, R, &p);
    attachHorizontalSegments(w.hEntries, hCount, w.grid, w.columns, C, &p);
    attachVerticalSegments(w.vEntries, vCount, w.grid, w.rows, R, &p);
    extendHorizontalSegments(w.hEntries, hCount, w.grid, w.columns, C, &p);
    extendVerticalSegments(w.vEntries, vCount, w.grid, w.rows, R, &p);
    pruneDanglingSegments(w.grid, C, R);
    placeNodes(w.grid, w.columns, w.rows, C, R);
    measureRuns(w.grid, C, R);
    classifyNodes(C, w.grid, R);

    if (allocSlotGrid(&w.slots, C, R)) {
        w.slots = nullptr;
        return fail(1);
    }
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            if (!(w.grid[c][r].flags & kNodeTopLeft)) continue;
            CellCandidate* list = nullptr;
            int found = 0;
            if (findCellCandidates(w.grid, c, r, C, R, &list, &found, &p)) return fail(1);
            if (!found) {
                tracked_free(list, kCellExtractUnit, __LINE__);
                continue;
            }
            // From here the slot grid holds the list, and the destructor frees it through the
            // slots.
            w.slots[c][r] = CandidateSlot{found, found, list};
            // The sort entries point into hLines and vLines, so a stretched line is also seen
            // through its entry, whose centre and coordinate stay as computed before.
            stretchLinesToCandidates(found, list, w.grid, hLines, vLines);
        }
    if (chooseCandidates(C, R, w.slots, &p)) return fail(1);
    if (buildTableCells(w.grid, C, R, vCount, hCount, vLines, hLines, w.slots, cellCount, cells, &p)) return fail(1);
    if (*cellCount <= 0) return 0;
    mergeBrokenEdges(w.grid, C, R, *cellCount, *cells, hLines, vLines);
    renumberUsedLines(vLines, hLines, *cellCount, *cells, hCount, vCount);
    if (makeTableArea(vLines, areas, hLines, *cellCount, *cells, areaCount, &p)) return fail(1);
    if (fillGridInfo(C, R, w.rows, w.columns, hCount, w.hEntries, vCount, w.vEntries, *cellCount, *cells, w.grid,
                     w.slots, gi))
        return fail(1);
    if (fillEnclosedGaps(cellCount, cells, gi, w.grid, hLines, vLines)) return fail(1);
    if (const int rc = buildGridInfo(gi, *cellCount, *cells)) return fail(rc);
    if (reorderCells(gi, *cellCount, *cells)) return fail(1);
    if (makeBlockAreas(&p, gi, areaCount, areas, *cellCount, *cells, hLines, vLines)) return fail(1);
    return 0;
}
