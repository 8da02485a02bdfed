// The choice of one set of cell candidates that share no grid unit: lone
// candidates are taken, competing ones are grouped by the units they share
// and each group is settled by a beam search over its rows that maximises
// the summed candidate scores. A chosen candidate has group 0.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/tableocr/SrcTableMain2/CellExtract.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kCandidateChoiceUnit = "SrcTableMain2/CandidateChoice";
// Limit on the states kept for one row. Each beam reserves this many states plus one selection
// byte per member for each of them, and Insert scans the beam linearly, so a larger value costs
// both memory and time.
constexpr int kBeamSize = 300;

// Work space shared by rasteriseCandidate and groupConflicts, which both overwrite the mask; the
// grouping therefore starts only after the candidates have been turned into unit lists of their
// own.
struct SelectScratch {
    CandidateUnit* units;
    int32_t** mask;  // [column][row]
    int columnCount;
    int rowCount;
};

// A region of contested units with its bounding box. Mask values are 0 for a unit outside the
// group, 1 for an open unit and 2 for a unit taken by the selection being tried.
struct ConflictGroup {
    int32_t label;
    int32_t minColumn, minRow, width, height;
    uint8_t** mask;  // [column - minColumn][row - minRow]
    int32_t unitCount;
    int32_t memberCount;
};

struct GroupMember {
    CellCandidate* candidate;
    int32_t column, row, index;
    // Lowest maxColumn among the members that Pick managed to place after this one in the same
    // row; 0 means none yet, which is free for that use because a candidate with units ends at
    // column 1 or later.
    int32_t bound;
};

// A partial selection over the group's members, one byte each. The selection pointer is borrowed:
// it points into a beam's byte block or into the resolver's work buffer.
struct SelectState {
    uint8_t* selection;
    int32_t row;
    int32_t chosenCount;
    // The three sums serve different comparisons. Members with mean 80 over 2 units and mean 60
    // over 6 units give meanSum 140, weightedSum 520 and unitSum 8, so 65 per unit. Run picks the
    // winner by meanSum, while Insert compares mostly per unit.
    int32_t meanSum;
    int32_t weightedSum;
    int32_t unitSum;
    // Points into the beam of the previous step and may be read only while the current row is
    // being built, since that beam is overwritten next.
    const SelectState* parent;
};

// Returns 1 as soon as an allocation fails and leaves the partial work in place. The zeroed column
// table lets freeSelectScratch run on it, so the caller frees in both cases.
int allocSelectScratch(SelectScratch* s, int columnCount, int rowCount) {
    *s = SelectScratch{};
    s->columnCount = columnCount;
    s->rowCount = rowCount;
    s->units = static_cast<CandidateUnit*>(tracked_calloc(static_cast<size_t>(columnCount) * rowCount,
                                                          sizeof(CandidateUnit), kCandidateChoiceUnit, __LINE__));
    s->mask = static_cast<int32_t**>(tracked_calloc(static_cast<size_t>(columnCount), sizeof(int32_t*), kCandidateChoiceUnit, __LINE__));
    if (!s->units || !s->mask) return 1;
    for (int c = 0; c < columnCount; ++c) {
        s->mask[c] = static_cast<int32_t*>(tracked_calloc(static_cast<size_t>(rowCount), sizeof(int32_t), kCandidateChoiceUnit, __LINE__));
        if (!s->mask[c]) return 1;
    }
    return 0;
}

void freeSelectScratch(SelectScratch* s) {
    for (int c = 0; s->mask && c < s->columnCount; ++c) tracked_free(s->mask[c], kCandidateChoiceUnit, __LINE__);
    tracked_free(s->mask, kCandidateChoiceUnit, __LINE__);
    tracked_free(s->units, kCandidateChoiceUnit, __LINE__);
    *s = SelectScratch{};
}

