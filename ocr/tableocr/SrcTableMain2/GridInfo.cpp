// Grid building: how the cells of a table nest (levels and enclosing cells),
// which connected groups of slots form sub-table regions per level, the
// parts of cells that share slots, the blocks of slots covered by one and the
// same set of cells, and the level and region of every line.
#include "ocr/tableocr/SrcTableMain2/GridInfo.h"

#include "ocr/base/TrackedAlloc.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kGridInfoUnit = "SrcTableMain2/GridInfo";

// Label 0 means the slot belongs to no group yet; marked tells whether a cell of the level at hand
// covers it. cellIds holds cell indexes in rising order, because both places that fill it go
// through the cells by index.
struct GridSlot {
    std::vector<int> cellIds;
    int label = 0;
    int marked = 0;
};

// Slots are stored column after column, so with 4 rows slot (2, 1) is entry 2 * 4 + 1 = 9. at()
// makes no range check, so coordinates that may lie outside must pass inside() first.
struct SlotMatrix {
    int columns = 0, rows = 0;
    std::vector<GridSlot> slots;
    GridSlot& at(int c, int r) { return slots[static_cast<size_t>(c) * rows + r]; }
    bool inside(int c, int r) const { return c >= 0 && r >= 0 && c < columns && r < rows; }
};

// Connected area of slots of one level. Its box is in grid coordinates, and the mask tells which
// slots of the box belong to it, since the area need not be a rectangle.
struct GridRegion {
    int column, row, columnSpan, rowSpan;
    std::vector<uint8_t> mask;  // [c * rowSpan + r]
    int label, level;
    // Takes grid coordinates, not coordinates within the box, and answers false for a slot outside
    // the box, so callers can ask about any slot.
    bool has(int c, int r) const {
        const int lc = c - column, lr = r - row;
        return lc >= 0 && lr >= 0 && lc < columnSpan && lr < rowSpan && mask[static_cast<size_t>(lc) * rowSpan + lr];
    }
};

// Box around one group of slots, in coordinates of the region. slotCount is below columnSpan *
// rowSpan when the group does not fill its box, and label 0 marks a group that another one has
// taken in.
struct GroupRect {
    int column, row, columnSpan, rowSpan;
    int label, slotCount;
};

// True when the cells have a line in common, whether as the same side or as opposite sides.
// Negative line indexes stand for no line and never match, so two cells that both lack a left line
// do not count as sharing it.
bool ShareLine(const GridCell& p, const GridCell& q) {
    const auto eq = [](int a, int b) { return a >= 0 && a == b; };
    return eq(p.leftLine, q.leftLine) || eq(p.leftLine, q.rightLine) || eq(p.topLine, q.topLine) ||
           eq(p.topLine, q.bottomLine) || eq(p.rightLine, q.rightLine) || eq(p.rightLine, q.leftLine) ||
           eq(p.bottomLine, q.bottomLine) || eq(p.bottomLine, q.topLine);
}

class GridBuilder {
public:
    GridBuilder(GridInfo* grid, int cellCount, TableCell* cells) : g_(grid), n_(cellCount), cells_(cells) {}

    // The order matters: levels need the filled slot matrix, regions need final levels, part boxes
    // need the merged parts of all regions, and the lines copy the level and region that the cells
    // have at the end.
    int Run() {
        m_.columns = g_->columnCount;
        m_.rows = g_->rowCount;
        m_.slots.resize(static_cast<size_t>(m_.columns) * m_.rows);
        for (int i = 0; i < n_; ++i)
            for (int s = 0; s < C(i).slotCount; ++s) {
                const GridPoint p = C(i).slots[s];
                if (m_.inside(p.column, p.row)) m_.at(p.column, p.row).cellIds.push_back(i);
            }
        assignCellLevels();
        int maxLevel = 0;
        for (int i = 0; i < n_; ++i) maxLevel = std::max(maxLevel, C(i).level);
        for (int level = 0; level <= maxLevel; ++level) buildRegions(level);
        if (regions_.empty()) return 0x50000;
        // Order starts as the cell index and is later changed by swaps alone, so no two cells ever
        // have the same value and comparisons have no ties.
        for (int i = 0; i < n_; ++i) C(i).order = i;
        int label = 0;
        // Labels run from 1 without gaps, as processRegion stores label - 1 in the cells as their
        // region number.
        for (GridRegion& r : regions_)
            if (r.label) r.label = ++label;
        for (GridRegion& r : regions_)
            if (r.label && processRegion(r)) return 1;
        if (addPartBoxes()) return 1;
        markLinesByCells();
        return 0;
    }

private:
    GridCell& C(int i) { return g_->cells[i]; }

