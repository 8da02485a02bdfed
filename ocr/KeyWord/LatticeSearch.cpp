/*
 * Finds the longest chains that advance through two acyclic graphs at once, pairing a position
 * with a character only where the allowed grid permits it. ltc_LatticeMatching works on a sorted
 * copy of the table, in which every predecessor has a lower index, so that one sweep over the
 * cells can build each chain on finished ones. Successor lists and starting distances come first,
 * then the sweep, then the tracing of the chains. The results are finally mapped back to the
 * caller's numbering. All of it lives in LatticeTable, and whatever a failed step leaves there is
 * released with the table.
 */
#include "ocr/KeyWord/LatticeSearch.h"

#include "ocr/KeyWord/CorrespondTable.h"
#include "ocr/base/TrackedAlloc.h"

#include <cstring>

namespace {

// The entries are zero. Null means either no memory or n <= 0, so callers check the count where
// both can happen.
int32_t* LtcNewInts(int32_t n) {
    return n > 0 ? static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(int32_t))) : nullptr;
}

// A table is wanted when both sides have nodes.
bool LtcGridWanted(const LatticeTable* t) { return t->pos_count > 0 && t->char_count > 0; }

// Serves partly built arrays too, as long as the array was zeroed when made.
void LtcFreeNodes(LatticeNode* nodes, int32_t count) {
    if (!nodes) return;
    for (int32_t i = 0; i < count; ++i) {
        OCR_FREE(nodes[i].prev);
        OCR_FREE(nodes[i].next);
    }
    OCR_FREE(nodes);
}

void LtcFreePaths(LatticePath* paths, int32_t count) {
    if (!paths) return;
    for (int32_t i = 0; i < count; ++i) {
        OCR_FREE(paths[i].pos);
        OCR_FREE(paths[i].chars);
    }
    OCR_FREE(paths);
}

// Frees what a search produced but keeps the nodes, the allowed grid and the end lists. pos_count
// gives the number of grid rows, so it must not have changed since the grids were made.
void LtcFreeResults(LatticeTable* t) {
    ltc_FreeGrid(t->prev_pos, t->pos_count);
    ltc_FreeGrid(t->prev_char, t->pos_count);
    ltc_FreeGrid(t->length, t->pos_count);
    ltc_FreeGrid(t->pos_dist, t->pos_count);
    ltc_FreeGrid(t->char_dist, t->pos_count);
    t->prev_pos = t->prev_char = t->length = t->pos_dist = t->char_dist = nullptr;
    LtcFreePaths(t->paths, t->path_count);
    t->paths = nullptr;
    t->path_count = 0;
}

// The nodes whose list (predecessors or successors) is empty, in index order.
int LtcEndList(const LatticeNode* nodes, int32_t count, bool first, int32_t** list_out, int32_t* count_out) {
    *list_out = nullptr;
    *count_out = 0;
    // Counted first so that the list gets its exact size; no such node gives null and 0 with
    // success.
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) n += (first ? nodes[i].prev_count : nodes[i].next_count) == 0;
    if (n == 0) return 0;
    int32_t* list = LtcNewInts(n);
    if (!list) return kAnswerNoMemory;
    n = 0;
    for (int32_t i = 0; i < count; ++i)
        if ((first ? nodes[i].prev_count : nodes[i].next_count) == 0) list[n++] = i;
    *list_out = list;
    *count_out = n;
    return 0;
}

// Level 1 for a node without predecessors, else 1 + the smallest level of
// its predecessors; the nodes are in topological order.
void LtcLevels(const LatticeNode* nodes, int32_t count, int32_t* level) {
    // Predecessors' levels are read from the same array, hence the need for sorted nodes. A node
    // after nodes of levels 1 and 3 gets level 2.
    for (int32_t i = 0; i < count; ++i) {
        int32_t least = 0;
        for (int32_t p = 0; p < nodes[i].prev_count; ++p) {
            const int32_t l = level[nodes[i].prev[p]];
            if (p == 0 || l < least) least = l;
        }
        level[i] = least + 1;
    }
}

// The candidate walk of one cell.
class LtcCellSearch {
public:
    LtcCellSearch(LatticeTable* t, int32_t j, int32_t k) : t_(t), j_(j), k_(k) {}

