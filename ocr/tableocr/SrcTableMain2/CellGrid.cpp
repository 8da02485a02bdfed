// Row and column coordinates from the ruled lines, and the node grid: which
// line segments meet at each crossing and how sure each one is.
#include "ocr/tableocr/LibrarySettings.h"
#include "ocr/tableocr/SrcTableMain2/CellExtract.h"
#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kCellGridUnit = "SrcTableMain2/CellGrid";

// Relies on the segment flags being consecutive bits in the order of the direction enum: direction
// 2 gives 0x1000 << 2 = 0x4000, the left segment. Opposite relies on the same order, so up (3)
// gives (3 + 2) & 3 = 1, down.
constexpr uint32_t SegBit(int d) { return kSegRight << d; }
constexpr int Opposite(int d) { return (d + 2) & 3; }

int Clamp100(int v) { return v < 0 ? 0 : (v > 100 ? 100 : v); }

// One line seen along its own direction: the nodes it passes, the
// coordinates along it, its ends and the field directions.
struct LineAxis {
    // The same code serves both directions: a horizontal line varies the column and keeps its row
    // fixed, a vertical one the other way round. Crossed therefore reads the presence mark of the
    // other direction.
    NodeGrid grid;
    bool horizontal;
    int fixed;  // row of a horizontal line, column of a vertical one
    const GridCoord* along;
    int count;
    GridNode& Node(int i) const { return horizontal ? grid[i][fixed] : grid[fixed][i]; }
    bool Crossed(int i) const { return horizontal ? Node(i).vPresent != 0 : Node(i).hPresent != 0; }
    int Pos(int i) const { return along[i].position; }
    int Forward() const { return horizontal ? kRight : kDown; }
    int Backward() const { return horizontal ? kLeft : kUp; }
};

struct LineEnds {
    int a0, a1;  // ends along the line
    int centre;  // centre across
    int index, kind;
    int reachStart, reachEnd;
};

// Centres round half up, so edges at 10 and 13 give 12. Of the two reach values at an end the
// larger counts, and AttachSegments adds it to the tolerance for that end.
LineEnds EndsOf(const LineSortEntry& e) {
    const KeisenLine& l = *e.line;
    LineEnds r{};
    r.a0 = e.horizontal ? l.x0 : l.y0;
    r.a1 = e.horizontal ? l.x1 : l.y1;
    r.centre = e.horizontal ? (l.y0 + l.y1 + 1) / 2 : (l.x0 + l.x1 + 1) / 2;
    r.index = e.index;
    r.kind = l.kind;
    r.reachStart = std::max(l.startReachA, l.startReachB);
    r.reachEnd = std::max(l.endReachA, l.endReachB);
    return r;
}

// The segment of direction d from node i to its neighbour, with the score at
// node i's end and the score at the neighbour's end.
void AddSegment(const LineAxis& ax, int i, const LineEnds& e, int scoreHere, int scoreThere) {
    GridNode& a = ax.Node(i);
    GridNode& b = ax.Node(i + 1);
    const int f = ax.Forward(), k = ax.Backward();
    a.flags |= SegBit(f);
    a.score[f] = scoreHere;
    a.line[f] = e.index;
    a.kind[f] = e.kind;
    a.centre[f] = e.centre;
    b.flags |= SegBit(k);
    b.score[k] = scoreThere;
    b.line[k] = e.index;
    b.kind[k] = e.kind;
    b.centre[k] = e.centre;
}

// Tells whether the line can start at node c: 1 for a start within the normal tolerance, 2 within
// the loose one, 0 for neither. When the next coordinate is crossed too, half the gap caps both
// tolerances, so a line starting nearer the next node is not tied to this one. With nodes at 100
// and 121 the cap is 11: a start at 110 can pass, since 99 < 100, but one at 111 cannot.
int StartState(const LineAxis& ax, int c, const LineEnds& e, int tS, const CellParam& p) {
    const int cap = (c + 1 < ax.count && ax.Crossed(c) && ax.Crossed(c + 1)) ? (ax.Pos(c + 1) - ax.Pos(c) + 1) / 2
                                                                             : p.looseEndTol;
    if (e.a0 - std::min(tS, cap) < ax.Pos(c)) return 1;
    if (e.a0 - std::min(p.looseEndTol, cap) < ax.Pos(c)) return 2;
    return 0;
}