    // Levels ------------------------------------------------------------
    bool levelPass(int n) {
        bool assigned = false;
        for (GridSlot& s : m_.slots) {
            if (s.cellIds.empty()) continue;
            int counted = 0, who = -1;
            bool levelTaken = false;
            for (int id : s.cellIds) {
                const int l = C(id).level;
                // Cells that got level n earlier in this pass still count. Otherwise B would look
                // alone in a slot shared with A as soon as A is placed, and both would end on the
                // same level.
                if (l == -1 || l == n) {
                    ++counted;
                    who = id;
                }
                levelTaken |= l == n;
            }
            if (counted == 1 && !levelTaken && C(who).level == -1) {
                C(who).level = C(who).firstLevel = n;
                assigned = true;
            }
        }
        return assigned;
    }

    // Restores the rule that a child is one level deeper than its parent, for all cells below
    // `from`. The depth limit ends the recursion should the parent links ever form a ring.
    void propagateLevel(int from, int depth = 0) {
        if (depth > n_) return;
        for (int i = 0; i < n_; ++i)
            if (C(i).parent == from && i != from) {
                C(i).level = C(from).level + 1;
                if (C(i).hasChildren) propagateLevel(i, depth + 1);
            }
    }

    // Looks for the cell of level n - 1 that encloses each cell of level n, by the slots they
    // share. It is called from the deepest level upwards, so a cell lowered here is looked at
    // again in the next call.
    void findParents(int n) {
        for (int x = 0; x < n_; ++x) {
            if (C(x).level != n) continue;
            int single = -1;
            bool several = false;
            for (int s = 0; s < C(x).slotCount && !several; ++s) {
                const GridPoint p = C(x).slots[s];
                if (!m_.inside(p.column, p.row)) continue;
                for (int id : m_.at(p.column, p.row).cellIds) {
                    if (C(id).level != n - 1) continue;
                    if (single < 0)
                        single = id;
                    else if (single != id)
                        several = true;
                }
            }
            // A cell over two or more cells of level n - 1 cannot lie within one of them, so it
            // becomes their equal. From level 2 it drops to 1, and the call for n = 1 then seeks
            // its parent on level 0. Children found in an earlier call move along with it.
            if (several) {
                --C(x).level;
                if (C(x).hasChildren) propagateLevel(x);
            } else if (single >= 0) {
                C(x).parent = single;
                C(single).hasChildren = 1;
            } else {
                C(x).parent = -1;
            }
        }
    }

    // Cells that share a line must end on one level, so a deeper cell is raised to the lowest
    // level found among its line neighbours. Raising one cell can upset others, hence the repeated
    // rounds; their number is capped so that the loop ends in any case.
    void flattenLevels() {
        for (int round = 0; round <= n_ + 1; ++round) {
            bool changed = false;
            for (int p = 0; p < n_; ++p) {
                int a = C(p).level;
                if (a <= 0) continue;
                // The limit a falls during the scan, so each later neighbour is compared with the
                // lowest level found so far.
                for (int q = 0; q < n_; ++q)
                    if (q != p && C(q).level < a && ShareLine(C(p), C(q))) a = C(q).level;
                if (a == C(p).level) continue;
                int top = p;
                // Climbing a steps finds the ancestor that must become outermost for p to land on
                // level a. With p on level 2 and a = 1, p's parent is cut loose and set to level
                // 0, and propagateLevel then puts p on level 1. With a = 0, p itself is cut loose.
                for (int step = 0; step < a && C(top).parent >= 0; ++step) top = C(top).parent;
                C(top).parent = -1;
                C(top).level = 0;
                propagateLevel(top);
                changed = true;
            }
            if (!changed) return;
        }
    }