// Turns a closed clockwise contour of grid nodes into the units it encloses: edges are marked in
// the scratch mask, then each row is scanned from left to right. Unit (c, r) lies between nodes c
// and c + 1 and between nodes r and r + 1.
int rasteriseCandidate(SelectScratch* s, CellCandidate* cand) {
    const int n = cand->corners;
    if (n <= 0) return 0;
    int minC = cand->cornerList[0].column, maxC = minC, minR = cand->cornerList[0].row, maxR = minR;
    for (int i = 0; i < n; ++i) {
        minC = std::min(minC, cand->cornerList[i].column);
        maxC = std::max(maxC, cand->cornerList[i].column);
        minR = std::min(minR, cand->cornerList[i].row);
        maxR = std::max(maxR, cand->cornerList[i].row);
    }
    cand->minColumn = minC;
    cand->maxColumn = maxC;
    cand->minRow = minR;
    cand->maxRow = maxR;
    int32_t** m = s->mask;
    // Column maxC is cleared too, although no unit of the candidate lies there, because the right
    // edge puts its end mark in that column. Stale marks from an earlier candidate would corrupt
    // the scan.
    for (int c = minC; c <= maxC; ++c)
        for (int r = minR; r < maxR; ++r) m[c][r] = 0;
    for (int i = 0; i < n; ++i) {
        const ContourCorner& a = cand->cornerList[(i + n - 1) % n];
        const ContourCorner& b = cand->cornerList[i];
        if (a.column == b.column) {
            const int c = a.column;
            if (b.row > a.row) {
                // A downward edge is a right side: -1 marks the first unit outside it, and the
                // unit to its left becomes a boundary unit.
                for (int r = a.row; r < b.row; ++r) {
                    m[c][r] = -1;
                    if (c > 0) m[c - 1][r] = 1;
                }
            } else {
                for (int r = b.row; r < a.row; ++r) m[c][r] = 1;
            }
        } else if (a.row == b.row) {
            const int r = a.row;
            if (b.column > a.column) {
                // Only empty units get the 2, because overwriting a 1 or -1 would lose the mark
                // that opens or closes the row scan.
                for (int c = a.column; c < b.column; ++c)
                    if (m[c][r] == 0) m[c][r] = 2;
            } else if (r > 0) {
                // Going left, the interior lies above the edge, so the row marked is r - 1.
                for (int c = b.column; c < a.column; ++c)
                    if (m[c][r - 1] == 0) m[c][r - 1] = 2;
            }
        }
    }
    int count = 0;
    // For a contour with corners (0,0), (2,0), (2,1), (0,1), row 0 holds 1, 1, -1: units (0,0) and
    // (1,0) are emitted as boundary units and column 2 ends the run. Units come out in row order,
    // then column order.
    for (int r = minR; r < maxR; ++r) {
        bool inside = false;
        for (int c = minC; c <= maxC; ++c) {
            const int v = m[c][r];
            if (v == 1) {
                inside = true;
                s->units[count++] = CandidateUnit{c, r, 1};
            } else if (v == -1) {
                inside = false;
            } else if (inside) {
                s->units[count++] = CandidateUnit{c, r, v == 2 ? 1 : 0};
            }
        }
    }
    // Releases the list of an earlier call, so a candidate can be rasterised again. A contour
    // without units ends with a null list and unitCount 0, which is not an error.
    tracked_free(cand->units, kCandidateChoiceUnit, __LINE__);
    cand->units = nullptr;
    cand->unitCount = 0;
    if (count == 0) return 0;
    cand->units = static_cast<CandidateUnit*>(tracked_calloc(static_cast<size_t>(count), sizeof(CandidateUnit), kCandidateChoiceUnit, __LINE__));
    if (!cand->units) return 1;
    std::memcpy(cand->units, s->units, sizeof(CandidateUnit) * static_cast<size_t>(count));
    cand->unitCount = count;
    return 0;
}

// Four-connected relabelling of the units of value oldValue reached from
// (column, row); an explicit stack keeps the depth off the call stack.
void floodRelabel(int32_t** mask, int columnCount, int rowCount, int column, int row, int newValue, int oldValue,
                  std::vector<GridPoint>& stack) {
    // With equal values a relabelled unit would still match oldValue and the loop would not end.
    if (newValue == oldValue || mask[column][row] != oldValue) return;
    stack.clear();
    stack.push_back(GridPoint{column, row});
    mask[column][row] = newValue;
    while (!stack.empty()) {
        const GridPoint p = stack.back();
        stack.pop_back();
        const GridPoint next[4] = {{p.column - 1, p.row}, {p.column, p.row - 1}, {p.column + 1, p.row}, {p.column, p.row + 1}};
        for (const GridPoint& q : next) {
            if (q.column < 0 || q.row < 0 || q.column >= columnCount || q.row >= rowCount) continue;
            if (mask[q.column][q.row] != oldValue) continue;
            // Relabelled when pushed rather than when popped, so a unit enters the stack at most
            // once.
            mask[q.column][q.row] = newValue;
            stack.push_back(q);
        }
    }
}