// Walks the crossed coordinates of each line with one open start node s and its state, and joins s
// to the next crossing the line reaches well enough. Needs the presence marks of the other
// direction and the coordinates set by makeGridCoords.
void AttachSegments(const LineSortEntry* entries, int count, NodeGrid grid, const GridCoord* along, int alongCount,
                    const CellParam& p) {
    for (int n = 0; n < count; ++n) {
        if (entries[n].coordinate < 0) continue;
        const LineAxis ax{grid, entries[n].horizontal != 0, entries[n].coordinate, along, alongCount};
        const LineEnds e = EndsOf(entries[n]);
        const int tS = p.endTol + e.reachStart, tE = p.endTol + e.reachEnd;
        int state = ax.Crossed(0) ? StartState(ax, 0, e, tS, p) : 0;
        int s = 0;
        for (int c = 1; c < alongCount; ++c) {
            if (!ax.Crossed(c)) continue;
            const int X = ax.Pos(c);
            // If the next crossing is still at or before the line's start, the line covers nothing
            // between the two, so the open start is dropped and this node may become the start
            // instead.
            if (state != 0 && X <= e.a0) state = 0;
            const int endState = X < e.a1 + tE ? 1 : (X < e.a1 + p.looseEndTol ? 2 : 0);
            bool accepted = false;
            if (state != 0 && endState != 0) {
                int score = 100;
                if (state == 1 && endState == 1) {
                    accepted = true;
                } else {
                    // With a loose end, the line must really cover more than two thirds of the
                    // gap; a firm end counts as reaching its node. Between nodes at 100 and 200, a
                    // loose start at 125 and a firm end cover 75, and 225 > 200 is accepted with
                    // score 85. Two loose ends score 70.
                    const int A = state == 2 ? e.a0 : ax.Pos(s);
                    const int B = endState == 2 ? e.a1 : X;
                    accepted = 3 * (B - A) > 2 * (X - ax.Pos(s));
                    score = (state == 2 && endState == 2) ? 70 : 85;
                }
                // Coordinates between s and c that have no crossing still get segments, so the
                // chain of nodes has no hole. The lowered score goes only to the two outer ends:
                // for s = 2 and c = 5, to node 2 forward and node 5 backward.
                if (accepted)
                    for (int k = s; k < c; ++k) AddSegment(ax, k, e, k == s ? score : 100, k == c - 1 ? score : 100);
            }
            // After a rejected gap the old start stays open and is tried against the next
            // crossing. Otherwise this node becomes the candidate start, except for the last one,
            // which has no neighbour to run to.
            if (c < alongCount - 1 && (accepted || state == 0)) {
                state = StartState(ax, c, e, tS, p);
                s = state == 0 ? 0 : c;
            }
        }
    }
}

// The score of a segment added past the last crossing: 110 at the line's
// end, falling with the distance past it.
int ExtensionScore(int past, int fromCrossing, const CellParam& p) {
    int d = fromCrossing >= 5 * p.nodeReach ? p.nodeReach : std::max(fromCrossing, p.nodeReach) / 5;
    if (d < 1) d = 1;
    return Clamp100(110 - (110 * past) / d);
}