    void assignCellLevels() {
        for (int i = 0; i < n_; ++i) {
            C(i).level = -1;
            C(i).parent = -1;
            C(i).region = -1;
        }
        int last = -1;
        // Each pass that returns true places at least one cell, so the loop ends; last is the
        // deepest level given, or -1 if none was.
        for (int n = 0; levelPass(n); ++n) last = n;
        // Cells still open never had a slot to themselves, such as two cells over exactly the same
        // slots, or have no usable slots. They go to level 0, and before findParents, so that they
        // can serve as parents too.
        for (int i = 0; i < n_; ++i)
            if (C(i).level == -1) C(i).level = C(i).firstLevel = 0;
        for (int n = last; n >= 1; --n) findParents(n);
        // A cell without an enclosing cell cannot be nested, so it becomes outermost and takes its
        // children up with it.
        for (int i = 0; i < n_; ++i)
            if (C(i).level > 0 && C(i).parent < 0) {
                C(i).level = 0;
                if (C(i).hasChildren) propagateLevel(i);
            }
        flattenLevels();
    }

    // Regions -----------------------------------------------------------
    template <typename Accept, typename Visit>
    void Fill(int c, int r, Accept accept, Visit visit) {
        std::vector<GridPoint> stack{GridPoint{c, r}};
        visit(c, r);
        while (!stack.empty()) {
            const GridPoint p = stack.back();
            stack.pop_back();
            const GridPoint next[4] = {{p.column + 1, p.row}, {p.column, p.row + 1}, {p.column - 1, p.row}, {p.column, p.row - 1}};
            for (const GridPoint& q : next)
                if (accept(p, q)) {
                    visit(q.column, q.row);
                    stack.push_back(q);
                }
        }
    }

    // Numbers the regions of one level on from the k regions that exist already, so label - 1 is
    // the region's index in regions_. Slot labels are reset for each level; what must outlast that
    // is copied into the region's mask.
    void buildRegions(int level) {
        const int k = static_cast<int>(regions_.size());
        for (int c = 0; c < m_.columns; ++c)
            for (int r = 0; r < m_.rows; ++r) {
                GridSlot& s = m_.at(c, r);
                s.label = 0;
                s.marked = 0;
                for (int id : s.cellIds) s.marked |= C(id).level == level;
            }
        int next = k;
        for (int c = 0; c < m_.columns; ++c)
            for (int r = 0; r < m_.rows; ++r) {
                GridSlot& s = m_.at(c, r);
                if (!s.marked || s.label || s.cellIds.empty()) continue;
                const int label = ++next;
                Fill(
                    c, r,
                    [&](GridPoint, GridPoint q) {
                        if (!m_.inside(q.column, q.row)) return false;
                        const GridSlot& t = m_.at(q.column, q.row);
                        return t.marked && !t.label && !t.cellIds.empty();
                    },
                    [&](int x, int y) { m_.at(x, y).label = label; });
            }
        if (next == k) return;
        // Labels of cells of this level that share a line are merged.
        std::vector<int> map(static_cast<size_t>(next) + 1);
        for (int i = 0; i <= next; ++i) map[static_cast<size_t>(i)] = i;
        // A cell's label is read from its first slot. The answer 0 for a cell without a usable
        // slot is never above k, so the merge skips it.
        const auto firstLabel = [&](int i) {
            if (C(i).slotCount <= 0) return 0;
            const GridPoint p = C(i).slots[0];
            return m_.inside(p.column, p.row) ? m_.at(p.column, p.row).label : 0;
        };
        for (int i = 0; i < n_; ++i) {
            if (C(i).level != level) continue;
            for (int j = 0; j < n_; ++j) {
                if (j == i || C(j).level != level) continue;
                const int a = firstLabel(i), b = firstLabel(j);
                if (a <= k || b <= k || a == b || !ShareLine(C(i), C(j))) continue;
                // The smaller label wins, so map entries point downwards and following them must
                // end. The slots are relabelled at once, so later pairs already see the merged
                // label.
                const int big = std::max(a, b), small = std::min(a, b);
                for (GridSlot& s : m_.slots)
                    if (s.label == big) s.label = small;
                map[static_cast<size_t>(big)] = small;
            }
        }
        std::vector<int> renumber(static_cast<size_t>(next) + 1, 0);
        int survivors = 0;
        // Closes the gaps left by merging. With k = 0, labels 1 to 3 and 2 merged into 1, label 1
        // stays 1 and label 3 becomes 2.
        for (int l = k + 1; l <= next; ++l) {
            int root = l;
            while (map[static_cast<size_t>(root)] != root) root = map[static_cast<size_t>(root)];
            map[static_cast<size_t>(l)] = root;
            if (root == l) renumber[static_cast<size_t>(l)] = k + ++survivors;
        }
        for (GridSlot& s : m_.slots)
            if (s.label > k) s.label = renumber[static_cast<size_t>(map[static_cast<size_t>(s.label)])];
        for (int l = k + 1; l <= k + survivors; ++l) makeRegion(l, level);
    }

