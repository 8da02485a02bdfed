// Cell candidates: closed clockwise contours through the node grid from a
// top-left corner node back to it, and the stretching of the lines at their
// corners.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcTableMain2/CellExtract.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kCellCandidatesUnit = "SrcTableMain2/CellCandidates";

int ClampConfidence(int v) { return v < 0 ? 0 : (v > 100 ? 100 : v); }

// Position of the highest set bit, for example 3 for 8; it turns a node flag into its index in the
// confidence table. Both 0 and 1 give 0.
int BitIndex(uint32_t bit) {
    int k = 0;
    while (bit > 1) {
        bit >>= 1;
        ++k;
    }
    return k;
}

int Confidence(const GridNode& n, uint32_t bit) { return ClampConfidence(n.confidence[BitIndex(bit)]); }

// Per walking direction (right, down, left, up): the clockwise corner, the
// counter-clockwise turn, the pass and the segment that points inside.
constexpr uint32_t kClockwise[4] = {kNodeTopRight, kNodeBottomRight, kNodeBottomLeft, kNodeTopLeft};
// The tables in this block are indexed by walking direction, so their order has to match the
// direction constants used in traceCellContour.
constexpr uint32_t kCounter[4] = {kNodeTurnLeftUp, kNodeTurnUpRight, kNodeTurnRightDown, kNodeTurnDownLeft};
constexpr uint32_t kPass[4] = {kNodePassHorzDown, kNodePassVertLeft, kNodePassHorzUp, kNodePassVertRight};
constexpr uint32_t kInside[4] = {kSegDown, kSegLeft, kSegUp, kSegRight};

// Appends a copy of the path to the list. The grown list is handed back at once, because the old
// pointer is no longer valid, but count rises only when the record is complete, so cleanup never
// meets a half-built one.
int RecordCandidate(const ContourCorner* path, int depth, int passes, int score, CellCandidate** list, int* count) {
    auto* grown = static_cast<CellCandidate*>(
        tracked_realloc(*list, sizeof(CellCandidate) * static_cast<size_t>(*count + 1), kCellCandidatesUnit, __LINE__));
    if (!grown) return 1;
    *list = grown;
    CellCandidate& c = grown[*count];
    std::memset(&c, 0, sizeof(c));
    c.cornerList = static_cast<ContourCorner*>(
        tracked_calloc(static_cast<size_t>(depth), sizeof(ContourCorner), kCellCandidatesUnit, __LINE__));
    if (!c.cornerList) return 1;
    std::memcpy(c.cornerList, path, sizeof(ContourCorner) * static_cast<size_t>(depth));
    c.corners = depth;
    c.passes = passes;
    c.score = score;
    // Integer mean over corners and counted passes: 4 corners, 2 passes and a score of 480 give
    // 80. The divisor is not 0, as a closed contour has at least four corners.
    c.meanScore = score / (depth + passes);
    c.minColumn = c.maxColumn = path[0].column;
    c.minRow = c.maxRow = path[0].row;
    for (int i = 0; i < depth; ++i) {
        const ContourCorner& a = path[i];
        // The modulo adds the closing side from the last corner back to the first. Lengths are in
        // grid steps, not pixels.
        const ContourCorner& b = path[(i + 1) % depth];
        c.perimeter += std::abs(b.column - a.column) + std::abs(b.row - a.row);
        c.minColumn = std::min(c.minColumn, a.column);
        c.maxColumn = std::max(c.maxColumn, a.column);
        c.minRow = std::min(c.minRow, a.row);
        c.maxRow = std::max(c.maxRow, a.row);
    }
    ++*count;
    return 0;
}