    // Returns false when a cell on the way has not been computed yet.
    bool Run() {
        // Starts from each pair of direct predecessors; a side without predecessors yields no
        // pair, leaving best at 0 and the cell as the start of a chain.
        const LatticeNode& pj = t_->pos_nodes[j_];
        const LatticeNode& ck = t_->char_nodes[k_];
        for (int32_t p = 0; p < pj.prev_count && !stopped_; ++p)
            for (int32_t c = 0; c < ck.prev_count && !stopped_; ++c) Visit(pj.prev[p], ck.prev[c], 1, 1);
        return !stopped_;
    }
    // The length of the chain to be extended, not counting this cell; 0 when there is none.
    int32_t best() const { return best_length_; }

private:
    // Character steps extend on the character side only, so that every
    // combination of position and character steps is visited once, position
    // steps first; on a full tie the first one visited stays.
    void Visit(int32_t x, int32_t y, int32_t a, int32_t b, bool chars_only = false) {
        // a and b are the steps back from the cell on each side. A limit of 3 lets at most two
        // positions be skipped between matches; a limit of 0 means no limit. The limits also bound
        // this recursion, which otherwise follows every route back.
        if (t_->pos_skip_limit != 0 && a > t_->pos_skip_limit) return;
        if (t_->char_skip_limit != 0 && b > t_->char_skip_limit) return;
        const int32_t d = t_->length[x][y];
        // 0 marks an allowed cell not yet computed. In sorted lattices x is below j, so its row is
        // already finished.
        if (d == 0) {
            stopped_ = true;
            return;
        }
        // A forbidden pair holds -1: it cannot be linked to, but the walk passes through it to
        // pairs further back.
        if (d > 0) Offer(x, y, a, b, d);
        const LatticeNode& cy = t_->char_nodes[y];
        for (int32_t c = 0; c < cy.prev_count && !stopped_; ++c) Visit(x, cy.prev[c], a, b + 1, true);
        if (chars_only) return;
        const LatticeNode& px = t_->pos_nodes[x];
        for (int32_t p = 0; p < px.prev_count && !stopped_; ++p) Visit(px.prev[p], y, a + 1, b);
    }

    void Offer(int32_t x, int32_t y, int32_t a, int32_t b, int32_t d) {
        // The longest chain wins, then the fewest steps a + b. d is above 0, so the first offer is
        // always taken, and the ties below compare only with values stored by this search.
        if (d < best_length_) return;
        const int64_t A = int64_t{a} + t_->pos_dist[x][y];
        const int64_t B = int64_t{b} + t_->char_dist[x][y];
        if (d == best_length_) {
            if (a + b > a0_ + b0_) return;
            if (a + b == a0_ + b0_) {
                const int64_t e1 = t_->pos_dist[j_][k_];
                const int64_t e2 = t_->char_dist[j_][k_];
                // Compares A * B / (A + B) with the same quotient for the stored pair, multiplied
                // out to avoid rounding; the smaller one wins. With 2 and 4 stored, an offer of 3
                // and 3 gives 9 * 6 = 54 against 6 * 8 = 48 and is refused. If these are equal
                // too, fewer position steps win.
                const int64_t lhs = A * B * (e1 + e2);
                const int64_t rhs = (A + B) * e1 * e2;
                if (lhs > rhs || (lhs == rhs && a >= a0_)) return;
            }
        }
        best_length_ = d;
        a0_ = a;
        b0_ = b;
        // Replaces the starting level with the distance along the chosen chain, which later cells
        // add to in turn.
        t_->prev_pos[j_][k_] = x;
        t_->prev_char[j_][k_] = y;
        t_->pos_dist[j_][k_] = static_cast<int32_t>(A);
        t_->char_dist[j_][k_] = static_cast<int32_t>(B);
    }

    LatticeTable* t_;
    int32_t j_, k_;
    int32_t best_length_ = 0, a0_ = 0, b0_ = 0;
    bool stopped_ = false;
};

// A copy of the list with every entry mapped through map.
int32_t* LtcMappedCopy(const int32_t* list, int32_t count, const int32_t* map, int* rc) {
    // Null for an empty list is not an error; only rc tells it from lack of memory. Negative
    // entries mean no link and stay -1.
    if (count <= 0) return nullptr;
    int32_t* out = LtcNewInts(count);
    if (!out) {
        *rc = kAnswerNoMemory;
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i) out[i] = list[i] >= 0 ? map[list[i]] : -1;
    return out;
}