void freeConflictGroups(int count, ConflictGroup* groups) {
    for (int g = 0; groups && g < count; ++g) {
        for (int c = 0; groups[g].mask && c < groups[g].width; ++c) tracked_free(groups[g].mask[c], kCandidateChoiceUnit, __LINE__);
        tracked_free(groups[g].mask, kCandidateChoiceUnit, __LINE__);
    }
    tracked_free(groups, kCandidateChoiceUnit, __LINE__);
}

template <typename F>
void ForEachInUse(SlotGrid slots, int columnCount, int rowCount, F f) {
    for (int c = 0; c < columnCount; ++c)
        for (int r = 0; r < rowCount; ++r)
            for (int i = 0; i < slots[c][r].inUse; ++i) f(slots[c][r].candidates[i]);
}

// Counts how many candidates cover each unit, labels the connected contested areas from 1 upwards,
// then spreads a label over the units of the candidates that touch it. Candidates without a
// contested unit keep group 0 and so count as chosen.
int groupConflicts(SelectScratch* s, SlotGrid slots, int columnCount, int rowCount, ConflictGroup** groups,
                   int* groupCount) {
    *groups = nullptr;
    *groupCount = 0;
    int32_t** m = s->mask;
    for (int c = 0; c < columnCount; ++c) std::fill(m[c], m[c] + rowCount, 0);
    ForEachInUse(slots, columnCount, rowCount, [&](CellCandidate& cand) {
        for (int u = 0; u < cand.unitCount; ++u) ++m[cand.units[u].column][cand.units[u].row];
    });
    // Recodes the counts to -2 for uncovered, -1 for covered once and 0 for contested. Candidates
    // on columns 0-1 and 1-2 of one row give counts 1, 2, 1 and codes -1, 0, -1; the middle unit
    // then becomes label 1.
    for (int c = 0; c < columnCount; ++c)
        for (int r = 0; r < rowCount; ++r) m[c][r] = m[c][r] == 0 ? -2 : (m[c][r] == 1 ? -1 : 0);
    std::vector<GridPoint> stack;
    int labels = 0;
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < columnCount; ++c)
            if (m[c][r] == 0) floodRelabel(m, columnCount, rowCount, c, r, ++labels, 0, stack);
    if (labels == 0) return 0;
    auto* list = static_cast<ConflictGroup*>(tracked_calloc(static_cast<size_t>(labels), sizeof(ConflictGroup), kCandidateChoiceUnit, __LINE__));
    if (!list) return 1;
    ForEachInUse(slots, columnCount, rowCount, [&](CellCandidate& cand) {
        int L = 0;
        // The first contested unit in the candidate's list decides its label.
        for (int u = 0; u < cand.unitCount && !L; ++u)
            if (m[cand.units[u].column][cand.units[u].row] > 0) L = m[cand.units[u].column][cand.units[u].row];
        if (!L) return;
        // The candidate's uncontested units join the label, and another contested area it touches
        // is flooded over to it, since the candidate links the two.
        for (int u = 0; u < cand.unitCount; ++u) {
            const int c = cand.units[u].column, r = cand.units[u].row, v = m[c][r];
            if (v <= 0)
                m[c][r] = L;
            else if (v != L)
                floodRelabel(m, columnCount, rowCount, c, r, L, v, stack);
        }
        cand.group = L;
        ++list[L - 1].memberCount;
    });
    *groups = list;
    *groupCount = labels;
    // The list already belongs to the caller here, so a failed mask allocation can simply return 1
    // and chooseCandidates frees what exists.
    for (int g = 0; g < labels; ++g) {
        ConflictGroup& G = list[g];
        G.label = g + 1;
        if (G.memberCount == 0) continue;
        int minC = columnCount, maxC = -1, minR = rowCount, maxR = -1;
        for (int c = 0; c < columnCount; ++c)
            for (int r = 0; r < rowCount; ++r)
                if (m[c][r] == G.label) {
                    minC = std::min(minC, c);
                    maxC = std::max(maxC, c);
                    minR = std::min(minR, r);
                    maxR = std::max(maxR, r);
                }
        // No unit carries this label any more, so there is no box to build; a memberCount of 0
        // makes chooseCandidates skip the entry.
        if (maxC < 0) {
            G.memberCount = 0;
            continue;
        }
        G.minColumn = minC;
        G.minRow = minR;
        G.width = maxC - minC + 1;
        G.height = maxR - minR + 1;
        G.mask = static_cast<uint8_t**>(tracked_calloc(static_cast<size_t>(G.width), sizeof(uint8_t*), kCandidateChoiceUnit, __LINE__));
        if (!G.mask) return 1;
        for (int c = 0; c < G.width; ++c) {
            G.mask[c] = static_cast<uint8_t*>(tracked_calloc(static_cast<size_t>(G.height), 1, kCandidateChoiceUnit, __LINE__));
            if (!G.mask[c]) return 1;
            for (int r = 0; r < G.height; ++r)
                if (m[minC + c][minR + r] == G.label) {
                    G.mask[c][r] = 1;
                    ++G.unitCount;
                }
        }
    }
    return 0;
}