// A line's record is its centre segment: on a turned page a vertical line's x and a horizontal line's y may fall
// from its start to its end, so the box is taken from the lower and the higher end on each axis (else a sloped line
// would count as apart from the cell it bounds and have its end moved across onto the cell's corner).
void Widen(KeisenLine& l, int minX, int maxX, int minY, int maxY) {
    uint16_t& lowX = l.x0 <= l.x1 ? l.x0 : l.x1;
    uint16_t& highX = l.x0 <= l.x1 ? l.x1 : l.x0;
    uint16_t& lowY = l.y0 <= l.y1 ? l.y0 : l.y1;
    uint16_t& highY = l.y0 <= l.y1 ? l.y1 : l.y0;
    // A line that overlaps or touches the box on both axes is left alone. Otherwise its nearer end
    // is pulled to the box: x from 50 to 100 against a box from 20 to 40 becomes 40 to 100.
    if (!(lowX > maxX || highX < minX || lowY > maxY || highY < minY)) return;
    lowX = static_cast<uint16_t>(std::min<int>(lowX, maxX));
    highX = static_cast<uint16_t>(std::max<int>(highX, minX));
    lowY = static_cast<uint16_t>(std::min<int>(lowY, maxY));
    highY = static_cast<uint16_t>(std::max<int>(highY, minY));
}

}  // namespace

// Order for qsort: higher mean score first, then fewer corners.
int compareCandidatesByScore(const void* a, const void* b) {
    const auto* p = static_cast<const CellCandidate*>(a);
    const auto* q = static_cast<const CellCandidate*>(b);
    if (p->meanScore != q->meanScore) return p->meanScore > q->meanScore ? -1 : 1;
    return p->corners < q->corners ? -1 : (p->corners > q->corners ? 1 : 0);
}

// Order for qsort: smaller right end, then smaller bottom end, then higher mean score, then fewer
// corners.
int compareCandidatesByExtent(const void* a, const void* b) {
    const auto* p = static_cast<const CellCandidate*>(a);
    const auto* q = static_cast<const CellCandidate*>(b);
    if (p->maxColumn != q->maxColumn) return p->maxColumn < q->maxColumn ? -1 : 1;
    if (p->maxRow != q->maxRow) return p->maxRow < q->maxRow ? -1 : 1;
    if (p->meanScore != q->meanScore) return p->meanScore > q->meanScore ? -1 : 1;
    return p->corners < q->corners ? -1 : (p->corners > q->corners ? 1 : 0);
}

// Recursive walk along one side of the contour, calling itself at each node where it can turn. The
// turn value is the net number of clockwise quarter turns: a rectangle passes through 0, 1, 2, 3
// and closes at 4. Below -1 or beyond maxCorners the path is given up.
int traceCellContour(ContourCorner* path, int depth, int passes, int turn, NodeGrid grid, int column, int row,
                     int columnCount, int rowCount, CellCandidate** list, int* count, int startColumn, int startRow,
                     int score, int maxCorners) {
    if (turn < -1 || depth > maxCorners) return 0;
    // Tested before the visited flag, because the start node is still marked when the path returns
    // to it.
    if (column == startColumn && row == startRow && turn == 4)
        return RecordCandidate(path, depth, passes, score, list, count);
    GridNode& here = grid[column][row];
    if (here.visited) return 0;
    here.visited = 1;
    // In C++ -1 % 4 is -1, so one net left turn is mapped to direction 3, upwards, by hand.
    const int d = turn == -1 ? 3 : turn % 4;
    // Confidence gathered from passes on this side only, capped at 100; it enters the score at the
    // corner that ends the side.
    int h = 0;
    int c = column, r = row;
    int rc = 0;
    for (;;) {
        if (d == kRight) ++c;
        if (d == kDown) ++r;
        if (d == kLeft) --c;
        if (d == kUp) --r;
        if (c < 0 || r < 0 || c >= columnCount || r >= rowCount) break;
        const GridNode& n = grid[c][r];
        // Walking up, the path ends at a top-left corner that precedes the start in row order,
        // then column order, so the start stays the earlier one of the two.
        if (d == kUp && (n.flags & kNodeTopLeft) && (r < startRow || (r == startRow && c < startColumn))) break;
        // A corner can only be reached when it lies within the path's room.
        if ((n.flags & kClockwise[d]) && depth <= maxCorners) {
            path[depth] = ContourCorner{c, r, static_cast<int32_t>(kClockwise[d])};
            rc = traceCellContour(path, depth + 1, passes, turn + 1, grid, c, r, columnCount, rowCount, list, count,
                                  startColumn, startRow, score + h + Confidence(n, kClockwise[d]), maxCorners);
            // Leaves by break, not return, so that the visited mark is cleared below.
            if (rc) break;
        }
        if ((n.flags & kCounter[d]) && depth <= maxCorners) {
            path[depth] = ContourCorner{c, r, static_cast<int32_t>(kCounter[d])};
            rc = traceCellContour(path, depth + 1, passes, turn - 1, grid, c, r, columnCount, rowCount, list, count,
                                  startColumn, startRow, score + h + Confidence(n, kCounter[d]), maxCorners);
            if (rc) break;
        }
        if (!(n.flags & kPass[d])) break;
        // Only passes with a line running into the cell count; a pass without one changes neither
        // score nor divisor.
        if (n.flags & kInside[d]) {
            h = ClampConfidence(h + Confidence(n, kPass[d]));
            ++passes;
        }
    }
    here.visited = 0;
    return rc;
}