    void makeRegion(int label, int level) {
        // The limits start inverted, so that the first slot found sets all four.
        int minC = m_.columns, maxC = -1, minR = m_.rows, maxR = -1;
        for (int c = 0; c < m_.columns; ++c)
            for (int r = 0; r < m_.rows; ++r)
                if (m_.at(c, r).label == label) {
                    minC = std::min(minC, c);
                    maxC = std::max(maxC, c);
                    minR = std::min(minR, r);
                    maxR = std::max(maxR, r);
                }
        GridRegion reg{minC, minR, 0, 0, {}, label, level};
        if (maxC >= 0) {
            reg.columnSpan = maxC - minC + 1;
            reg.rowSpan = maxR - minR + 1;
            reg.mask.assign(static_cast<size_t>(reg.columnSpan) * reg.rowSpan, 0);
            for (int c = minC; c <= maxC; ++c)
                for (int r = minR; r <= maxR; ++r)
                    if (m_.at(c, r).label == label) reg.mask[static_cast<size_t>(c - minC) * reg.rowSpan + (r - minR)] = 1;
        }
        regions_.push_back(std::move(reg));
    }

    // Parts and blocks ----------------------------------------------------
    int addPart(GridCell& cell, int c, int r) {
        for (int i = 0; i < cell.partCount; ++i) {
            GridPart& p = cell.parts[i];
            if (p.row == r && p.rowSpan == 1 && p.column + p.columnSpan == c) {
                ++p.columnSpan;
                return 0;
            }
        }
        for (int i = 0; i < cell.partCount; ++i) {
            GridPart& p = cell.parts[i];
            if (p.row == r && p.rowSpan == 1 && p.column == c + 1) {
                --p.column;
                ++p.columnSpan;
                return 0;
            }
        }
        auto* grown = static_cast<GridPart*>(
            tracked_realloc(cell.parts, sizeof(GridPart) * static_cast<size_t>(cell.partCount + 1), kGridInfoUnit, __LINE__));
        // cell.parts keeps its old pointer until the new one is known to be valid, so a failed
        // allocation does not lose the list.
        if (!grown) return 1;
        cell.parts = grown;
        cell.parts[cell.partCount++] = GridPart{c, r, 1, 1};
        return 0;
    }

    // Joins strips side by side first and then stacks them, because stacking needs equal column
    // and span. Four single slots in a square become two strips of 2 x 1 and then one part of 2 x
    // 2.
    void mergeParts(GridCell& cell) {
        const auto pass = [&cell](bool across) {
            bool joined = true;
            while (joined) {
                joined = false;
                for (int a = 0; a < cell.partCount && !joined; ++a)
                    for (int b = 0; b < cell.partCount && !joined; ++b) {
                        GridPart &p = cell.parts[a], &q = cell.parts[b];
                        if (a == b || p.columnSpan == 0 || q.columnSpan == 0) continue;
                        if (across && p.row == q.row && p.rowSpan == q.rowSpan && p.column + p.columnSpan == q.column) {
                            p.columnSpan += q.columnSpan;
                            // A column span of 0 marks a part that was taken in; the loop at the
                            // end drops it. Each join uses up one part, so the passes end.
                            q = GridPart{};
                            joined = true;
                        } else if (!across && p.column == q.column && p.columnSpan == q.columnSpan &&
                                   p.row + p.rowSpan == q.row) {
                            p.rowSpan += q.rowSpan;
                            q = GridPart{};
                            joined = true;
                        }
                    }
            }
        };
        pass(true);
        pass(false);
        int kept = 0;
        for (int i = 0; i < cell.partCount; ++i)
            if (cell.parts[i].columnSpan) cell.parts[kept++] = cell.parts[i];
        cell.partCount = kept;
    }

