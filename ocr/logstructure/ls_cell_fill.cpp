// Cell fill: every grid slot that no document cell covers gets a one-slot
// cell of its own, and the borders between neighbouring filled slots are
// erased so that a run of empty slots reads as open space. Table grouping
// of the second generation: tables side by side with aligned top and
// bottom edges share one group number.
#include "ocr/base/TrackedAlloc.h"
#include "ocr/logstructure/LsSecondGen.h"
#include "ocr/logstructure/LsSteps.h"

#include <cstdlib>

// Both corners are packed with the column in the low 16 bits and the row in the high 16, and `end`
// is exclusive. first = 3 | 2 << 16 with end = 4 | 3 << 16 covers the one slot at row 2, column 3.
uint32_t ls_cell_fill_new_cell(LsWork* table, uint32_t first, uint32_t end) {
    if (!table || !table->grid) return kLsMissing;
    const uint16_t c0 = first & 0xFFFF, r0 = first >> 16, c1 = end & 0xFFFF, r1 = end >> 16;
    auto** grown = static_cast<LsCell**>(
        table->filler_count == 0 ? OCR_CALLOC(1, sizeof(LsCell*))
                                     : OCR_REALLOC(table->fillers, (table->filler_count + 1u) * sizeof(LsCell*)));
    if (!grown) return kLsNoMemory;
    // Stored at once because the reallocation may have moved the block. filler_count rises only
    // after the cell exists, so a failed cell allocation leaves a spare entry that the count does
    // not cover.
    table->fillers = grown;
    auto* cell = static_cast<LsCell*>(OCR_CALLOC(1, sizeof(LsCell)));
    if (!cell) return kLsNoMemory;
    for (uint16_t r = r0; r < r1; ++r)
        for (uint16_t c = c0; c < c1; ++c)
            if (table->grid[r] && table->grid[r][c]) table->grid[r][c]->owner = cell;
    table->fillers[table->filler_count++] = cell;
    cell->group = -1;
    cell->cell_index = -1;
    cell->used = 0;
    // Fillers continue the table's cell numbering, so cell_total grows with each of them.
    cell->cell_no = table->cell_total++;
    cell->col_first = c0;
    cell->row_first = r0;
    cell->col_end = c1;
    cell->row_end = r1;
    return 0;
}

// Runs in two passes: first every ownerless slot gets its filler, then the borders go. The second
// pass asks for the owners of both neighbours, so it can't be folded into the first. An empty
// range returns 0 unchanged, and a table without points only gets the cells.
uint32_t ls_cell_fill(LsWork* t) {
    if (!t) return kLsMissing;
    if (!t->grid || t->col_end <= t->col_first || t->row_end <= t->row_first) return 0;
    for (uint32_t r = t->row_first; r < t->row_end; ++r)
        for (uint32_t c = t->col_first; c < t->col_end; ++c) {
            const LsSubCell* s = t->grid[r] ? t->grid[r][c] : nullptr;
            if (s && !s->owner)
                if (const uint32_t res = ls_cell_fill_new_cell(t, c | r << 16, (c + 1) | (r + 1) << 16)) return res;
        }
    if (!t->points) return 0;
    // The mark of a filled slot is used == 0 on its owner, the value ls_cell_fill_new_cell writes.
    // Any other owner with used at 0 passes as well.
    auto filled = [t](uint32_t r, uint32_t c) {
        const LsSubCell* s = t->grid[r] ? t->grid[r][c] : nullptr;
        return s && s->owner && s->owner->used == 0;
    };
    for (uint32_t r = t->row_first; r < t->row_end; ++r)
        for (uint32_t c = t->col_first; c + 1 < t->col_end; ++c)
            if (filled(r, c) && filled(r, c + 1)) {
                // The border between columns c and c + 1 runs from the point above to the point
                // below, and both ends record it, so both bits must go. The points therefore reach
                // one row and one column beyond the slots.
                t->points[r][c + 1].sides &= static_cast<uint16_t>(~kLsSideDown);
                t->points[r + 1][c + 1].sides &= static_cast<uint16_t>(~kLsSideUp);
            }
    for (uint32_t r = t->row_first; r + 1 < t->row_end; ++r)
        for (uint32_t c = t->col_first; c < t->col_end; ++c)
            if (filled(r, c) && filled(r + 1, c)) {
                // The same for the horizontal border under row r, whose left end points right and
                // whose right end points left.
                t->points[r + 1][c].sides &= static_cast<uint16_t>(~kLsSideRight);
                t->points[r + 1][c + 1].sides &= static_cast<uint16_t>(~kLsSideLeft);
            }
    return 0;
}