// The beam search of one conflict group.
class GroupResolver {
public:
    GroupResolver(ConflictGroup& g, std::vector<GroupMember>& members) : g_(g), members_(members) {}

    int Run() {
        const int count = static_cast<int>(members_.size());
        // Index of the first member starting at or below each row, with a closing entry. Members
        // in rows 5, 5, 7 with minRow 5 and height 3 give 0, 2, 2, 3, so the middle row is seen to
        // be empty.
        rowStart_.assign(static_cast<size_t>(g_.height) + 1, count);
        for (int k = 0, i = 0; k < g_.height; ++k) {
            while (i < count && members_[static_cast<size_t>(i)].row < g_.minRow + k) ++i;
            rowStart_[static_cast<size_t>(k)] = i;
        }
        // Flags per row which members have a unit in it, including those that started further up.
        // Insert uses a row's flags to decide whether two states are interchangeable.
        rowCover_.assign(static_cast<size_t>(g_.height) * count, 0);
        for (int i = 0; i < count; ++i) {
            const CellCandidate& c = *members_[static_cast<size_t>(i)].candidate;
            for (int u = 0; u < c.unitCount; ++u) {
                const int k = c.units[u].row - g_.minRow;
                if (k >= 0 && k < g_.height) rowCover_[static_cast<size_t>(k) * count + i] = 1;
            }
        }
        for (auto& beam : beams_) {
            beam.states.resize(kBeamSize);
            beam.bytes.assign(static_cast<size_t>(kBeamSize) * count, 0);
            // Each state gets a fixed strip of the byte block. The block must not be resized after
            // this, or the pointers would dangle.
            for (int i = 0; i < kBeamSize; ++i) beam.states[static_cast<size_t>(i)].selection = beam.bytes.data() + static_cast<size_t>(i) * count;
        }
        work_.assign(static_cast<size_t>(count), 0);
        stack_.assign(static_cast<size_t>(count) + 1, 0);
        int current = -1;
        for (int k = 0; k < g_.height; ++k) {
            if (rowStart_[static_cast<size_t>(k)] == rowStart_[static_cast<size_t>(k) + 1]) continue;
            // The first row with members fills beam 0 without a source; afterwards the target is
            // the beam that does not hold the current states.
            const int target = current < 0 ? 0 : 1 - current;
            Beam& dst = beams_[target];
            const Beam& src = beams_[1 - target];
            dst.count = 0;
            target_ = &dst;
            if (current < 0 || src.count == 0) {
                Expand(k, nullptr);
            } else {
                for (int s = 0; s < src.count; ++s) {
                    const SelectState& S = src.states[static_cast<size_t>(s)];
                    // The boundary units of the source's members are closed while it is expanded
                    // and reopened afterwards, so the next source starts from the same mask.
                    MarkChosen(S, 2);
                    Expand(k, &S);
                    MarkChosen(S, 1);
                }
            }
            // If no state came out of this row, the previous beam stays current and the same
            // target is reused for the next row.
            if (dst.count > 0) current = target;
        }
        if (current < 0 || beams_[current].count == 0) return 0;
        const Beam& best = beams_[current];
        // Highest sum of mean scores wins, and the earlier state on a tie. Members left out keep
        // their label as group, which marks them as not chosen.
        int win = 0;
        for (int s = 1; s < best.count; ++s)
            if (best.states[static_cast<size_t>(s)].meanSum > best.states[static_cast<size_t>(win)].meanSum) win = s;
        for (int i = 0; i < count; ++i)
            if (best.states[static_cast<size_t>(win)].selection[i]) members_[static_cast<size_t>(i)].candidate->group = 0;
        return 0;
    }

private:
    struct Beam {
        std::vector<SelectState> states;
        std::vector<uint8_t> bytes;
        int count = 0;
    };