// Lengthens attached lines that stick out past their outermost real crossing to coordinates
// AttachSegments did not join. It reads segments of the other direction, so both attach passes
// must come first; horizontal extensions in turn count as crossings when the vertical lines are
// extended.
void ExtendSegments(const LineSortEntry* entries, int count, NodeGrid grid, const GridCoord* along, int alongCount,
                    const CellParam& p) {
    for (int n = 0; n < count; ++n) {
        if (entries[n].coordinate < 0) continue;
        const LineAxis ax{grid, entries[n].horizontal != 0, entries[n].coordinate, along, alongCount};
        const LineEnds e = EndsOf(entries[n]);
        const int f = ax.Forward(), b = ax.Backward();
        const uint32_t crossing = ax.horizontal ? kSegVertical : kSegHorizontal;
        // The line index is compared because several lines can share one coordinate, and only the
        // stretch carrying this line's own segments may be extended. A line without such a segment
        // is skipped.
        int first = -1, last = -1;
        for (int i = 0; i < alongCount; ++i) {
            const GridNode& nd = ax.Node(i);
            if (first < 0 && (nd.flags & SegBit(f)) && nd.line[f] == e.index) first = i;
            if ((nd.flags & SegBit(b)) && nd.line[b] == e.index) last = i;
        }
        if (first < 0 || last < 0) continue;
        // The outermost nodes of that stretch where a segment across the line meets it; the
        // overhang is measured from these, not from the ends of the attached stretch.
        int c0 = -1, c1 = -1;
        for (int i = first; i <= last; ++i)
            if (ax.Node(i).flags & crossing) {
                if (c0 < 0) c0 = i;
                c1 = i;
            }
        if (c0 < 0) continue;
        const int dl = ax.Pos(c0) - e.a0;
        if (dl >= p.overhangMin) {
            int added = 0, lastScore = 0;
            for (int k = first - 1; k >= 0; --k) {
                const int X = ax.Pos(k);
                // The line's end may lie at most nodeReach short of the coordinate, and the
                // overhang must exceed four fifths of the way from the crossing. For a coordinate
                // 100 away an overhang of 81 passes (405 > 400) and one of 80 stops the walk.
                // Starting next to the attached stretch and stopping at the first failure keeps
                // the segments connected.
                if (e.a0 - X > p.nodeReach || 5 * dl <= 4 * (ax.Pos(c0) - X)) break;
                lastScore = ExtensionScore(e.a0 - X, ax.Pos(c0) - X, p);
                AddSegment(ax, k, e, lastScore, 100);
                ++added;
            }
            // The crossing takes over the score of the outermost segment added, so a corner formed
            // there is as doubtful as the extension itself.
            GridNode& at = ax.Node(c0);
            if (added && (at.flags & SegBit(b))) at.score[b] = lastScore;
        }
        const int dr = e.a1 - ax.Pos(c1);
        if (dr >= p.overhangMin) {
            int added = 0, lastScore = 0;
            for (int k = last + 1; k < alongCount; ++k) {
                const int X = ax.Pos(k);
                if (X - e.a1 > p.nodeReach || 5 * dr <= 4 * (X - ax.Pos(c1))) break;
                lastScore = X == ax.Pos(c1) ? 100 : ExtensionScore(X - e.a1, X - ax.Pos(c1), p);
                AddSegment(ax, k - 1, e, 100, lastScore);
                ++added;
            }
            GridNode& at = ax.Node(c1);
            if (added && (at.flags & SegBit(f))) at.score[f] = lastScore;
        }
    }
}

int SegmentCount(uint32_t flags) {
    int n = 0;
    for (int d = 0; d < 4; ++d) n += (flags & SegBit(d)) ? 1 : 0;
    return n;
}

void Step(int d, int* c, int* r) {
    if (d == kRight) ++*c;
    if (d == kDown) ++*r;
    if (d == kLeft) --*c;
    if (d == kUp) --*r;
}

// Clears one end only; the caller must clear the neighbour's end as well. The stored kind and
// centre remain, and placeNodes still reads the centre.
void RemoveSegment(GridNode& n, int d) {
    n.flags &= ~SegBit(d);
    n.score[d] = 0;
    n.line[d] = -1;
}

}  // namespace

// Scales the tolerances with the resolution, of which only the low 16 bits are used, as a signed
// value. Adding 1000 before dividing by 2000 rounds to nearest; the formulas without it truncate.
// Resolution 300 gives nodeReach 60, endTol 8, looseEndTol 30, clusterDist 8, overlapMargin 15 and
// innerMargin 3. Four further limits depend on the extract parameters.
void initCellParam(CellParam* param, int resolution) {
    const int r = static_cast<int16_t>(resolution);
    const int p4 = tableocr::ExtractParam(4), p5 = tableocr::ExtractParam(5), p6 = tableocr::ExtractParam(6);
    param->nodeReach = (400 * r + 1000) / 2000;
    param->endTol = (r + 20) * 50 / 2000;
    param->looseEndTol = (r + 5) * 200 / 2000;
    param->clusterDist = (r + 20) * 50 / 2000;
    param->overlapMargin = (r + 10) * 100 / 2000;
    param->maxStartCandidates = 5;
    param->busyRowCandidates = 2;
    param->thinLineLimit = (10 * p4 * r + 1000) / 2000;
    param->innerMargin = (20 * r + 1000) / 2000;
    param->tinyLineLen = (10 * p5 * r + 1000) / 2000;
    param->overhangMin = (10 * p6 * r + 1000) / 2000;
    param->maxCorners = tableocr::ExtractParam(7);
}