// order must be a permutation of 0 to count - 1. For {2, 0, 1} the inverse is {1, 2, 0}.
int32_t* LtcInverse(const int32_t* order, int32_t count) {
    int32_t* inv = LtcNewInts(count);
    if (inv)
        for (int32_t i = 0; i < count; ++i) inv[order[i]] = i;
    return inv;
}

}  // namespace

// Each row is a block of its own, zeroed. Null also comes back for an empty grid, so callers test
// the sizes before taking it for lack of memory.
int32_t** ltc_MakeGrid(int32_t rows, int32_t columns) {
    if (rows <= 0 || columns <= 0) return nullptr;
    auto** grid = static_cast<int32_t**>(OCR_CALLOC(static_cast<size_t>(rows), sizeof(int32_t*)));
    if (!grid) return nullptr;
    for (int32_t r = 0; r < rows; ++r) {
        grid[r] = LtcNewInts(columns);
        if (!grid[r]) {
            // Only the r rows made so far are released.
            ltc_FreeGrid(grid, r);
            return nullptr;
        }
    }
    return grid;
}

// rows must be the number the grid was made with, since the grid does not store it.
void ltc_FreeGrid(int32_t** grid, int32_t rows) {
    if (!grid) return;
    for (int32_t r = 0; r < rows; ++r) OCR_FREE(grid[r]);
    OCR_FREE(grid);
}

// order maps an old index to its new one. The source nodes stay unchanged, and the copy gets only
// predecessor lists, in the new numbering.
int ltc_SortLattice(const LatticeNode* nodes, int32_t count, LatticeNode** sorted_nodes_out, int32_t* count_out,
                    int32_t** order_out) {
    *sorted_nodes_out = nullptr;
    *count_out = 0;
    *order_out = nullptr;
    if (count <= 0) return 0;
    int32_t* order = LtcNewInts(count);
    auto* sorted = static_cast<LatticeNode*>(OCR_CALLOC(static_cast<size_t>(count), sizeof(LatticeNode)));
    if (!order || !sorted) {
        OCR_FREE(order);
        OCR_FREE(sorted);
        return kAnswerNoMemory;
    }
    for (int32_t i = 0; i < count; ++i) order[i] = -1;
    int32_t next = 0;
    // Repeats passes until one numbers nothing. If node 1 follows 2 and node 2 follows 0, the
    // first pass numbers 0 and 2, the second numbers 1, and order becomes {0, 2, 1}.
    for (bool numbered = true; numbered;) {
        numbered = false;
        for (int32_t i = 0; i < count; ++i) {
            if (order[i] >= 0) continue;
            bool ready = true;
            for (int32_t p = 0; p < nodes[i].prev_count && ready; ++p) {
                const int32_t q = nodes[i].prev[p];
                // Links outside the array are treated as met, so they cannot hold a node back; the
                // copy leaves them out.
                ready = q < 0 || q >= count || order[q] >= 0;
            }
            if (ready) {
                order[i] = next++;
                numbered = true;
            }
        }
    }
    // Nodes on a cycle follow in index order; their links to nodes not
    // before them are dropped below, so that the copy is acyclic.
    for (int32_t i = 0; i < count; ++i)
        if (order[i] < 0) order[i] = next++;
    for (int32_t i = 0; i < count; ++i) {
        LatticeNode& s = sorted[order[i]];
        int32_t n = 0;
        for (int32_t p = 0; p < nodes[i].prev_count; ++p) {
            const int32_t q = nodes[i].prev[p];
            // Must be the same test as in the filling loop below, as it sets the size of the list
            // written there.
            n += q >= 0 && q < count && order[q] < order[i];
        }
        if (n == 0) continue;
        s.prev = LtcNewInts(n);
        if (!s.prev) {
            LtcFreeNodes(sorted, count);
            OCR_FREE(order);
            return kAnswerNoMemory;
        }
        for (int32_t p = 0; p < nodes[i].prev_count; ++p) {
            const int32_t q = nodes[i].prev[p];
            if (q >= 0 && q < count && order[q] < order[i]) s.prev[s.prev_count++] = order[q];
        }
    }
    *sorted_nodes_out = sorted;
    *count_out = count;
    *order_out = order;
    return 0;
}