    // Gives null outside the group's box; a unit inside the box but outside the group reads 0, so
    // Pick has to reject both.
    uint8_t* MaskAt(int column, int row) {
        const int c = column - g_.minColumn, r = row - g_.minRow;
        if (c < 0 || r < 0 || c >= g_.width || r >= g_.height) return nullptr;
        return &g_.mask[c][r];
    }

    void MarkChosen(const SelectState& S, uint8_t value) {
        for (size_t i = 0; i < members_.size(); ++i) {
            if (!S.selection[i]) continue;
            const CellCandidate& c = *members_[i].candidate;
            for (int u = 0; u < c.unitCount; ++u)
                if (c.units[u].onBoundary)
                    if (uint8_t* m = MaskAt(c.units[u].column, c.units[u].row)) *m = value;
        }
    }

    // Extends one source by the sets of members that start in row k and fit the open units. If the
    // row has no open unit, the source passes on unchanged; if it has some but no member fits, the
    // source leaves no successor.
    void Expand(int k, const SelectState* source) {
        bool open = false;
        for (int c = 0; c < g_.width && !open; ++c) open = g_.mask[c][k] == 1;
        const uint8_t* cover = rowCover_.data() + static_cast<size_t>(k) * members_.size();
        if (!open) {
            SelectState copy = Start(source);
            Insert(copy, cover);
            return;
        }
        const int first = rowStart_[static_cast<size_t>(k)], end = rowStart_[static_cast<size_t>(k) + 1];
        if (first == end) return;
        // Limits found for an earlier source say nothing about this one, as other units were open
        // then.
        for (int a = first; a < end; ++a) members_[static_cast<size_t>(a)].bound = 0;
        int b = 0;
        for (int a = first; a < end; ++a) {
            const CellCandidate& c = *members_[static_cast<size_t>(a)].candidate;
            // b is the lowest right end of a first pick that succeeded. With b = 3, a member
            // starting at column 4 is not tried as first pick, because the one ending at 3 lies
            // wholly to its left.
            if ((b == 0 || c.minColumn <= b) && Pick(k, a, end, 0, source, cover))
                b = b == 0 ? c.maxColumn : std::min(b, c.maxColumn);
        }
    }

    // The state made from the source: its selection and sums (empty without one).
    SelectState Start(const SelectState* source) {
        SelectState s{};
        s.selection = work_.data();
        if (source) {
            std::memcpy(s.selection, source->selection, members_.size());
            s.chosenCount = source->chosenCount;
            s.meanSum = source->meanSum;
            s.weightedSum = source->weightedSum;
            s.unitSum = source->unitSum;
        } else {
            std::fill(work_.begin(), work_.end(), 0);
        }
        s.parent = source;
        return s;
    }

    // Depth-first search over members with rising index. It returns false without touching the
    // mask if a unit is closed; otherwise it takes the units, tries to add further members and
    // restores the mask before returning true.
    bool Pick(int k, int a, int end, int depth, const SelectState* source, const uint8_t* cover) {
        GroupMember& m = members_[static_cast<size_t>(a)];
        const CellCandidate& c = *m.candidate;
        for (int u = 0; u < c.unitCount; ++u) {
            const uint8_t* v = MaskAt(c.units[u].column, c.units[u].row);
            if (!v || *v != 1) return false;
        }
        // Marking waits until all units have passed the test above, so a rejected member leaves
        // nothing to undo, and MaskAt cannot be null here.
        for (int u = 0; u < c.unitCount; ++u) *MaskAt(c.units[u].column, c.units[u].row) = 2;
        stack_[static_cast<size_t>(depth)] = a;
        bool took = false;
        for (int a2 = a + 1; a2 < end; ++a2) {
            const CellCandidate& c2 = *members_[static_cast<size_t>(a2)].candidate;
            // The same pruning as in Expand but strict: with bound 5, a member starting at column
            // 4 is tried and one starting at 5 is not. The bound lasts for the whole Expand call,
            // even when the member is reached behind another prefix.
            if ((m.bound == 0 || c2.minColumn < m.bound) && Pick(k, a2, end, depth + 1, source, cover)) {
                took = true;
                m.bound = m.bound == 0 ? c2.maxColumn : std::min(m.bound, c2.maxColumn);
            }
        }
        // Only a set that could not be extended becomes a state; shorter prefixes are covered by
        // the longer sets. The members on the stack are added to the source's sums.
        if (!took) {
            SelectState s = Start(source);
            for (int d = 0; d <= depth; ++d) {
                const int i = stack_[static_cast<size_t>(d)];
                const CellCandidate& ci = *members_[static_cast<size_t>(i)].candidate;
                s.selection[i] = 1;
                ++s.chosenCount;
                s.meanSum += ci.meanScore;
                s.weightedSum += ci.meanScore * ci.unitCount;
                s.unitSum += ci.unitCount;
            }
            s.row = k + 1;
            Insert(s, cover);
        }
        for (int u = 0; u < c.unitCount; ++u) *MaskAt(c.units[u].column, c.units[u].row) = 1;
        return true;
    }