// Orders by position across the line, then along it; both entries must have the same direction.
// Sums of the edges are compared instead of rounded centres, so edges 10 and 13 sort before 11 and
// 13 although both centres round to 12.
int compareLineEntries(const void* a, const void* b) {
    const auto* p = static_cast<const LineSortEntry*>(a);
    const auto* q = static_cast<const LineSortEntry*>(b);
    const KeisenLine &l = *p->line, &m = *q->line;
    const int across1 = p->horizontal ? l.y0 + l.y1 : l.x0 + l.x1, across2 = p->horizontal ? m.y0 + m.y1 : m.x0 + m.x1;
    if (across1 != across2) return across1 < across2 ? -1 : 1;
    const int along1 = p->horizontal ? l.x0 + l.x1 : l.y0 + l.y1, along2 = p->horizontal ? m.x0 + m.x1 : m.y0 + m.y1;
    if (along1 != along2) return along1 < along2 ? -1 : 1;
    // Equal lines keep their input order, so that every run sorts alike.
    return p->index < q->index ? -1 : (p->index > q->index ? 1 : 0);
}

// Builds one sorted entry list per direction without moving the lines themselves. Entries point
// into the caller's arrays, which must stay in place while the entries are used, and index keeps
// the position there, which is what the nodes later store. On failure nothing is handed out.
int sortKeisenLines(int hCount, int vCount, LineSortEntry** hEntries, LineSortEntry** vEntries, KeisenLine* hLines,
                    KeisenLine* vLines) {
    LineSortEntry* lists[2] = {nullptr, nullptr};
    const int counts[2] = {hCount, vCount};
    KeisenLine* lines[2] = {hLines, vLines};
    for (int d = 0; d < 2; ++d) {
        lists[d] = static_cast<LineSortEntry*>(tracked_calloc(static_cast<size_t>(std::max(counts[d], 1)),
                                                              sizeof(LineSortEntry), kCellGridUnit, __LINE__));
        if (!lists[d]) {
            tracked_free(lists[0], kCellGridUnit, __LINE__);
            return 1;
        }
        for (int i = 0; i < counts[d]; ++i) lists[d][i] = LineSortEntry{&lines[d][i], d == 0 ? 1 : 0, i, 0, 0};
        std::qsort(lists[d], static_cast<size_t>(counts[d]), sizeof(LineSortEntry), compareLineEntries);
        for (int i = 0; i < counts[d]; ++i) {
            const KeisenLine& l = *lists[d][i].line;
            lists[d][i].centre = d == 0 ? (l.y0 + l.y1 + 1) / 2 : (l.x0 + l.x1 + 1) / 2;
            // Only a starting value; makeGridCoords replaces it with the shared coordinate or -1.
            lists[d][i].coordinate = i;
        }
    }
    *hEntries = lists[0];
    *vEntries = lists[1];
    return 0;
}

// Thin in one direction and short in the other, whichever way it runs. With a limit of 15, a line
// of extent 14 by 1 is tiny, while 14 by 2 is kept.
int isTinyLine(const KeisenLine* line, const CellParam* param) {
    const int w = line->x1 - line->x0, h = line->y1 - line->y0;
    return (w <= 1 && h < param->tinyLineLen) || (h <= 1 && w < param->tinyLineLen);
}