    // Marks the cells of the region, settles who comes first where cells overlap, records the
    // shared slots as parts and then builds the blocks. Polygon cells go first, since their order
    // swaps decide what the rectangles may add.
    int processRegion(GridRegion& reg) {
        for (int i = 0; i < n_; ++i) C(i).inRegion = 0;
        bool any = false;
        for (int c = reg.column; c < reg.column + reg.columnSpan; ++c)
            for (int r = reg.row; r < reg.row + reg.rowSpan; ++r) {
                if (!reg.has(c, r)) continue;
                for (int id : m_.at(c, r).cellIds)
                    if (C(id).level == reg.level) {
                        C(id).inRegion = 1;
                        C(id).region = reg.label - 1;
                        any = true;
                    }
            }
        if (!any) return 0;
        // Polygon cells: slots of their span that another cell of the region covers.
        for (int x = 0; x < n_; ++x) {
            GridCell& X = C(x);
            if (!X.inRegion || X.cornerCount == 4) continue;
            for (int c = X.column; c < X.column + X.columnSpan; ++c)
                for (int r = X.row; r < X.row + X.rowSpan; ++r) {
                    if (!reg.has(c, r) || m_.at(c, r).cellIds.empty()) continue;
                    bool shared = false;
                    for (int y : m_.at(c, r).cellIds) {
                        if (y == x || !C(y).inRegion) continue;
                        shared = true;
                        // X takes the smaller order and so stands ahead of y. The loop over
                        // rectangular cells gives a shared slot to the cell of lowest order there,
                        // which then is not y as long as X is listed in that slot and keeps this
                        // rank.
                        if (C(y).order < X.order) std::swap(C(y).order, X.order);
                    }
                    if (shared && addPart(X, c, r)) return 1;
                }
        }
        // Rectangular cells: shared slots of their slot list where they come first.
        for (int x = 0; x < n_; ++x) {
            GridCell& X = C(x);
            if (!X.inRegion || X.cornerCount != 4) continue;
            for (int s = 0; s < X.slotCount; ++s) {
                const int c = X.slots[s].column, r = X.slots[s].row;
                if (!reg.has(c, r) || m_.at(c, r).cellIds.size() <= 1) continue;
                bool others = false, first = true;
                for (int y : m_.at(c, r).cellIds) {
                    if (y == x || !C(y).inRegion) continue;
                    GridCell& Y = C(y);
                    // The cell that was found on the lower level comes first. With firstLevel 0
                    // and order 5 for X against firstLevel 1 and order 2 for Y, the swap leaves X
                    // with 2 and Y with 5. It uses firstLevel because level may have been changed
                    // since.
                    if ((X.firstLevel < Y.firstLevel && X.order > Y.order) ||
                        (X.firstLevel > Y.firstLevel && X.order < Y.order))
                        std::swap(X.order, Y.order);
                    others = true;
                }
                // This needs a loop of its own: the swaps above can still change X.order at the
                // last cell of the slot, so a verdict reached during them could be out of date.
                for (int y : m_.at(c, r).cellIds)
                    if (y != x && C(y).inRegion && C(y).order < X.order) first = false;
                if (others && first && addPart(X, c, r)) return 1;
            }
        }
        for (int x = 0; x < n_; ++x)
            if (C(x).inRegion && C(x).partCount > 1) mergeParts(C(x));
        return buildBlocks(reg);
    }