// sorted has to come in zeroed. After a failure it keeps what was already made, and the caller
// frees it together with the two order arrays.
int ltc_SortLatticeTable(const LatticeTable* table, LatticeTable* sorted, int32_t** pos_order_out,
                         int32_t** char_order_out) {
    *pos_order_out = nullptr;
    *char_order_out = nullptr;
    sorted->pos_skip_limit = table->pos_skip_limit;
    sorted->char_skip_limit = table->char_skip_limit;
    int rc = ltc_SortLattice(table->pos_nodes, table->pos_count, &sorted->pos_nodes, &sorted->pos_count,
                             pos_order_out);
    if (rc == 0)
        rc = ltc_SortLattice(table->char_nodes, table->char_count, &sorted->char_nodes, &sorted->char_count,
                             char_order_out);
    // Without an allowed grid the copy has none either, and ltc_SetPath then treats each pair as
    // forbidden.
    if (rc != 0 || !LtcGridWanted(sorted) || !table->allowed) return rc;
    sorted->allowed = ltc_MakeGrid(sorted->pos_count, sorted->char_count);
    if (!sorted->allowed) return kAnswerNoMemory;
    const int32_t* po = *pos_order_out;
    const int32_t* co = *char_order_out;
    // Rows and columns move with their nodes, so each permission stays with the same position and
    // character.
    for (int32_t j = 0; j < table->pos_count; ++j)
        for (int32_t k = 0; k < table->char_count; ++k) sorted->allowed[po[j]][co[k]] = table->allowed[j][k];
    return 0;
}

// Builds the successor lists from the predecessor lists, dropping any earlier ones, so it can be
// run again after the links change.
int ltc_SetAfter(LatticeNode* nodes, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        OCR_FREE(nodes[i].next);
        nodes[i].next = nullptr;
        nodes[i].next_count = 0;
    }
    // Counted first, then filled in index order of the following nodes.
    for (int32_t m = 0; m < count; ++m)
        for (int32_t p = 0; p < nodes[m].prev_count; ++p) {
            const int32_t q = nodes[m].prev[p];
            if (q >= 0 && q < count) ++nodes[q].next_count;
        }
    for (int32_t i = 0; i < count; ++i) {
        if (nodes[i].next_count == 0) continue;
        nodes[i].next = LtcNewInts(nodes[i].next_count);
        if (!nodes[i].next) {
            // The nodes from i on have a count but no array; clearing the counts keeps later
            // readers from following null lists.
            for (int32_t r = i; r < count; ++r) nodes[r].next_count = 0;
            return kAnswerNoMemory;
        }
        // The count is reused as the write index and is back at its full value after the filling
        // loop.
        nodes[i].next_count = 0;
    }
    for (int32_t m = 0; m < count; ++m)
        for (int32_t p = 0; p < nodes[m].prev_count; ++p) {
            const int32_t q = nodes[m].prev[p];
            if (q >= 0 && q < count) nodes[q].next[nodes[q].next_count++] = m;
        }
    return 0;
}

int ltc_SetFirst(const LatticeNode* nodes, int32_t count, int32_t** list_out, int32_t* count_out) {
    return LtcEndList(nodes, count, true, list_out, count_out);
}

// Reads next_count, so ltc_SetAfter has to run first; before that, each node of a fresh copy would
// look like a last one.
int ltc_SetLast(const LatticeNode* nodes, int32_t count, int32_t** list_out, int32_t* count_out) {
    return LtcEndList(nodes, count, false, list_out, count_out);
}

// Gives each cell the levels of its position and character as first distances. It must precede
// ltc_SetPath, which reads these grids and overwrites them for cells that extend a chain.
int ltc_InitDistance(LatticeTable* t) {
    if (!LtcGridWanted(t)) return 0;
    int32_t* pos_level = LtcNewInts(t->pos_count);
    int32_t* char_level = LtcNewInts(t->char_count);
    t->pos_dist = ltc_MakeGrid(t->pos_count, t->char_count);
    t->char_dist = ltc_MakeGrid(t->pos_count, t->char_count);
    int rc = kAnswerNoMemory;
    // On failure the grids that were made stay in the table and are freed with it; only the level
    // arrays are local.
    if (pos_level && char_level && t->pos_dist && t->char_dist) {
        LtcLevels(t->pos_nodes, t->pos_count, pos_level);
        LtcLevels(t->char_nodes, t->char_count, char_level);
        for (int32_t j = 0; j < t->pos_count; ++j)
            for (int32_t k = 0; k < t->char_count; ++k) {
                t->pos_dist[j][k] = pos_level[j];
                t->char_dist[j][k] = char_level[k];
            }
        rc = 0;
    }
    OCR_FREE(pos_level);
    OCR_FREE(char_level);
    return rc;
}