// Decides whether line k leaves the coordinate of the nearest earlier line that is not ignored. It
// walks back through that group until one member settles the question; if none does, the line
// joins. Entries before k must already have their coordinates.
int startsNewCoord(int k, const LineSortEntry* entries, int clusterDist, int overlapMargin) {
    int nearest = -1;
    for (int j = k - 1; j >= 0 && nearest < 0; --j)
        if (entries[j].coordinate >= 0) nearest = j;
    if (nearest < 0) return 1;
    const int group = entries[nearest].coordinate;
    const KeisenLine& Q = *entries[k].line;
    const int h = clusterDist / 2;
    const bool horizontal = entries[k].horizontal != 0;
    for (int j = k - 1; j >= 0; --j) {
        if (entries[j].coordinate < 0) continue;
        if (entries[j].coordinate != group) return 0;
        if (std::abs(entries[j].centre - entries[k].centre) > clusterDist) return 1;
        const KeisenLine& P = *entries[j].line;
        const int pa0 = horizontal ? P.x0 : P.y0, pa1 = horizontal ? P.x1 : P.y1;
        const int qa0 = horizontal ? Q.x0 : Q.y0, qa1 = horizontal ? Q.x1 : Q.y1;
        const int pc0 = horizontal ? P.y0 : P.x0, pc1 = horizontal ? P.y1 : P.x1;
        const int qc0 = horizontal ? Q.y0 : Q.x0, qc1 = horizontal ? Q.y1 : Q.x1;
        // Lines that overlap lengthwise by at least the margin run side by side, and a gap across
        // of more than half the cluster distance separates them. With clusterDist 8, edges 10 to
        // 12 and 17 to 19 have centres only 7 apart, yet 12 + 4 < 17 starts a new coordinate.
        // Pieces that nearly meet end to end are taken as one broken line and join at once.
        if (!(pa1 - overlapMargin < qa0) && !(qa1 - overlapMargin < pa0)) {
            if (pc1 + h < qc0 || qc1 + h < pc0) return 1;
        } else if (qa0 <= pa1 + h && pa0 <= qa1 + h) {
            return 0;
        }
    }
    return 0;
}

// Groups the sorted lines into coordinates, each placed at the truncated mean of its lines'
// centres: 100, 102 and 105 give 102. Because groups are consecutive in sorted order, positions
// never decrease, which the walks along a line depend on. If all lines are tiny, the result is a
// null list with count 0 and still success; otherwise the caller owns the list.
int makeGridCoords(LineSortEntry* entries, int count, GridCoord** coords, int* coordCount, const CellParam* param) {
    *coords = nullptr;
    *coordCount = 0;
    auto* list = static_cast<GridCoord*>(
        tracked_calloc(static_cast<size_t>(std::max(count, 1)), sizeof(GridCoord), kCellGridUnit, __LINE__));
    if (!list) return 1;
    int n = 0, emitted = 0;
    int64_t sum = 0;
    for (int k = 0; k < count; ++k) {
        if (isTinyLine(entries[k].line, param)) {
            entries[k].coordinate = -1;
            continue;
        }
        if (n > 0 && startsNewCoord(k, entries, param->clusterDist, param->overlapMargin)) {
            list[emitted] = GridCoord{static_cast<int32_t>(sum / n), emitted};
            ++emitted;
            sum = 0;
            n = 0;
        }
        sum += entries[k].centre;
        entries[k].coordinate = emitted;
        ++n;
    }
    if (n > 0) {
        list[emitted] = GridCoord{static_cast<int32_t>(sum / n), emitted};
        ++emitted;
    }
    if (emitted == 0) {
        tracked_free(list, kCellGridUnit, __LINE__);
        return 0;
    }
    *coords = list;
    *coordCount = emitted;
    return 0;
}

// Takes rows before columns, although the grid is indexed [column][row]. The zeroed memory means
// no flags, scores or centres, and leaves columns not yet made null when a failed allocation
// releases the partial grid.
int allocNodeGrid(NodeGrid* grid, int rowCount, int columnCount) {
    *grid = static_cast<NodeGrid>(tracked_calloc(static_cast<size_t>(columnCount), sizeof(GridNode*), kCellGridUnit, __LINE__));
    if (!*grid) return 1;
    for (int c = 0; c < columnCount; ++c) {
        auto* column = static_cast<GridNode*>(tracked_calloc(static_cast<size_t>(rowCount), sizeof(GridNode), kCellGridUnit, __LINE__));
        if (!column) {
            freeNodeGrid(*grid, columnCount);
            *grid = nullptr;
            return 1;
        }
        // Zero is a valid line index, so an absent line needs -1.
        for (int r = 0; r < rowCount; ++r) std::fill(column[r].line, column[r].line + 4, -1);
        (*grid)[c] = column;
    }
    return 0;
}