    // Groups the slots of the region's box by the cells that connect them and appends one block
    // per group. Cells are entered here by their whole column and row span, not by their slot
    // list, so a polygon cell counts in all slots of its box.
    int buildBlocks(const GridRegion& reg) {
        SlotMatrix local;
        local.columns = reg.columnSpan;
        local.rows = reg.rowSpan;
        local.slots.resize(static_cast<size_t>(local.columns) * local.rows);
        for (int i = 0; i < n_; ++i) {
            if (!C(i).inRegion) continue;
            for (int c = C(i).column; c < C(i).column + C(i).columnSpan; ++c)
                for (int r = C(i).row; r < C(i).row + C(i).rowSpan; ++r)
                    if (local.inside(c - reg.column, r - reg.row)) local.at(c - reg.column, r - reg.row).cellIds.push_back(i);
        }
        // One common cell is enough; the two slots need not have equal sets. A row of slots
        // covered by A, by A and B, and by B therefore becomes a single group.
        const auto share = [&](GridPoint a, GridPoint b) {
            for (int x : local.at(a.column, a.row).cellIds)
                for (int y : local.at(b.column, b.row).cellIds)
                    if (x == y) return true;
            return false;
        };
        std::vector<GroupRect> groups;
        for (int c = 0; c < local.columns; ++c)
            for (int r = 0; r < local.rows; ++r) {
                if (local.at(c, r).label || local.at(c, r).cellIds.empty()) continue;
                // The label is the group's position in the list plus one, which the merging below
                // relies on to find a group from a slot.
                GroupRect gr{c, r, 1, 1, static_cast<int>(groups.size()) + 1, 0};
                int maxC = c, maxR = r;
                Fill(
                    c, r,
                    [&](GridPoint p, GridPoint q) {
                        if (!local.inside(q.column, q.row)) return false;
                        const GridSlot& t = local.at(q.column, q.row);
                        return !t.label && !t.cellIds.empty() && share(p, q);
                    },
                    [&](int x, int y) {
                        local.at(x, y).label = gr.label;
                        ++gr.slotCount;
                        gr.column = std::min(gr.column, x);
                        gr.row = std::min(gr.row, y);
                        maxC = std::max(maxC, x);
                        maxR = std::max(maxR, y);
                    });
                gr.columnSpan = maxC - gr.column + 1;
                gr.rowSpan = maxR - gr.row + 1;
                groups.push_back(gr);
            }
        const auto absorb = [&](GroupRect& into, GroupRect& from) {
            for (GridSlot& s : local.slots)
                if (s.label == from.label) s.label = into.label;
            // The far edges must be worked out before the near ones move. For `into` at column 2
            // with span 2 and `from` at column 0 with span 1, the edge is 4 and the new span 4;
            // computed after the move it would come out as 2.
            const int x2 = std::max(into.column + into.columnSpan, from.column + from.columnSpan);
            const int y2 = std::max(into.row + into.rowSpan, from.row + from.rowSpan);
            into.column = std::min(into.column, from.column);
            into.row = std::min(into.row, from.row);
            into.columnSpan = x2 - into.column;
            into.rowSpan = y2 - into.row;
            into.slotCount += from.slotCount;
            from = GroupRect{0, 0, 0, 0, 0, 0};
        };
        // Groups inside another group's box are taken into it.
        for (bool again = true; again;) {
            again = false;
            for (GroupRect& g : groups) {
                // A group that fills its box has no room for foreign slots and needs no search.
                if (!g.label || g.columnSpan * g.rowSpan == g.slotCount) continue;
                for (int c = g.column; c < g.column + g.columnSpan && !again; ++c)
                    for (int r = g.row; r < g.row + g.rowSpan && !again; ++r) {
                        const int l = local.at(c, r).label;
                        if (l && l != g.label) {
                            absorb(g, groups[static_cast<size_t>(l - 1)]);
                            // The box has just grown, so the search starts over. Each round takes
                            // out one group, which bounds the number of rounds.
                            again = true;
                        }
                    }
                if (again) break;
            }
        }
        // Neighbouring rectangles that meet along a whole side, across slots
        // that share a cell.
        const auto touch = [&](const GroupRect& a, const GroupRect& b, bool across) {
            if (across) {
                if (a.row != b.row || a.rowSpan != b.rowSpan || a.column + a.columnSpan != b.column) return false;
                for (int r = a.row; r < a.row + a.rowSpan; ++r)
                    if (share(GridPoint{b.column - 1, r}, GridPoint{b.column, r})) return true;
                return false;
            }
            if (a.column != b.column || a.columnSpan != b.columnSpan || a.row + a.rowSpan != b.row) return false;
            for (int c = a.column; c < a.column + a.columnSpan; ++c)
                if (share(GridPoint{c, b.row - 1}, GridPoint{c, b.row})) return true;
            return false;
        };
        // Passes alternate between sideways and downwards, so two idle ones in a row mean that
        // neither direction has anything left to join.
        for (int idle = 0, pass = 0; idle < 2; ++pass) {
            bool joined = false;
            for (GroupRect& a : groups)
                for (GroupRect& b : groups)
                    if (&a != &b && a.label && b.label && touch(a, b, pass % 2 == 0)) {
                        absorb(a, b);
                        joined = true;
                    }
            idle = joined ? 0 : idle + 1;
        }
        // Compact, then append the blocks.
        std::vector<int> renumber(groups.size() + 1, 0);
        int kept = 0;
        for (const GroupRect& g : groups)
            if (g.label) renumber[static_cast<size_t>(g.label)] = ++kept;
        if (kept == 0) return 0;
        auto* blocks = static_cast<GridBlock*>(tracked_realloc(
            g_->blocks, sizeof(GridBlock) * static_cast<size_t>(g_->blockCount + kept), kGridInfoUnit, __LINE__));
        if (!blocks) return 1;
        g_->blocks = blocks;
        // Blocks of all regions share one list, so this region's blocks start after those already
        // there and blockIndex counts over the whole grid.
        const int base = g_->blockCount;
        for (const GroupRect& g : groups)
            if (g.label)
                blocks[base + renumber[static_cast<size_t>(g.label)] - 1] =
                    GridBlock{g.column + reg.column, g.row + reg.row, g.columnSpan, g.rowSpan};
        for (int c = 0; c < local.columns; ++c)
            for (int r = 0; r < local.rows; ++r) {
                GridSlot& s = local.at(c, r);
                if (!s.label) continue;
                s.label = renumber[static_cast<size_t>(s.label)];
                // A cell's span clipped to the region is one connected rectangle and so lies in
                // one group; repeated writes store the same index.
                for (int id : s.cellIds)
                    if (C(id).inRegion) C(id).blockIndex = s.label - 1 + base;
            }
        g_->blockCount += kept;
        return 0;
    }