// Fills each allowed cell with the number of matches in the best chain ending there. Needs sorted
// lattices and the grids of ltc_InitDistance.
int ltc_SetPath(LatticeTable* t) {
    if (!LtcGridWanted(t)) return 0;
    t->length = ltc_MakeGrid(t->pos_count, t->char_count);
    t->prev_pos = ltc_MakeGrid(t->pos_count, t->char_count);
    t->prev_char = ltc_MakeGrid(t->pos_count, t->char_count);
    if (!t->length || !t->prev_pos || !t->prev_char || !t->pos_dist || !t->char_dist) return kAnswerNoMemory;
    for (int32_t j = 0; j < t->pos_count; ++j)
        for (int32_t k = 0; k < t->char_count; ++k) {
            t->prev_pos[j][k] = t->prev_char[j][k] = -1;
            // Three states share this grid: -1 forbidden, 0 allowed but not computed, above 0
            // finished.
            t->length[j][k] = t->allowed && t->allowed[j][k] ? 0 : -1;
        }
    for (int32_t j = 0; j < t->pos_count; ++j)
        for (int32_t k = 0; k < t->char_count; ++k) {
            if (t->length[j][k] != 0) continue;
            LtcCellSearch search(t, j, k);
            // Adds the cell itself: best 0 gives a chain of length 1, best 3 gives 4.
            if (search.Run()) t->length[j][k] = search.best() + 1;
        }
    return 0;
}

// Makes one path for each cell that ends a chain, longest first; paths of equal length follow in
// position order, then character order.
int ltc_SetAns(LatticeTable* t) {
    LtcFreePaths(t->paths, t->path_count);
    t->paths = nullptr;
    t->path_count = 0;
    if (!LtcGridWanted(t) || !t->length) return 0;
    int32_t** ends = ltc_MakeGrid(t->pos_count, t->char_count);
    if (!ends) return kAnswerNoMemory;
    // Works on a copy, because the length grid is still needed for the results.
    for (int32_t j = 0; j < t->pos_count; ++j) std::memcpy(ends[j], t->length[j], sizeof(int32_t) * t->char_count);
    for (int32_t j = 0; j < t->pos_count; ++j)
        for (int32_t k = 0; k < t->char_count; ++k) {
            const int32_t x = t->prev_pos[j][k], y = t->prev_char[j][k];
            // A cell that another one extends is not an end. In the chain (0,0), (1,1), (2,2) only
            // (2,2) keeps its value, 3. Chains that branch off a common start each keep their own
            // end and share the earlier cells.
            if (t->length[j][k] > 0 && x >= 0 && y >= 0) ends[x][y] = 0;
        }
    int32_t count = 0, longest = 0;
    for (int32_t j = 0; j < t->pos_count; ++j)
        for (int32_t k = 0; k < t->char_count; ++k)
            if (ends[j][k] > 0) {
                ++count;
                if (ends[j][k] > longest) longest = ends[j][k];
            }
    int rc = 0;
    if (count > 0) {
        t->paths = static_cast<LatticePath*>(OCR_CALLOC(static_cast<size_t>(count), sizeof(LatticePath)));
        if (!t->paths) rc = kAnswerNoMemory;
        else t->path_count = count;
    }
    int32_t n = 0;
    // Each end cell matches exactly one len, so n never passes the count taken above.
    for (int32_t len = longest; len >= 1 && rc == 0; --len)
        for (int32_t j = 0; j < t->pos_count && rc == 0; ++j)
            for (int32_t k = 0; k < t->char_count && rc == 0; ++k) {
                if (ends[j][k] != len) continue;
                LatticePath& path = t->paths[n++];
                path.pos = LtcNewInts(len);
                path.chars = LtcNewInts(len);
                if (!path.pos || !path.chars) {
                    rc = kAnswerNoMemory;
                    break;
                }
                int32_t x = j, y = k, filled = 0;
                // Follows the links backwards and therefore fills from the end. Each link leads to
                // a chain one shorter, so the start is reached at index 0.
                for (int32_t i = len - 1; i >= 0 && x >= 0 && y >= 0; --i, ++filled) {
                    path.pos[i] = x;
                    path.chars[i] = y;
                    // Both links must be read from the old cell, so x may change only after y has
                    // been looked up.
                    const int32_t px = t->prev_pos[x][y];
                    y = t->prev_char[x][y];
                    x = px;
                }
                path.length = filled;
            }
    ltc_FreeGrid(ends, t->pos_count);
    return rc;
}