void freeNodeGrid(NodeGrid grid, int columnCount) {
    if (!grid) return;
    for (int c = 0; c < columnCount; ++c) tracked_free(grid[c], kCellGridUnit, __LINE__);
    tracked_free(grid, kCellGridUnit, __LINE__);
}

// Marks the nodes a line passes or comes close to, in the field of its own direction; other holds
// the coordinates of the opposite direction. This is wider than having a segment: with nodeReach
// 60, a line from 100 to 500 marks positions 41 to 559.
void markLinePresence(const LineSortEntry* entries, int count, NodeGrid grid, const GridCoord* other, int otherCount,
                      const CellParam* param) {
    for (int n = 0; n < count; ++n) {
        const LineSortEntry& e = entries[n];
        if (e.coordinate < 0) continue;
        const int a0 = e.horizontal ? e.line->x0 : e.line->y0, a1 = e.horizontal ? e.line->x1 : e.line->y1;
        for (int i = 0; i < otherCount; ++i) {
            const int X = other[i].position;
            if (!(a0 - param->nodeReach < X && X < a1 + param->nodeReach)) continue;
            if (e.horizontal)
                grid[i][e.coordinate].hPresent = 1;
            else
                grid[e.coordinate][i].vPresent = 1;
        }
    }
}

void attachHorizontalSegments(const LineSortEntry* entries, int count, NodeGrid grid, const GridCoord* columns,
                              int columnCount, const CellParam* param) {
    AttachSegments(entries, count, grid, columns, columnCount, *param);
}

void attachVerticalSegments(const LineSortEntry* entries, int count, NodeGrid grid, const GridCoord* rows,
                            int rowCount, const CellParam* param) {
    AttachSegments(entries, count, grid, rows, rowCount, *param);
}

void extendHorizontalSegments(const LineSortEntry* entries, int count, NodeGrid grid, const GridCoord* columns,
                              int columnCount, const CellParam* param) {
    ExtendSegments(entries, count, grid, columns, columnCount, *param);
}

void extendVerticalSegments(const LineSortEntry* entries, int count, NodeGrid grid, const GridCoord* rows, int rowCount,
                            const CellParam* param) {
    ExtendSegments(entries, count, grid, rows, rowCount, *param);
}

// Cuts the segment of a node that has exactly one, at both ends, and moves the position to the
// neighbour. A result of 1 asks the caller to test that neighbour, which may now be left with a
// single segment; 0 ends the chase.
int pruneDanglingStep(NodeGrid grid, int columnCount, int rowCount, int* column, int* row) {
    GridNode& n = grid[*column][*row];
    if (SegmentCount(n.flags) != 1) return 0;
    int d = 0;
    while (!(n.flags & SegBit(d))) ++d;
    int c = *column, r = *row;
    Step(d, &c, &r);
    RemoveSegment(n, d);
    if (c < 0 || r < 0 || c >= columnCount || r >= rowCount) return 0;
    RemoveSegment(grid[c][r], Opposite(d));
    *column = c;
    *row = r;
    return 1;
}

// One sweep is enough, because removing a segment can leave only the neighbour newly dangling, and
// the inner loop follows it at once. A tail of three segments on a junction goes in three steps
// and stops where at least two segments remain. Lines that enclose nothing and end freely
// disappear this way.
void pruneDanglingSegments(NodeGrid grid, int columnCount, int rowCount) {
    for (int c = 0; c < columnCount; ++c)
        for (int r = 0; r < rowCount; ++r) {
            int cc = c, rr = r;
            while (pruneDanglingStep(grid, columnCount, rowCount, &cc, &rr)) {
            }
        }
}

// Moves each node from the averaged coordinate to the lines that meet there: vertical segments
// give x, horizontal ones y. Down at 100 and up at 103 give 102. A centre of 0 counts as absent,
// and with both absent the coordinate's position is used.
void placeNodes(NodeGrid grid, const GridCoord* columns, const GridCoord* rows, int columnCount, int rowCount) {
    const auto mean = [](int a, int b, int fallback) {
        if (a && b) return (a + b + 1) / 2;
        return a ? a : (b ? b : fallback);
    };
    for (int c = 0; c < columnCount; ++c)
        for (int r = 0; r < rowCount; ++r) {
            GridNode& n = grid[c][r];
            n.x = mean(n.centre[kDown], n.centre[kUp], columns[c].position);
            n.y = mean(n.centre[kRight], n.centre[kLeft], rows[r].position);
        }
}