    // Turns parts that have no pixel box yet into boxes clipped to the table cell. Parts below
    // t.partCount were given theirs before and are left alone.
    int addPartBoxes() {
        for (int i = 0; i < n_; ++i) {
            GridCell& g = C(i);
            TableCell& t = cells_[i];
            if (g.partCount <= t.partCount) continue;
            int kept = t.partCount;
            for (int p = t.partCount; p < g.partCount; ++p) {
                const GridPart part = g.parts[p];
                // Keeps the far index within the grid: with columnCount 6, a part at column 3 with
                // span 2 reads columnX[5].
                if (part.column < 0 || part.row < 0 || part.column + part.columnSpan >= g_->columnCount ||
                    part.row + part.rowSpan >= g_->rowCount)
                    continue;
                const int x0 = std::max<int>(g_->columnX[part.column], t.x0);
                const int y0 = std::max<int>(g_->rowY[part.row], t.y0);
                const int x1 = std::min<int>(g_->columnX[part.column + part.columnSpan], t.x1);
                const int y1 = std::min<int>(g_->rowY[part.row + part.rowSpan], t.y1);
                if (!(x0 < x1 && y0 < y1)) continue;
                auto* grown = static_cast<PartBox*>(
                    tracked_realloc(t.parts, sizeof(PartBox) * static_cast<size_t>(t.partCount + 1), kGridInfoUnit, __LINE__));
                if (!grown) return 1;
                t.parts = grown;
                t.parts[t.partCount++] = PartBox{static_cast<int16_t>(x0), static_cast<int16_t>(y0),
                                                 static_cast<int16_t>(x1), static_cast<int16_t>(y1)};
                // Parts without a usable box are squeezed out here, so entry i of the grid cell's
                // list and entry i of the table cell's list describe the same part.
                g.parts[kept++] = part;
            }
            g.partCount = kept;
        }
        return 0;
    }

    // Where several cells name a line, the last one writes it. Once flattenLevels has settled,
    // such cells are on one level, so the line's level does not depend on that order.
    void markLinesByCells() {
        const auto mark = [](GridLine* lines, int count, int i, const GridCell& c) {
            if (i < 0 || i >= count) return;
            lines[i].level = c.level;
            lines[i].region = c.region;
        };
        for (int i = 0; i < n_; ++i) {
            const GridCell& c = C(i);
            mark(g_->vLines, g_->vLineCount, c.leftLine, c);
            mark(g_->vLines, g_->vLineCount, c.rightLine, c);
            mark(g_->hLines, g_->hLineCount, c.topLine, c);
            mark(g_->hLines, g_->hLineCount, c.bottomLine, c);
        }
    }

    GridInfo* g_;
    int n_;
    TableCell* cells_;
    SlotMatrix m_;
    std::vector<GridRegion> regions_;
};

}  // namespace

int buildGridInfo(GridInfo* grid, int cellCount, TableCell* tableCells) {
    if (!grid || cellCount <= 0 || grid->columnCount <= 0 || grid->rowCount <= 0) return 0x50000;
    try {
        GridBuilder builder(grid, cellCount, tableCells);
        // The builder's work lists are freed on return, while parts and blocks belong to the grid
        // and stay there.
        return builder.Run();
    } catch (...) {
        // Work lists of the building that could not grow.
        return 1;
    }
}