    void Store(SelectState& slot, const SelectState& s) {
        slot.row = s.row;
        slot.chosenCount = s.chosenCount;
        slot.unitSum = s.unitSum;
        slot.meanSum = s.meanSum;
        slot.weightedSum = s.weightedSum;
        slot.parent = s.parent;
        std::memcpy(slot.selection, s.selection, members_.size());
    }

    static double Ratio(int a, int b) { return b ? static_cast<double>(a) / b : 0.0; }

    // Adds a state to the target beam. A state that agrees with a stored one on the members
    // covering this row competes with it alone; otherwise it takes a free slot or, in a full beam,
    // replaces a weaker state or is dropped.
    void Insert(const SelectState& s, const uint8_t* rowMask) {
        if (s.chosenCount == 0) return;
        Beam& beam = *target_;
        const size_t n = members_.size();
        for (int i = 0; i < beam.count; ++i) {
            SelectState& S = beam.states[static_cast<size_t>(i)];
            bool any = false, same = true;
            for (size_t j = 0; j < n && same; ++j) {
                if (!rowMask[j]) continue;
                any = true;
                same = S.selection[j] == s.selection[j];
            }
            if (!any || !same) continue;
            // The newcomer must win on both counts. Against 10 units at 80 per unit, 12 units at
            // 75 are dropped, while 12 units at 82 replace the stored state.
            if (s.unitSum <= S.unitSum ||
                (S.unitSum != 0 && Ratio(s.weightedSum, s.unitSum) <= Ratio(S.weightedSum, S.unitSum)))
                return;
            Store(S, s);
            return;
        }
        if (beam.count < kBeamSize) {
            Store(beam.states[static_cast<size_t>(beam.count++)], s);
            return;
        }
        // The division below relies on the early return for chosenCount 0. A p of -1 means there
        // is no parent to compare.
        int p = s.parent ? s.parent->unitSum : -1, u = s.unitSum, victim = -1;
        const double meanPer = static_cast<double>(s.meanSum) / s.chosenCount;
        const double weightPer = Ratio(s.weightedSum, s.unitSum);
        for (int i = 0; i < beam.count; ++i) {
            const SelectState& S = beam.states[static_cast<size_t>(i)];
            // A stored state is weaker if its parent covered fewer units, if it has equal units
            // but a lower mean per member, or if it has a lower score per unit. Each hit updates p
            // and u, so the last hit of the scan is replaced.
            const bool isVictim = (p >= 0 && S.parent && S.parent->unitSum < p) || S.chosenCount == 0 ||
                                  (S.unitSum == u && S.meanSum < S.chosenCount * meanPer) ||
                                  S.weightedSum < S.unitSum * weightPer;
            if (!isVictim) continue;
            victim = i;
            p = S.parent ? S.parent->unitSum : -1;
            if (S.chosenCount != 0) u = S.unitSum;
        }
        if (victim >= 0) Store(beam.states[static_cast<size_t>(victim)], s);
    }

    ConflictGroup& g_;
    std::vector<GroupMember>& members_;
    std::vector<int> rowStart_;
    std::vector<uint8_t> rowCover_;
    Beam beams_[2];
    Beam* target_ = nullptr;
    std::vector<uint8_t> work_;
    std::vector<int> stack_;
};