int ltc_RestoreLatticeTable(LatticeTable* t, const LatticeTable* s, const int32_t* pos_order,
                            const int32_t* char_order) {
    // Old results and lists go first. The predecessor lists of t and its allowed grid are left
    // alone, as they are input and already in the caller's numbering.
    LtcFreeResults(t);
    for (int32_t i = 0; i < t->pos_count; ++i) {
        OCR_FREE(t->pos_nodes[i].next);
        t->pos_nodes[i].next = nullptr;
        t->pos_nodes[i].next_count = 0;
    }
    for (int32_t i = 0; i < t->char_count; ++i) {
        OCR_FREE(t->char_nodes[i].next);
        t->char_nodes[i].next = nullptr;
        t->char_nodes[i].next_count = 0;
    }
    OCR_FREE(t->pos_first);
    OCR_FREE(t->char_first);
    OCR_FREE(t->pos_last);
    OCR_FREE(t->char_last);
    t->pos_first = t->char_first = t->pos_last = t->char_last = nullptr;
    t->pos_first_count = t->char_first_count = t->pos_last_count = t->char_last_count = 0;

    int32_t* pos_inv = LtcInverse(pos_order, t->pos_count);
    int32_t* char_inv = LtcInverse(char_order, t->char_count);
    // An empty side also yields a null inverse, which counts as a failure only when there are
    // nodes.
    int rc = (t->pos_count > 0 && !pos_inv) || (t->char_count > 0 && !char_inv) ? kAnswerNoMemory : 0;
    for (int32_t i = 0; i < t->pos_count && rc == 0; ++i) {
        // Two mappings are needed: order finds the sorted node for i, and the inverse turns the
        // indices in its list back into original ones.
        const LatticeNode& n = s->pos_nodes[pos_order[i]];
        t->pos_nodes[i].next = LtcMappedCopy(n.next, n.next_count, pos_inv, &rc);
        if (rc == 0) t->pos_nodes[i].next_count = n.next_count;
    }
    for (int32_t i = 0; i < t->char_count && rc == 0; ++i) {
        const LatticeNode& n = s->char_nodes[char_order[i]];
        t->char_nodes[i].next = LtcMappedCopy(n.next, n.next_count, char_inv, &rc);
        if (rc == 0) t->char_nodes[i].next_count = n.next_count;
    }
    // Does nothing once an error has occurred, so the four calls below need no checks between
    // them.
    const auto list = [&](const int32_t* from, int32_t count, const int32_t* inv, int32_t** to, int32_t* to_count) {
        if (rc != 0) return;
        *to = LtcMappedCopy(from, count, inv, &rc);
        if (rc == 0) *to_count = count;
    };
    list(s->pos_first, s->pos_first_count, pos_inv, &t->pos_first, &t->pos_first_count);
    list(s->char_first, s->char_first_count, char_inv, &t->char_first, &t->char_first_count);
    list(s->pos_last, s->pos_last_count, pos_inv, &t->pos_last, &t->pos_last_count);
    list(s->char_last, s->char_last_count, char_inv, &t->char_last, &t->char_last_count);

    if (rc == 0 && LtcGridWanted(t) && s->length) {
        int32_t*** grids[] = {&t->prev_pos, &t->prev_char, &t->length, &t->pos_dist, &t->char_dist};
        // The grids hang in t as soon as they are made, so after a failure they are freed with it.
        for (int32_t*** g : grids) {
            *g = ltc_MakeGrid(t->pos_count, t->char_count);
            if (!*g) rc = kAnswerNoMemory;
        }
        for (int32_t j = 0; j < t->pos_count && rc == 0; ++j)
            for (int32_t k = 0; k < t->char_count; ++k) {
                // Cells are fetched by sorted index, but the links they hold are sorted indices as
                // well and need the inverse; lengths and distances are plain numbers and are
                // copied.
                const int32_t sj = pos_order[j], sk = char_order[k];
                const int32_t px = s->prev_pos[sj][sk], py = s->prev_char[sj][sk];
                t->prev_pos[j][k] = px >= 0 ? pos_inv[px] : -1;
                t->prev_char[j][k] = py >= 0 ? char_inv[py] : -1;
                t->length[j][k] = s->length[sj][sk];
                t->pos_dist[j][k] = s->pos_dist[sj][sk];
                t->char_dist[j][k] = s->char_dist[sj][sk];
            }
    }
    if (rc == 0 && s->path_count > 0) {
        t->paths = static_cast<LatticePath*>(OCR_CALLOC(static_cast<size_t>(s->path_count), sizeof(LatticePath)));
        if (!t->paths) rc = kAnswerNoMemory;
        else t->path_count = s->path_count;
        for (int32_t i = 0; i < t->path_count && rc == 0; ++i) {
            const LatticePath& from = s->paths[i];
            t->paths[i].pos = LtcMappedCopy(from.pos, from.length, pos_inv, &rc);
            if (rc == 0) t->paths[i].chars = LtcMappedCopy(from.chars, from.length, char_inv, &rc);
            // The length is set last, so a path with a missing array still reads as empty.
            if (rc == 0) t->paths[i].length = from.length;
        }
    }
    OCR_FREE(pos_inv);
    OCR_FREE(char_inv);
    return rc;
}