// Collects the contours from one start node, best mean score first, cut to maxStartCandidates when
// there is more than one. On success the caller owns the list and its corner lists; on failure
// both are freed and the outputs are null and 0.
int findCellCandidates(NodeGrid grid, int startColumn, int startRow, int columnCount, int rowCount,
                       CellCandidate** list, int* count, const CellParam* param) {
    *list = nullptr;
    *count = 0;
    // One entry more than maxCorners, since the walk may still write path[maxCorners]. A negative
    // limit gives room for one entry and the walk returns at once.
    const int room = std::max(param->maxCorners, 0) + 1;
    auto* path = static_cast<ContourCorner*>(tracked_calloc(static_cast<size_t>(room), sizeof(ContourCorner), kCellCandidatesUnit, __LINE__));
    if (!path) return 1;
    const int rc = traceCellContour(path, 0, 0, 0, grid, startColumn, startRow, columnCount, rowCount, list, count,
                                    startColumn, startRow, 0, param->maxCorners);
    tracked_free(path, kCellCandidatesUnit, __LINE__);
    if (rc) {
        for (int i = 0; i < *count; ++i) tracked_free((*list)[i].cornerList, kCellCandidatesUnit, __LINE__);
        tracked_free(*list, kCellCandidatesUnit, __LINE__);
        *list = nullptr;
        *count = 0;
        return 1;
    }
    if (*count > 1) {
        std::qsort(*list, static_cast<size_t>(*count), sizeof(CellCandidate), compareCandidatesByScore);
        // Runs after the sort, so the weakest are dropped. Their corner lists must be freed here,
        // because the lowered count hides them from the caller.
        for (int i = param->maxStartCandidates; i < *count; ++i) {
            tracked_free((*list)[i].cornerList, kCellCandidatesUnit, __LINE__);
            (*list)[i].cornerList = nullptr;
        }
        *count = std::min(*count, param->maxStartCandidates);
    }
    return 0;
}