// Collects the group's members row by row, then column by column, which is the order GroupResolver
// needs, and lets it mark the winners in the slots.
int resolveConflictGroup(ConflictGroup* group, int columnCount, int rowCount, SlotGrid slots) {
    std::vector<GroupMember> members;
    for (int r = 0; r < rowCount; ++r) {
        int m = 0;
        for (int c = 0; c < columnCount; ++c)
            for (int i = 0; i < slots[c][r].inUse; ++i) m += slots[c][r].candidates[i].group == group->label ? 1 : 0;
        for (int c = 0; c < columnCount; ++c) {
            CandidateSlot& s = slots[c][r];
            // In a row with 20 or more members each slot contributes only its first one, to limit
            // the search: 8 slots with 3 each shrink from 24 to 8. Those left out keep their label
            // and are not chosen.
            const int limit = m >= 20 ? std::min(s.inUse, 1) : s.inUse;
            int taken = 0;
            for (int i = 0; i < s.inUse && taken < limit; ++i) {
                if (s.candidates[i].group != group->label) continue;
                // Keeps a pointer into the slot, so the slot's candidates must not be sorted or
                // moved until the group is resolved.
                members.push_back(GroupMember{&s.candidates[i], c, r, i, 0});
                ++taken;
            }
        }
    }
    group->memberCount = static_cast<int32_t>(members.size());
    if (members.empty()) return 0;
    GroupResolver resolver(*group, members);
    return resolver.Run();
}

}  // namespace

// Moves the simplest candidate to the front and shifts those before it by one, keeping their
// order. Score comes last: 4 corners with mean 60 beat 6 corners with mean 90. On a full tie the
// earlier one stays ahead.
void moveSimplestFirst(CellCandidate* candidates, int count) {
    if (count <= 1) return;
    int best = 0;
    for (int i = 1; i < count; ++i) {
        const CellCandidate &a = candidates[i], &b = candidates[best];
        const bool simpler = a.corners != b.corners       ? a.corners < b.corners
                             : a.passes != b.passes       ? a.passes < b.passes
                             : a.perimeter != b.perimeter ? a.perimeter < b.perimeter
                                                          : a.meanScore > b.meanScore;
        if (simpler) best = i;
    }
    const CellCandidate keep = candidates[best];
    std::memmove(candidates + 1, candidates, sizeof(CellCandidate) * static_cast<size_t>(best));
    candidates[0] = keep;
}

// Trims crowded rows, rasterises and sorts what remains, groups the conflicts and resolves each
// group. Returns 0 on success and 1 on a failed allocation; the groups are meaningful only after
// 0.
int chooseCandidates(int columnCount, int rowCount, SlotGrid slots, const CellParam* param) {
    SelectScratch scratch;
    int rc = allocSelectScratch(&scratch, columnCount, rowCount);
    ConflictGroup* groups = nullptr;
    int groupCount = 0;
    try {
        for (int r = 0; r < rowCount && !rc; ++r) {
            int n = 0;
            for (int c = 0; c < columnCount; ++c) n += slots[c][r].inUse > 0 ? 1 : 0;
            for (int c = 0; c < columnCount && !rc; ++c) {
                CandidateSlot& s = slots[c][r];
                if (s.inUse <= 0) continue;
                // Must come before the cut below, so that the simplest candidate survives it. With
                // 7 to 13 occupied slots in a row, each keeps up to busyRowCandidates; with 14 or
                // more, just one.
                if (n > 6) moveSimplestFirst(s.candidates, s.inUse);
                if (n > 13)
                    s.inUse = std::min(s.inUse, 1);
                else if (n > 6)
                    s.inUse = std::min(s.inUse, param->busyRowCandidates);
                for (int i = 0; i < s.inUse && !rc; ++i) {
                    rc = rasteriseCandidate(&scratch, &s.candidates[i]);
                    s.candidates[i].group = 0;
                }
                // Sorted by right end, so the narrowest reach comes first; resolveConflictGroup
                // takes that one when a row is crowded. Sorting has to happen before pointers into
                // the slot are handed out.
                if (s.inUse > 1)
                    std::qsort(s.candidates, static_cast<size_t>(s.inUse), sizeof(CellCandidate), compareCandidatesByExtent);
            }
        }
        if (!rc) rc = groupConflicts(&scratch, slots, columnCount, rowCount, &groups, &groupCount);
        for (int g = 0; g < groupCount && !rc; ++g)
            if (groups[g].memberCount > 0) rc = resolveConflictGroup(&groups[g], columnCount, rowCount, slots);
    } catch (...) {
        // The beam's work lists are the only place that can throw (no memory).
        rc = 1;
    }
    freeConflictGroups(groupCount, groups);
    freeSelectScratch(&scratch);
    return rc;
}