// table receives results only in the last step; if an earlier one fails, it stays as it was.
int ltc_LatticeMatching(LatticeTable* table) {
    // Zeroed memory matters here: the cleanup below runs after a failure at any step and must find
    // null where nothing was made.
    auto* sorted = static_cast<LatticeTable*>(OCR_CALLOC(1, sizeof(LatticeTable)));
    if (!sorted) return kAnswerNoMemory;
    int32_t* pos_order = nullptr;
    int32_t* char_order = nullptr;
    int rc = ltc_SortLatticeTable(table, sorted, &pos_order, &char_order);
    // The order is fixed: last nodes need the successor lists, the path sweep needs the distances,
    // and the tracing needs the finished sweep.
    if (rc == 0) rc = ltc_SetAfter(sorted->pos_nodes, sorted->pos_count);
    if (rc == 0) rc = ltc_SetAfter(sorted->char_nodes, sorted->char_count);
    if (rc == 0) rc = ltc_SetFirst(sorted->pos_nodes, sorted->pos_count, &sorted->pos_first, &sorted->pos_first_count);
    if (rc == 0)
        rc = ltc_SetFirst(sorted->char_nodes, sorted->char_count, &sorted->char_first, &sorted->char_first_count);
    if (rc == 0) rc = ltc_SetLast(sorted->pos_nodes, sorted->pos_count, &sorted->pos_last, &sorted->pos_last_count);
    if (rc == 0) rc = ltc_SetLast(sorted->char_nodes, sorted->char_count, &sorted->char_last, &sorted->char_last_count);
    if (rc == 0) rc = ltc_InitDistance(sorted);
    if (rc == 0) rc = ltc_SetPath(sorted);
    if (rc == 0) rc = ltc_SetAns(sorted);
    if (rc == 0) rc = ltc_RestoreLatticeTable(table, sorted, pos_order, char_order);
    // Frees the contents only; the struct itself is a separate block.
    ltc_FreeLatticeTable(sorted);
    OCR_FREE(sorted);
    OCR_FREE(pos_order);
    OCR_FREE(char_order);
    return rc;
}

void ltc_FreeLatticeTable(LatticeTable* t) {
    if (!t) return;
    // Comes first along with the allowed grid, while pos_count still tells the number of rows.
    LtcFreeResults(t);
    ltc_FreeGrid(t->allowed, t->pos_count);
    LtcFreeNodes(t->pos_nodes, t->pos_count);
    LtcFreeNodes(t->char_nodes, t->char_count);
    OCR_FREE(t->pos_first);
    OCR_FREE(t->char_first);
    OCR_FREE(t->pos_last);
    OCR_FREE(t->char_last);
    // Clears pointers and counts, so a second call finds nothing to free. The skip limits go too
    // and must be set again before the table is reused, since 0 means no limit.
    std::memset(t, 0, sizeof *t);
}
