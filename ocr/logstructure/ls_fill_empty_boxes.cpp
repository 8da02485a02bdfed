// Filler cells: every grid box that no table cell covers gets a cell record
// of its own, and the borders between two neighbouring filler boxes go.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSteps.h"

uint32_t ls_fill_empty_boxes(LsWork* w) {
    if (!w) return kLsMissing;
    if (!w->grid || !w->points || w->x_count < 2 || w->y_count < 2) return 0;
    const int32_t rows = w->y_count - 1, cols = w->x_count - 1;
    int32_t empty = 0;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            if (w->grid[r] && w->grid[r][c] && !w->grid[r][c]->owner) ++empty;
    if (empty == 0) return 0;
    if (w->filler_count + empty > 0xFFFF || w->cell_total + empty > 0x7FFF) return kLsOverLimit;
    auto** grown = static_cast<LsCell**>(
        OCR_REALLOC(w->fillers, (static_cast<size_t>(w->filler_count) + empty) * sizeof(LsCell*)));
    if (!grown) return kLsNoMemory;
    w->fillers = grown;
    const uint16_t node_count = w->node_count;
    auto filler = [&](int32_t r, int32_t c) {
        const LsSubCell* box = w->grid[r] ? w->grid[r][c] : nullptr;
        return box && box->owner && box->owner->group < 0;
    };
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            LsSubCell* box = w->grid[r] ? w->grid[r][c] : nullptr;
            if (!box || box->owner) continue;
            auto* cell = static_cast<LsCell*>(OCR_CALLOC(1, sizeof(LsCell)));
            if (!cell) return kLsNoMemory;
            w->fillers[w->filler_count++] = cell;
            cell->group = -1;
            cell->cell_index = -1;
            cell->used = 1;
            cell->cell_no = w->cell_total++;
            cell->col_first = static_cast<uint16_t>(c);
            cell->row_first = static_cast<uint16_t>(r);
            cell->col_end = static_cast<uint16_t>(c + 1);
            cell->row_end = static_cast<uint16_t>(r + 1);
            cell->inner_col_first = cell->inner_row_first = 0xFFFF;
            cell->node_counts_a = static_cast<uint16_t*>(OCR_CALLOC(node_count ? node_count : 1, sizeof(uint16_t)));
            cell->node_counts_b = static_cast<uint16_t*>(OCR_CALLOC(node_count ? node_count : 1, sizeof(uint16_t)));
            if (!cell->node_counts_a || !cell->node_counts_b) return kLsNoMemory;
            cell->node_count = static_cast<int16_t>(node_count);
            box->owner = cell;
        }
    // The border between two filler boxes: the vertical one right of (r, c)
    // and the horizontal one below it.
    LsGridPoint** p = w->points;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            if (!filler(r, c)) continue;
            if (c + 1 < cols && filler(r, c + 1)) {
                p[r][c + 1].sides = static_cast<uint16_t>(p[r][c + 1].sides & ~kLsSideDown);
                p[r + 1][c + 1].sides = static_cast<uint16_t>(p[r + 1][c + 1].sides & ~kLsSideUp);
            }
            if (r + 1 < rows && filler(r + 1, c)) {
                p[r + 1][c].sides = static_cast<uint16_t>(p[r + 1][c].sides & ~kLsSideRight);
                p[r + 1][c + 1].sides = static_cast<uint16_t>(p[r + 1][c + 1].sides & ~kLsSideLeft);
            }
        }
    return 0;
}