// Finds the horizontal and vertical line that meet in a corner of the given kind. The y comes from
// the horizontal line's centre and the x from the vertical line's. Returns 0 and leaves the
// outputs unset if either line is absent.
int cornerLinesOfNode(const GridNode& node, int kind, int* vLine, int* hLine, int* x, int* y) {
    int h = -1, v = -1;
    if (kind == kNodeTopLeft || kind == kNodeBottomLeft || kind == kNodeTurnUpRight || kind == kNodeTurnRightDown)
        h = kRight;
    if (kind == kNodeTopRight || kind == kNodeBottomRight || kind == kNodeTurnLeftUp || kind == kNodeTurnDownLeft)
        h = kLeft;
    if (kind == kNodeTopLeft || kind == kNodeTopRight || kind == kNodeTurnRightDown || kind == kNodeTurnDownLeft)
        v = kDown;
    if (kind == kNodeBottomRight || kind == kNodeBottomLeft || kind == kNodeTurnLeftUp || kind == kNodeTurnUpRight)
        v = kUp;
    // A corner whose segment was pruned has no line to name.
    if (h < 0 || v < 0 || node.line[h] < 0 || node.line[v] < 0) return 0;
    *hLine = node.line[h];
    *vLine = node.line[v];
    *y = node.centre[h];
    *x = node.centre[v];
    return 1;
}

// For each candidate, takes the pixel box of its corner nodes and stretches the lines named at
// those corners until they reach it. Lines change in place, so later candidates see the widened
// ones.
void stretchLinesToCandidates(int count, const CellCandidate* candidates, NodeGrid grid, KeisenLine* hLines,
                              KeisenLine* vLines) {
    for (int i = 0; i < count; ++i) {
        const CellCandidate& cand = candidates[i];
        if (cand.corners <= 0) continue;
        int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
        for (int k = 0; k < cand.corners; ++k) {
            const GridNode& n = grid[cand.cornerList[k].column][cand.cornerList[k].row];
            minX = std::min(minX, n.x);
            maxX = std::max(maxX, n.x);
            minY = std::min(minY, n.y);
            maxY = std::max(maxY, n.y);
        }
        for (int k = 0; k < cand.corners; ++k) {
            const ContourCorner& cc = cand.cornerList[k];
            int v, h, x, y;
            // The skip is needed because v and h hold no value when the corner has no lines.
            if (!cornerLinesOfNode(grid[cc.column][cc.row], cc.kind, &v, &h, &x, &y)) continue;
            Widen(vLines[v], minX, maxX, minY, maxY);
            Widen(hLines[h], minX, maxX, minY, maxY);
        }
    }
}

int allocSlotGrid(SlotGrid* slots, int columnCount, int rowCount) {
    *slots = static_cast<SlotGrid>(tracked_calloc(static_cast<size_t>(columnCount), sizeof(CandidateSlot*), kCellCandidatesUnit, __LINE__));
    if (!*slots) return 1;
    for (int c = 0; c < columnCount; ++c) {
        (*slots)[c] = static_cast<CandidateSlot*>(
            tracked_calloc(static_cast<size_t>(rowCount), sizeof(CandidateSlot), kCellCandidatesUnit, __LINE__));
        if (!(*slots)[c]) {
            // Columns not reached yet are null from the zeroed table, and the freeing function
            // steps over them.
            freeCandidateSlots(columnCount, *slots, rowCount);
            *slots = nullptr;
            return 1;
        }
    }
    return 0;
}

void freeCandidateSlots(int columnCount, SlotGrid slots, int rowCount) {
    if (!slots) return;
    for (int c = 0; c < columnCount; ++c) {
        if (!slots[c]) continue;
        for (int r = 0; r < rowCount; ++r) {
            CandidateSlot& s = slots[c][r];
            // Runs to allocated rather than inUse, because chooseCandidates lowers inUse while the
            // cut candidates still own their corner lists.
            for (int i = 0; s.candidates && i < s.allocated; ++i) {
                tracked_free(s.candidates[i].cornerList, kCellCandidatesUnit, __LINE__);
                tracked_free(s.candidates[i].units, kCellCandidatesUnit, __LINE__);
            }
            tracked_free(s.candidates, kCellCandidatesUnit, __LINE__);
        }
        tracked_free(slots[c], kCellCandidatesUnit, __LINE__);
    }
    tracked_free(slots, kCellCandidatesUnit, __LINE__);
}
