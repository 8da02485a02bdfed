// Cell distances over a table's grid (distinct cells crossed going down or
// right) and small box tests of keyword hits: adjacency, data near its item
// and the size of an item against its cell. Nothing here allocates or
// changes a record.
#include "ocr/logstructure/LsSteps.h"

#include <algorithm>

namespace {

// A null row, an empty slot and a slot without owner all come back as null, so Walk sees two such
// neighbours as one cell and counts no step between them. r and c must lie inside the grid.
const LsCell* OwnerAt(const LsWork* t, int32_t r, int32_t c) {
    const LsSubCell* s = t->grid && t->grid[r] ? t->grid[r][c] : nullptr;
    return s ? s->owner : nullptr;
}

// Walks away from `from` along rows (down) or columns (right); a change of
// owner counts when count_left accepts the cell being left.
template <class Counts>
int16_t Walk(const LsWork* t, const LsCell* from, const LsCell* to, bool down, Counts count_left) {
    // Tested before the null checks, so two null cells are at distance 0, while one null cell
    // gives kLsFarCell, the answer for a target that is not reached.
    if (from == to) return 0;
    int16_t best = kLsFarCell;
    if (!t || !t->grid || !from || !to) return best;
    const int32_t across_first = down ? from->col_first : from->row_first;
    const int32_t across_end = down ? from->col_end : from->row_end;
    const int32_t start = down ? from->row_end : from->col_end;
    const int32_t stop = down ? t->row_end : t->col_end;
    for (int32_t a = across_first; a < across_end; ++a) {
        // The count starts at 1 for the final step into `to`, which breaks out before count_left
        // is asked. With from, A, B, to in a line, leaving `from` and leaving A add one each,
        // giving 3; a direct neighbour gives 1. The smallest count over the lanes that `from`
        // spans wins.
        int32_t steps = 1;
        for (int32_t k = start; k < stop; ++k) {
            const LsCell* here = down ? OwnerAt(t, k, a) : OwnerAt(t, a, k);
            if (here == to) {
                best = static_cast<int16_t>(std::min<int32_t>(best, steps));
                break;
            }
            const LsCell* before = down ? OwnerAt(t, k - 1, a) : OwnerAt(t, a, k - 1);
            if (here != before && count_left(before)) ++steps;
        }
    }
    return best;
}

// Strict comparisons: boxes that merely share an edge do not overlap.
bool OverlapX(const uint16_t* a, const uint16_t* b) { return a[0] < b[2] && a[2] > b[0]; }
bool OverlapY(const uint16_t* a, const uint16_t* b) { return a[1] < b[3] && a[3] > b[1]; }

}  // namespace

uint32_t ls_cell_distance_down(const LsWork* table, const LsCell* from, const LsCell* to, int16_t* distance) {
    if (distance) *distance = Walk(table, from, to, true, [](const LsCell*) { return true; });
    return 0;
}

uint32_t ls_cell_distance_right(const LsWork* table, const LsCell* from, const LsCell* to, int16_t* distance) {
    if (distance) *distance = Walk(table, from, to, false, [](const LsCell*) { return true; });
    return 0;
}

// Same walk to the right, but leaving a cell counts only when its document cell is wider than
// min_width. Cells without a document cell, such as fillers, are crossed for free.
uint32_t ls_cell_distance_right_wide(const LsWork* table, const LsCell* from, const LsCell* to,
                                     int32_t min_width, int16_t* distance) {
    if (distance)
        *distance = Walk(table, from, to, false, [min_width](const LsCell* left) {
            return left && left->doc_cell &&
                   static_cast<int32_t>(left->doc_cell->box.x2) - left->doc_cell->box.x1 > min_width;
        });
    return 0;
}

uint32_t ls_data_near_item(const LsParams* params, const LsCandidate* item, const LsCandidate* data, uint16_t gap,
                           uint16_t* flag) {
    if (!flag) return 0;
    *flag = 0;
    if (!params || !item || !data || !item->extract || !data->extract) return 0;
    const uint16_t* E = item->extract->e_area;
    const uint16_t* D = data->extract->area;
    const int32_t below = static_cast<int32_t>(D[1]) - E[3];
    if (OverlapX(E, D) && below > 0 && below < gap) {
        *flag = 1;
        return 0;
    }
    const int32_t g = static_cast<int32_t>(D[0]) - E[2];
    // The sideways gap is squared and scaled before it meets the limit. With distance_scale 100
    // and gap 50, g = 70 gives 49 and passes, g = 71 gives 50.41 and fails.
    if (OverlapY(E, D) && g > 0 &&
        static_cast<float>(g) * static_cast<float>(g) / params->limits.distance_scale < static_cast<float>(gap)) {
        *flag = 1;
        return 0;
    }
    const int32_t slack = params->limits.edge_slack;
    // Last chance for data of a direct child node whose box overlaps the item's extended area: it
    // may start at most edge_slack left of the item and must reach the item's right edge to within
    // the same slack.
    if (data->node && data->node->parent && data->node->parent == item->node && E[1] < D[3] && D[1] < E[3] &&
        D[0] <= E[2] && D[0] + slack >= E[0] && D[2] + slack >= E[2])
        *flag = 1;
    return 0;
}

uint32_t ls_boxes_adjacent(const uint16_t* a, const uint16_t* b, uint16_t gap, uint16_t* flag) {
    if (!flag) return 0;
    *flag = 0;
    if (!a || !b) return 0;
    const int32_t below = static_cast<int32_t>(b[1]) - a[3], right = static_cast<int32_t>(b[0]) - a[2];
    if ((OverlapX(a, b) && below > 0 && below < gap) || (OverlapY(a, b) && right > 0 && right < gap)) *flag = 1;
    return 0;
}

// The measures compared are the extended area's right and bottom edges, as
// the link scoring reads them.
uint32_t ls_item_size_test(const uint16_t* e_area, const uint16_t* cell_box, uint16_t* flag) {
    if (!flag) return 0;
    *flag = 0;
    if (!e_area || !cell_box) return 0;
    // Halves are rounded down, so a cell from 100 to 301 gives 100, and an edge equal to the half
    // leaves the flag at 0.
    const int32_t half_w = (static_cast<int32_t>(cell_box[2]) - cell_box[0]) / 2;
    const int32_t half_h = (static_cast<int32_t>(cell_box[3]) - cell_box[1]) / 2;
    if (e_area[2] > half_w || e_area[3] > half_h) *flag = 1;
    return 0;
}