// Runs are counted in grid steps, not pixels, and stored at both ends. Junctions at nodes 1 and 4
// with plain nodes between them each get 3 towards the other. A run that never reaches a second
// junction stays 0. Pruning must be done first, since the walk follows the segment flags.
void measureRuns(NodeGrid grid, int columnCount, int rowCount) {
    // Along one line of nodes: runs between junctions (a node with a segment
    // across the line as well).
    const auto walk = [](auto node, int count, int fwd, int back, uint32_t junction) {
        int open = -1;
        for (int i = 0; i < count; ++i) {
            GridNode& n = node(i);
            const bool isJunction = (n.flags & junction) != 0;
            if (open >= 0) {
                if (n.flags & SegBit(back)) {
                    if (isJunction) {
                        node(open).run[fwd] = i - open;
                        n.run[back] = i - open;
                        // The closing junction also opens the next run if the line goes on from
                        // it.
                        open = (n.flags & SegBit(fwd)) ? i : -1;
                    }
                    continue;
                }
                open = -1;
            }
            if ((n.flags & SegBit(fwd)) && isJunction) open = i;
        }
    };
    for (int c = 0; c < columnCount; ++c)
        walk([&](int i) -> GridNode& { return grid[c][i]; }, rowCount, kDown, kUp, kSegHorizontal);
    for (int r = 0; r < rowCount; ++r)
        walk([&](int i) -> GridNode& { return grid[i][r]; }, columnCount, kRight, kLeft, kSegVertical);
}

// Treats the four scores as percentages and multiplies them: a segment the shape needs counts with
// its score, one that must be missing with 100 minus its score. With up and down 100, right 85 and
// left 0, top-left and bottom-left get 85, the pass on the right 15 and the pass on the left 100.
void classifyNodes(int columnCount, NodeGrid grid, int rowCount) {
    for (int c = 0; c < columnCount; ++c)
        for (int r = 0; r < rowCount; ++r) {
            GridNode& n = grid[c][r];
            const int R = n.score[kRight], D = n.score[kDown], L = n.score[kLeft], U = n.score[kUp];
            // The order here and in set must match flag bits 0x0001 to 0x0800, since entry k
            // becomes bit k.
            const int values[12] = {
                D * R / 100,
                D * L / 100,
                U * L / 100,
                U * R / 100,
                static_cast<int>(int64_t{100 - D} * (100 - R) * U * L / 1000000),
                static_cast<int>(int64_t{100 - D} * (100 - L) * U * R / 1000000),
                static_cast<int>(int64_t{100 - U} * (100 - L) * D * R / 1000000),
                static_cast<int>(int64_t{100 - U} * (100 - R) * D * L / 1000000),
                (100 - R) * U * D / 10000,
                (100 - D) * L * R / 10000,
                (100 - L) * U * D / 10000,
                (100 - U) * L * R / 10000,
            };
            // Tested on the scores, not the segment flags, so a segment extended with score 0
            // forms no corner. A score of 100 rules out every turn or pass that needs that segment
            // missing. A flag can be set while its confidence truncates to 0, as with two scores
            // of 5.
            const bool set[12] = {
                R && D,
                D && L,
                L && U,
                U && R,
                L && U && R != 100 && D != 100,
                U && R && D != 100 && L != 100,
                R && D && L != 100 && U != 100,
                D && L && U != 100 && R != 100,
                U && D && R != 100,
                R && L && D != 100,
                U && D && L != 100,
                R && L && U != 100,
            };
            // Clears the twelve shape bits and keeps the segment bits above them.
            n.flags &= ~0x0FFFu;
            for (int k = 0; k < 12; ++k) {
                n.confidence[k] = 0;
                if (!set[k]) continue;
                n.flags |= 1u << k;
                n.confidence[k] = static_cast<int8_t>(values[k]);
            }
        }
}