// Each table starts as its own group, labelled with its index; matching pairs merge labels, the
// labels are made dense, and the result is copied into the extracts. With no tables the extracts
// stay untouched.
uint32_t ls_group_table2(const LsNodeDefSet2* defs, const LsParams2* params, const LsBooking*, LsNodeSet2** sets,
                         LsWork* tables, int32_t table_count, int32_t resolution) {
    const int32_t n = table_count > 0 ? table_count : 0;
    int32_t* label = nullptr;
    if (n > 0) {
        label = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(int32_t)));
        if (!label) return kLsNoMemory;
        for (int32_t t = 0; t < n; ++t) label[t] = t;
        const LsParams2* p = params ? params : (defs ? &defs->defaults : nullptr);
        const LsParams2Geometry& area = ls_params2_geometry(p);
        const uint32_t base = static_cast<uint32_t>(ls_params2_chars(p).base_dpi);
        const uint32_t dpi = resolution > 0 ? static_cast<uint32_t>(resolution) : base;
        if (area.grouping == 1 && tables && base != 0) {
            // Limits are given at base_dpi and scaled with integer division: a tolerance of 10 at
            // base 300 becomes 6 at resolution 200. A missing resolution falls back to the base,
            // which leaves them unscaled.
            const uint32_t tol = static_cast<uint32_t>(area.edge_tolerance) * dpi / base;
            const uint32_t gap = static_cast<uint32_t>(area.gap_limit) * dpi / base;
            auto top = [&](int32_t i) { return static_cast<int32_t>(tables[i].y_lines[tables[i].row_first]); };
            auto bottom = [&](int32_t i) { return static_cast<int32_t>(tables[i].y_lines[tables[i].row_end]); };
            auto left = [&](int32_t i) { return static_cast<uint32_t>(tables[i].x_lines[tables[i].col_first]); };
            auto right = [&](int32_t i) { return static_cast<uint32_t>(tables[i].x_lines[tables[i].col_end]); };
            auto has_edges = [&](int32_t i) { return tables[i].x_lines && tables[i].y_lines; };
            for (int32_t i = 0; i < n; ++i)
                for (int32_t j = i + 1; j < n; ++j) {
                    if (!has_edges(i) || !has_edges(j)) continue;
                    if (static_cast<uint32_t>(std::abs(top(i) - top(j))) > tol ||
                        static_cast<uint32_t>(std::abs(bottom(i) - bottom(j))) > tol)
                        continue;
                    // The gap may run from 0 to the limit inclusive. With a right edge at 500 and
                    // a gap of 40, the neighbour may start anywhere from 500 to 540; tables that
                    // overlap sideways don't qualify.
                    const bool beside = (right(j) <= left(i) && left(i) <= right(j) + gap) ||
                                        (right(i) <= left(j) && left(j) <= right(i) + gap);
                    if (!beside) continue;
                    // Labels spread only from outer tables already visited, so no other table can
                    // carry label j yet and changing this one entry is enough.
                    if (label[j] == j) {
                        label[j] = label[i];
                    } else if (label[j] != label[i]) {
                        // Kept in a copy because the loop overwrites label[j] too. If 3 joined 0
                        // earlier and now meets 2, both 0 and 3 take label 2.
                        const int32_t old = label[j];
                        for (int32_t k = 0; k < n; ++k)
                            if (label[k] == old) label[k] = label[i];
                    }
                }
        }
        // Dense numbering in ascending order of the old labels; labels are
        // table indices, so a flag per index finds them in order.
        auto* rank = static_cast<int32_t*>(OCR_CALLOC(static_cast<size_t>(n), sizeof(int32_t)));
        if (!rank) {
            OCR_FREE(label);
            return kLsNoMemory;
        }
        for (int32_t t = 0; t < n; ++t) rank[label[t]] = 1;
        // Labels 2, 1, 2, 2 set the flags at 1 and 2, which become ranks 0 and 1, so the tables
        // end as 1, 0, 1, 1.
        for (int32_t v = 0, next = 0; v < n; ++v) rank[v] = rank[v] ? next++ : -1;
        for (int32_t t = 0; t < n; ++t) label[t] = rank[label[t]];
        OCR_FREE(rank);
    }
    for (int32_t s = 0; defs && sets && s < defs->node_count; ++s) {
        const LsNodeSet2* set = sets[s];
        for (int32_t e = 0; set && set->extracts && e < set->extract_count; ++e) {
            LsExtract2* x = set->extracts[e];
            // The table is found by address, so `tables` must be the same array the extracts point
            // into; a cell whose table is not in it keeps its old group.
            for (int32_t k = 0; x && x->cell_tables && x->cell_groups && k < x->cell_count; ++k)
                for (int32_t t = 0; t < n; ++t)
                    if (x->cell_tables[k] == &tables[t]) {
                        x->cell_groups[k] = label[t];
                        break;
                    }
        }
    }
    OCR_FREE(label);
    return 0;
}
